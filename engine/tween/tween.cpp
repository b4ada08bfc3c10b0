/*
 * Moves or turns nodes over time. TweenMove and TweenRotate append a Tween to the target's
 * Tweener; each frame Advance adds the game time, works out the pass and the eased fraction, and
 * writes the value to the node. Finished tweens stay in the vector so that RestartTweens can
 * replay them, until KillTweens clears it. As the tweens sit directly in that vector, adding one
 * can invalidate references to the others.
 */
#include "engine/tween/tween.h"

#include <algorithm>
#include <cmath>

#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/world.h"

namespace engine {

float ApplyEase(Ease ease, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  constexpr float kHalfPi = math::kPi * 0.5f;
  switch (ease) {
    case Ease::Linear: return t;
    case Ease::InSine: return 1.0f - std::cos(t * kHalfPi);
    case Ease::OutSine: return std::sin(t * kHalfPi);
    case Ease::InOutSine: return -(std::cos(math::kPi * t) - 1.0f) * 0.5f;
    case Ease::InQuad: return t * t;
    case Ease::OutQuad: return 1.0f - (1.0f - t) * (1.0f - t);
    // The halves meet at 0.5: t = 0.25 gives 0.125 and t = 0.75 gives 0.875.
    case Ease::InOutQuad: return t < 0.5f ? 2.0f * t * t : 1.0f - 2.0f * (1.0f - t) * (1.0f - t);
  }
  return t;
}

namespace {
// Must pick the same space and property as Write, or a tween would start with a jump.
glm::vec3 Read(const Node& n, const Tween& t) {
  if (t.kind == Tween::Kind::Move) return t.local ? n.localPosition() : n.position();
  return t.local ? n.localEulerAngles() : n.eulerAngles();
}

void Write(Node& n, const Tween& t, const glm::vec3& from, const glm::vec3& to, float f) {
  if (t.kind == Tween::Kind::Move) {
    glm::vec3 p = from + (to - from) * f;
    if (t.local) n.SetLocalPosition(p);
    else n.SetPosition(p);
  } else {
    glm::vec3 e = from + (to - from) * f;  // Euler angles, unwrapped: 0 to 360 turns once
    if (t.local) n.SetLocalEulerAngles(e);
    else n.SetEulerAngles(e);
  }
}

// Value at a pass: Yoyo swaps ends each pass, Incremental shifts by the span.
void Ends(const Tween& t, int pass, glm::vec3& a, glm::vec3& b) {
  // With from 0 and to 10, Yoyo pass 1 runs from 10 to 0, and Incremental pass 2 from 20 to 30.
  // The tween's own ends stay unchanged, so a pass can be worked out without those before it.
  a = t.from;
  b = t.to;
  if (t.loopType == LoopType::Yoyo && pass % 2 == 1) std::swap(a, b);
  if (t.loopType == LoopType::Incremental) {
    glm::vec3 span = t.to - t.from;
    a = t.from + span * static_cast<float>(pass);
    b = a + span;
  }
}

Tweener& TweenerOf(Object& o) {
  if (auto* t = o.GetComponent<Tweener>()) return *t;
  return o.AddComponent<Tweener>();
}

Tween& Add(Object& target, Tween t) {
  Tweener& tw = TweenerOf(target);
  tw.tweens.push_back(std::move(t));
  return tw.tweens.back();
}
}  // namespace

void Tweener::OnFrame() { Advance(static_cast<float>(world().clock().deltaTime)); }

void Tweener::Advance(float dt) {
  // Callbacks are copied here and run after the loop, since one that adds or kills tweens on this
  // object would change the vector being walked.
  std::vector<std::function<void()>> done;
  for (Tween& t : tweens) {
    if (t.complete || t.paused) continue;
    t.elapsed += dt;
    float active = t.elapsed - t.delay;
    if (active < 0.0f) continue;
    if (!t.started) {
      t.started = true;
      // Read when the delay is over, not at creation, so movement during the delay is taken into
      // account.
      t.from = Read(node(), t);
    }
    // Keeps a zero duration from dividing by zero.
    float d = std::max(t.duration, 1e-6f);
    // Derived from the total time, so a long frame may skip passes: duration 2 and active 5 give
    // pass 2 at f = 0.5.
    int pass = static_cast<int>(std::floor(active / d));
    // Zero loops count as one pass, and a negative number never finishes. With 3 loops of 2
    // seconds and active 6.5, the quotient floors to 3, so the tween is finished and is put at the
    // end of pass 2 with f = 1, without overshoot.
    bool finished = t.loops >= 0 && pass >= std::max(1, t.loops);
    if (finished) pass = std::max(1, t.loops) - 1;
    float f = finished ? 1.0f : (active - static_cast<float>(pass) * d) / d;
    t.pass = pass;
    glm::vec3 a, b;
    Ends(t, pass, a, b);
    Write(node(), t, a, b, ApplyEase(t.ease, f));
    if (finished) {
      t.complete = true;
      if (t.onComplete) done.push_back(t.onComplete);
    }
  }
  for (auto& f : done) f();
}

Tween& TweenMove(Object& target, const glm::vec3& to, float duration, bool local) {
  Tween t;
  t.kind = Tween::Kind::Move;
  t.to = to;
  t.duration = duration;
  t.local = local;
  return Add(target, std::move(t));
}

Tween& TweenRotate(Object& target, const glm::vec3& eulerTo, float duration, bool local) {
  Tween t;
  t.kind = Tween::Kind::Rotate;
  t.to = eulerTo;
  t.duration = duration;
  t.local = local;
  return Add(target, std::move(t));
}

int RestartTweens(Object& target) {
  auto* tw = target.GetComponent<Tweener>();
  if (!tw) return 0;
  int n = 0;
  // Back to the start values in reverse order, so stacked tweens restore the first one's.
  for (auto it = tw->tweens.rbegin(); it != tw->tweens.rend(); ++it)
    if (it->started) Write(target.node(), *it, it->from, it->from, 0.0f);
  // The started flag and the start value are kept, so the replay begins where the first run did
  // and not where the node is now. A finished tween will call onComplete again.
  for (Tween& t : tw->tweens) {
    t.elapsed = 0.0f;
    t.complete = false;
    t.paused = false;
    t.pass = 0;
    ++n;
  }
  return n;
}

int KillTweens(Object& target, bool complete) {
  auto* tw = target.GetComponent<Tweener>();
  if (!tw) return 0;
  int n = 0;
  for (Tween& t : tw->tweens) {
    // Finished tweens are not counted, but they are cleared with the rest, so nothing is left to
    // restart.
    if (t.complete) continue;
    if (complete) {
      if (!t.started) t.from = Read(target.node(), t);
      Write(target.node(), t, t.from, t.to, 1.0f);
    }
    ++n;
  }
  tw->tweens.clear();
  return n;
}

int PauseTweens(Object& target, bool paused) {
  auto* tw = target.GetComponent<Tweener>();
  if (!tw) return 0;
  int n = 0;
  for (Tween& t : tw->tweens)
    if (!t.complete) {
      // While paused, Advance adds no time, so the tween resumes exactly where it stopped, even
      // within its delay.
      t.paused = paused;
      ++n;
    }
  return n;
}

bool IsTweening(const Object& target) {
  auto* tw = target.GetComponent<Tweener>();
  if (!tw) return false;
  // A tween still waiting out its delay counts as running.
  return std::any_of(tw->tweens.begin(), tw->tweens.end(), [](const Tween& t) { return !t.complete && !t.paused; });
}

}  // namespace engine
