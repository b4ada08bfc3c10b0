#pragma once
// Tweens of an object's node: move to a point or rotate to Euler angles over a time,
// after a start delay, with easing and loops. The tweens live in a Tweener component on
// the target (added on first use), run on game time and end with their object. Tweens
// are restarted or killed by their target.
#include <functional>
#include <glm/vec3.hpp>
#include <vector>

#include "engine/core/component.h"

namespace engine {

class Object;

enum class Ease { Linear, InSine, OutSine, InOutSine, InQuad, OutQuad, InOutQuad };
enum class LoopType { Restart, Yoyo, Incremental };
float ApplyEase(Ease ease, float t);  // t in [0, 1]

struct Tween {
  enum class Kind { Move, Rotate };
  Kind kind = Kind::Move;
  bool local = false;         // local position / rotation instead of world
  glm::vec3 to{0.0f};         // position, or Euler angles in degrees
  glm::vec3 from{0.0f};       // taken when the tween first starts moving
  float duration = 1.0f;
  float delay = 0.0f;
  Ease ease = Ease::Linear;
  int loops = 1;              // passes; -1 repeats for ever
  LoopType loopType = LoopType::Restart;
  std::function<void()> onComplete;

  // Builder-style setters.
  Tween& SetDelay(float d) { delay = d; return *this; }
  Tween& SetEase(Ease e) { ease = e; return *this; }
  Tween& SetLoops(int n, LoopType t = LoopType::Restart) { loops = n; loopType = t; return *this; }
  Tween& OnComplete(std::function<void()> f) { onComplete = std::move(f); return *this; }

  // Run state.
  float elapsed = 0.0f;       // seconds since (re)start, delay included
  bool started = false;       // `from` taken
  bool complete = false;
  bool paused = false;
  int pass = 0;
};

class Tweener : public Component {
public:
  std::vector<Tween> tweens;
  void OnFrame() override;
  void Advance(float dt);  // OnFrame calls this with the frame's game time
};

// Start tweens on a target (world position / world Euler angles unless `local`). The
// reference is for chaining setters; it is valid until the next tween on that target.
// Completed tweens stay (a restart plays them again) until killed.
Tween& TweenMove(Object& target, const glm::vec3& to, float duration, bool local = false);
Tween& TweenRotate(Object& target, const glm::vec3& eulerTo, float duration, bool local = false);
// Every tween on the target goes back to its start value and runs again, delay included.
// Returns how many were restarted.
int RestartTweens(Object& target);
int KillTweens(Object& target, bool complete = false);  // complete: jump to the end values
int PauseTweens(Object& target, bool paused = true);
bool IsTweening(const Object& target);

}  // namespace engine
