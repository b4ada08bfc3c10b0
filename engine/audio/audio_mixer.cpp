/*
 * Turns decibel levels, set by parameter name, into one linear gain per mixer group. SetFloat
 * stores a level and refreshes the group's cached product at once, while Gain multiplies the
 * cached products up the parent chain on each call, so a change in a parent reaches its children
 * with no notification. The parameter names and the parent are fixed at construction.
 */
#include "engine/audio/audio_mixer.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "engine/core/log.h"

namespace engine {

AudioMixer::AudioMixer(std::string name, std::vector<std::string> exposedParameters,
                       std::shared_ptr<AudioMixer> parent)
    : name_(std::move(name)), parent_(std::move(parent)) {
  if (name_.empty()) throw std::invalid_argument("AudioMixer: empty mixer name");
  for (auto& p : exposedParameters) {
    if (p.empty()) throw std::invalid_argument("AudioMixer '" + name_ + "': empty parameter name");
    // Lookups stop at the first match, so a repeated name is dropped rather than stored as an
    // entry nobody could reach.
    bool known = std::any_of(parameters_.begin(), parameters_.end(), [&](const Parameter& q) { return q.name == p; });
    if (!known) parameters_.push_back({std::move(p), 0.0f});
  }
}

std::shared_ptr<AudioMixer> AudioMixer::Create(std::string name, std::vector<std::string> exposedParameters,
                                               std::shared_ptr<AudioMixer> parent) {
  return std::make_shared<AudioMixer>(std::move(name), std::move(exposedParameters), std::move(parent));
}

std::vector<std::string> AudioMixer::ExposedParameters() const {
  std::vector<std::string> names;
  names.reserve(parameters_.size());
  for (const auto& p : parameters_) names.push_back(p.name);
  return names;
}

bool AudioMixer::SetFloat(std::string_view parameter, float decibels) {
  auto it = std::find_if(parameters_.begin(), parameters_.end(),
                         [&](const Parameter& p) { return p.name == parameter; });
  if (it == parameters_.end()) {
    log::Warning("audio mixer '" + name_ + "': no exposed parameter '" + std::string(parameter) + "'");
    return false;
  }
  // Tested before the clamp, which would pass NaN through and spoil the gain of this group and its
  // descendants.
  if (std::isnan(decibels)) {
    log::Warning("audio mixer '" + name_ + "': parameter '" + std::string(parameter) + "' set to NaN; ignored");
    return false;
  }
  it->decibels = std::clamp(decibels, kSilentDecibels, kMaxDecibels);
  float gain = 1.0f;
  // Rebuilt from all levels because an old factor of 0 could not be divided out. Levels of -20 and
  // -40 dB give 0.1 * 0.01 = 0.001.
  for (const auto& p : parameters_) gain *= DecibelsToGain(p.decibels);
  localGain_ = gain;
  return true;
}

bool AudioMixer::GetFloat(std::string_view parameter, float& decibels) const {
  for (const auto& p : parameters_) {
    if (p.name == parameter) {
      decibels = p.decibels;
      return true;
    }
  }
  return false;
}

float AudioMixer::Gain() const {
  float gain = localGain_;
  for (const AudioMixer* m = parent_.get(); m; m = m->parent_.get()) gain *= m->localGain_;
  return gain;
}

float AudioMixer::DecibelsToGain(float decibels) {
  if (decibels <= kSilentDecibels) return 0.0f;
  return std::pow(10.0f, decibels / 20.0f);
}

float AudioMixer::GainToDecibels(float gain) {
  // Written as a negated test so that NaN, like zero and negative gains, returns here and never
  // reaches log10.
  if (!(gain > 1e-4f)) return kSilentDecibels;
  return std::max(kSilentDecibels, 20.0f * std::log10(gain));
}

}  // namespace engine
