#pragma once
// A named mixer group. Its exposed parameters are attenuations in decibels (each
// 0 dB until set); the group's linear gain is the product of 10^(dB/20) over its
// parameters and over its parent groups, and scales every source routed to it.
// Levels at or below kSilentDecibels count as silence.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class AudioMixer {
 public:
  static constexpr float kSilentDecibels = -80.0f;
  static constexpr float kMaxDecibels = 20.0f;

  // Throws std::invalid_argument on an empty mixer name or parameter name.
  AudioMixer(std::string name, std::vector<std::string> exposedParameters,
             std::shared_ptr<AudioMixer> parent = nullptr);
  static std::shared_ptr<AudioMixer> Create(std::string name, std::vector<std::string> exposedParameters,
                                            std::shared_ptr<AudioMixer> parent = nullptr);

  const std::string& Name() const { return name_; }
  const std::shared_ptr<AudioMixer>& Parent() const { return parent_; }
  std::vector<std::string> ExposedParameters() const;

  // Sets an exposed parameter, clamped to kSilentDecibels..kMaxDecibels.
  // Returns false (and logs) for a name that is not exposed or a NaN level.
  bool SetFloat(std::string_view parameter, float decibels);
  // Reads an exposed parameter as stored (after clamping); false if not exposed.
  bool GetFloat(std::string_view parameter, float& decibels) const;

  // Linear gain of this group alone, and including every parent group.
  float LocalGain() const { return localGain_; }
  float Gain() const;

  // 10^(dB/20), 0 at or below kSilentDecibels.
  static float DecibelsToGain(float decibels);
  // 20 log10(gain), kSilentDecibels for gains at or below 10^(-80/20) (and for 0).
  static float GainToDecibels(float gain);

 private:
  struct Parameter {
    std::string name;
    float decibels = 0.0f;
  };
  std::string name_;
  std::vector<Parameter> parameters_;
  std::shared_ptr<AudioMixer> parent_;
  float localGain_ = 1.0f;
};

using AudioMixerPtr = std::shared_ptr<AudioMixer>;

}  // namespace engine
