#pragma once
// What the stunt handlers need from the vehicle's rules component: its own end-of-stunt
// step (the reposition button back unless the run is over, the sparkle effect hidden).
// The rules component implements it; a missing one is skipped.
namespace game {

class StuntEndListener {
public:
  virtual ~StuntEndListener() = default;
  virtual void StuntDoneNow() = 0;
};

}  // namespace game
