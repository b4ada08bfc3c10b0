#pragma once
// What the on-screen driving controls drive. The follow camera implements it and
// forwards each call to the vehicle controller (which reads them in touch mode).
namespace game {

class DrivingControlsTarget {
public:
  virtual ~DrivingControlsTarget() = default;
  virtual void BikeAccelForward(float amount) = 0;  // 0..1
  virtual void BikeAccelBack(float amount) = 0;     // -1 full reverse .. 0
  virtual void BikeSteer(float amount) = 0;         // -1 left .. 1 right
  virtual void BikeHandBrake(bool on) = 0;
  virtual void BikeShift(bool on) = 0;              // nitro held
  virtual void RestBike() = 0;                      // set the bike back on its wheels
  virtual void CameraSwitch() = 0;
  virtual void Pause() = 0;
};

}  // namespace game
