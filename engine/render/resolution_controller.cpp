#include "engine/render/resolution_controller.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {
double MedianOfLast(const std::vector<double>& v, std::size_t n) {
  std::vector<double> tail(v.end() - static_cast<std::ptrdiff_t>(n), v.end());
  std::nth_element(tail.begin(), tail.begin() + static_cast<std::ptrdiff_t>(n / 2), tail.end());
  return tail[n / 2];
}
}  // namespace

ResolutionController::ResolutionController(ResolutionControllerSettings settings) : settings_(settings) {
  settings_.step = std::max(settings_.step, 0.01f);
  settings_.dropWindow = std::max(settings_.dropWindow, 1);
  settings_.overloadFrames = std::clamp(settings_.overloadFrames, 1, settings_.dropWindow);
  settings_.raiseWindow = std::max(settings_.raiseWindow, settings_.dropWindow);
  settings_.settleFrames = std::max(settings_.settleFrames, 0);
}

float ResolutionController::Quantise(float s) const {
  const float q = std::floor(s / settings_.step + 1e-3f) * settings_.step;
  return std::clamp(q, min_, max_);
}

void ResolutionController::SetBounds(float minScale, float maxScale) {
  const float hi = std::clamp(std::isfinite(maxScale) ? maxScale : 1.0f, 0.1f, 1.0f);
  const float lo = std::clamp(std::isfinite(minScale) ? minScale : hi, 0.1f, hi);
  if (lo == min_ && hi == max_) return;
  min_ = lo;
  max_ = hi;
  scale_ = max_;  // a new quality step starts sharp and drops from there if it must
  recent_.clear();
  settle_ = 0;
}

void ResolutionController::SetTarget(double seconds) {
  if (!std::isfinite(seconds) || seconds <= 0 || seconds == settings_.targetSeconds) return;
  settings_.targetSeconds = seconds;
  recent_.clear();
}

void ResolutionController::Change(float to) {
  if (to == scale_) return;
  scale_ = to;
  ++changes_;
  recent_.clear();
  settle_ = settings_.settleFrames;
}

float ResolutionController::Update(double frameSeconds) {
  if (!std::isfinite(frameSeconds) || frameSeconds < 0) return scale_;
  if (settle_ > 0) {
    --settle_;
    return scale_;
  }
  recent_.push_back(frameSeconds);
  const auto raiseN = static_cast<std::size_t>(settings_.raiseWindow);
  if (recent_.size() > raiseN) recent_.erase(recent_.begin());
  const double target = settings_.targetSeconds;
  const auto dropN = static_cast<std::size_t>(settings_.dropWindow);
  // A run of badly slow frames (a view far too big for the machine, as at the start)
  // decides sooner than the median window: each of the last few over the drop threshold
  // and their median over overloadAbove (one of them may be only a little slow, as the
  // first frames at full scale alternate). A hitch or two among quick frames does not.
  const auto overloadN = static_cast<std::size_t>(settings_.overloadFrames);
  const bool overloaded =
      recent_.size() >= overloadN &&
      std::all_of(recent_.end() - static_cast<std::ptrdiff_t>(overloadN), recent_.end(),
                  [&](double t) { return t > target * settings_.dropAbove; }) &&
      MedianOfLast(recent_, overloadN) > target * settings_.overloadAbove;
  if ((recent_.size() >= dropN || overloaded) && scale_ > min_) {
    const double median = MedianOfLast(recent_, std::min(dropN, recent_.size()));
    if (median > target * settings_.dropAbove) {
      // Aim the whole frame at the aim share, as if all of it were pixels (it is not,
      // so this lands a little low rather than too high); at least one step down.
      const double wanted = scale_ * std::sqrt(target * settings_.aimAt / median);
      Change(std::min(Quantise(static_cast<float>(wanted)), Quantise(scale_ - settings_.step)));
      return scale_;
    }
  }
  // Slow frames that a scale explains (over the target, not hitches) among the recent ones.
  int slow = 0;
  double slowest = 0;
  for (double t : recent_) {
    if (t > target * settings_.hitchAbove) continue;
    slowest = std::max(slowest, t);
    if (t > target) ++slow;
  }
  if (slow >= settings_.slowFramesToDrop && scale_ > min_) {
    // To where the slowest of them is predicted back under the drop threshold (as if it
    // were all pixels), at least a step: a view that got heavier drops in one go.
    const double wanted = scale_ * std::sqrt(target * settings_.dropAbove / slowest);
    Change(std::min(Quantise(static_cast<float>(wanted)), Quantise(scale_ - settings_.step)));
    return scale_;
  }
  if (recent_.size() >= raiseN && scale_ < max_) {
    const double median = MedianOfLast(recent_, raiseN);
    const float up = std::min(max_, Quantise(scale_ + settings_.step * 1.001f));
    const double ratio = static_cast<double>(up) / static_cast<double>(scale_);
    if (median * ratio * ratio < target * settings_.raiseBelow &&
        slowest * ratio * ratio < target * settings_.raiseSlowestBelow)
      Change(up);
  }
  return scale_;
}

}  // namespace engine
