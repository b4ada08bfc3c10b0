/*
 * Gathers raw key and controller changes as they arrive and answers axis and button queries from
 * them. Key changes collect in the two SinceFrame sets until BeginFrame moves them into pressed_
 * and released_, so key edges stay fixed between two BeginFrame calls. Held keys, stick and
 * triggers are read live, while the smoothed key axes advance only in BeginFrame.
 */
#include "engine/input/input_rig.h"

#include <algorithm>
#include <cmath>

#include "engine/input/key_codes.h"

namespace engine {

namespace {
constexpr int kHorizontal = 0;
constexpr int kVertical = 1;
int AxisIndex(std::string_view name) {
  if (name == "Horizontal") return kHorizontal;
  if (name == "Vertical") return kVertical;
  return -1;
}
}  // namespace

void InputRig::KeyDown(int code) {
  // insert reports false for a key already held, so a repeated KeyDown makes no second edge.
  if (held_.insert(code).second) downSinceFrame_.insert(code);
}

void InputRig::KeyUp(int code) {
  if (held_.erase(code)) upSinceFrame_.insert(code);
}

void InputRig::ReleaseAll() {
  // Held keys still get their release edge, so GetKeyUp reports them in the next frame.
  for (int k : held_) upSinceFrame_.insert(k);
  held_.clear();
  stick_ = {0, 0};
  triggerAccel_ = triggerBrake_ = 0;
  buttons_ = {};
}

void InputRig::SetControllerStick(float x, float y) { stick_ = {x, y}; }
void InputRig::SetControllerTriggers(float accelerate, float brake) {
  triggerAccel_ = accelerate;
  triggerBrake_ = brake;
}
void InputRig::SetControllerButton(int button, bool down) {
  if (button >= 0 && button < 4) buttons_[static_cast<std::size_t>(button)] = down;
}

float InputRig::RawKeyAxis(int axis) const {
  bool neg = axis == kHorizontal ? (GetKey(keys::LeftArrow) || GetKey('a')) : (GetKey(keys::DownArrow) || GetKey('s'));
  bool pos = axis == kHorizontal ? (GetKey(keys::RightArrow) || GetKey('d')) : (GetKey(keys::UpArrow) || GetKey('w'));
  return (pos ? 1.0f : 0.0f) - (neg ? 1.0f : 0.0f);
}

float InputRig::ControllerAxis(int axis) const {
  constexpr float kDeadZone = 0.15f;
  float v = axis == kHorizontal ? stick_[0] : std::max(stick_[1], triggerAccel_) - triggerBrake_;
  // Stick at -1 with idle triggers gives max(-1, 0) - 0 = 0 above; this line restores the -1.
  if (axis == kVertical && std::fabs(stick_[1]) > std::fabs(v)) v = stick_[1];
  return std::fabs(v) < kDeadZone ? 0.0f : std::clamp(v, -1.0f, 1.0f);
}

void InputRig::BeginFrame(double realDt) {
  pressed_ = std::move(downSinceFrame_);
  released_ = std::move(upSinceFrame_);
  // A moved-from set has unspecified contents, so it is cleared before collecting again.
  downSinceFrame_.clear();
  upSinceFrame_.clear();
  float dt = static_cast<float>(realDt);
  for (int axis = 0; axis < 2; ++axis) {
    float& v = smoothed_[static_cast<std::size_t>(axis)];
    float target = RawKeyAxis(axis);
    if (target != 0.0f) {
      if (target * v < 0.0f) v = 0.0f;  // snap through zero on reversal
      v = std::clamp(v + target * sensitivity * dt, -1.0f, 1.0f);
    } else {
      float step = gravity * dt;
      // The last step lands on zero exactly; subtracting a full step would overshoot and jitter
      // around it.
      v = std::fabs(v) <= step ? 0.0f : v - std::copysign(step, v);
    }
  }
  bool jumpDown = buttons_[0];
  // True for one frame per press, however long the button is held.
  jumpPressed_ = jumpDown && !jumpWasDown_;
  jumpWasDown_ = jumpDown;
}

float InputRig::GetAxis(std::string_view name) const {
  int axis = AxisIndex(name);
  if (axis < 0) return 0.0f;
  float keysValue = smoothed_[static_cast<std::size_t>(axis)];
  float pad = ControllerAxis(axis);
  // The stronger source wins and the two are never added; on a tie the keys win.
  return std::fabs(pad) > std::fabs(keysValue) ? pad : keysValue;
}

float InputRig::GetAxisRaw(std::string_view name) const {
  int axis = AxisIndex(name);
  if (axis < 0) return 0.0f;
  float k = RawKeyAxis(axis);
  float pad = ControllerAxis(axis);
  return std::fabs(pad) > std::fabs(k) ? pad : k;
}

bool InputRig::GetButton(std::string_view name) const {
  if (name == "Jump") return GetKey(keys::Space) || buttons_[0];
  return false;
}

bool InputRig::GetButtonDown(std::string_view name) const {
  if (name == "Jump") return GetKeyDown(keys::Space) || jumpPressed_;
  return false;
}

}  // namespace engine
