#pragma once
// The input rig: keys by code, the named axes "Horizontal" and "Vertical" and the
// button "Jump", from the keyboard and a game controller. The runner feeds raw events;
// BeginFrame (once a frame, before components run) smooths the axes and turns key
// changes into this frame's pressed/released edges.
#include <array>
#include <string_view>
#include <unordered_set>

namespace engine {

class InputRig {
public:
  // Raw input, from the runner (SDL events) or a script.
  void KeyDown(int code);
  void KeyUp(int code);
  void ReleaseAll();  // window lost focus
  // Controller: stick x/y in -1..1 (y up positive), triggers 0..1, south button.
  void SetControllerStick(float x, float y);
  void SetControllerTriggers(float accelerate, float brake);
  void SetControllerButton(int button, bool down);  // 0 south (Jump), 1 east, 2 west, 3 north

  // Once a frame with the frame's real time, before components read input.
  void BeginFrame(double realDt);

  bool GetKey(int code) const { return held_.count(code) > 0; }
  bool GetKeyDown(int code) const { return pressed_.count(code) > 0; }  // this frame
  bool GetKeyUp(int code) const { return released_.count(code) > 0; }   // this frame
  // "Horizontal" or "Vertical", smoothed, -1..1; 0 for any other name.
  float GetAxis(std::string_view name) const;
  float GetAxisRaw(std::string_view name) const;
  // "Jump": space or the controller's south button.
  bool GetButton(std::string_view name) const;
  bool GetButtonDown(std::string_view name) const;

  // Axis smoothing in units per second (the usual desktop defaults).
  float sensitivity = 3.0f;
  float gravity = 3.0f;

private:
  float RawKeyAxis(int axis) const;
  float ControllerAxis(int axis) const;
  std::unordered_set<int> held_, pressed_, released_, downSinceFrame_, upSinceFrame_;
  std::array<float, 2> smoothed_{0, 0};
  std::array<float, 2> stick_{0, 0};
  float triggerAccel_ = 0, triggerBrake_ = 0;
  std::array<bool, 4> buttons_{};
  bool jumpPressed_ = false, jumpWasDown_ = false;
};

}  // namespace engine
