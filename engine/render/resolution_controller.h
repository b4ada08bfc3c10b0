#pragma once
// Dynamic resolution: picks the 3D view's render scale frame by frame so that frames
// hold a time target. Fed the measured time of each frame; slow frames lower the scale
// (at once, by as much as the measured cost says), frames with room to spare raise it
// one step at a time. Pixel cost grows with the scale squared, and a raise is made only
// when the next step up is predicted to stay well under the target, so the scale
// settles instead of swinging between two steps. No clock inside: the caller measures.
#include <cstddef>
#include <vector>

namespace engine {

struct ResolutionControllerSettings {
  double targetSeconds = 1.0 / 60.0;
  float step = 0.05f;        // scales are whole multiples of this: few render target sizes
  int dropWindow = 6;        // frames whose median decides a drop (a lone spike does not)
  int overloadFrames = 3;    // this many frames in a row over dropAbove, their median over
  double overloadAbove = 1.5;  // this share of the target, drop at once
  int raiseWindow = 45;      // frames whose median decides a raise
  double dropAbove = 0.85;   // share of the target: a median over it lowers the scale
  double aimAt = 0.70;       // share of the target a drop aims the predicted frame at
  double raiseBelow = 0.75;  // share of the target the next step up must be predicted under
  // Frames a little over the target that recur among quicker ones (another thread taking
  // the core for a few ms now and then) leave the median alone. So: this many frames over
  // the target among the last raiseWindow drop (to where the slowest is predicted under
  // dropAbove, at least a step), and a raise also needs the slowest of them predicted
  // under raiseSlowestBelow of the target at the next step. Frames over hitchAbove times
  // the target are hitches (a load, the system) that no scale explains: neither rule
  // counts them.
  int slowFramesToDrop = 2;
  double raiseSlowestBelow = 1.0;
  double hitchAbove = 2.0;
  int settleFrames = 4;      // frames after a change that are not counted (resizes, warm-up)
};

class ResolutionController {
public:
  explicit ResolutionController(ResolutionControllerSettings settings = {});

  // The bounds the scale stays in (from the quality step). New bounds put the scale at
  // their top and forget the frames seen so far; the same bounds again change nothing.
  void SetBounds(float minScale, float maxScale);
  // The frame time to hold (seconds); forgets the frames seen so far when it changes.
  void SetTarget(double seconds);
  // One measured frame; returns the scale to draw the next frame at.
  float Update(double frameSeconds);

  float scale() const { return scale_; }
  float minScale() const { return min_; }
  float maxScale() const { return max_; }
  int changes() const { return changes_; }  // scale changes made by Update()
  const ResolutionControllerSettings& settings() const { return settings_; }

private:
  float Quantise(float s) const;
  void Change(float to);
  ResolutionControllerSettings settings_;
  float min_ = 1.0f, max_ = 1.0f, scale_ = 1.0f;
  int changes_ = 0;
  int settle_ = 0;
  std::vector<double> recent_;  // newest last, at most raiseWindow
};

}  // namespace engine
