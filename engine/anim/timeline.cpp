/*
 * Plays clips and markers on one clock running from 0 to duration. Advance moves the clock, poses
 * the nodes, then signals passed markers and finally the end, so those handlers find the new pose
 * in place.
 */
#include "engine/anim/timeline.h"

#include <algorithm>

#include "engine/core/node.h"
#include "engine/core/world.h"

namespace engine {

void Timeline::Play() {
  playing_ = true;
  finished_ = false;
  time_ = 0.0f;
  // Markers at 0 are signalled here because Advance leaves out the start of its step.
  for (auto& m : markers)
    if (m.time <= 0.0f && onMarker) onMarker(m.name);
  Sample();
}

void Timeline::Stop() { playing_ = false; }

void Timeline::OnEnable() {
  if (playOnEnable) Play();
}

void Timeline::OnFrame() {
  if (playing_) Advance(static_cast<float>(world().clock().deltaTime));
}

void Timeline::Advance(float dt) {
  if (!playing_ || dt <= 0.0f) return;
  float from = time_;
  time_ = std::min(duration, time_ + dt);
  Sample();
  for (auto& m : markers)
    if (m.time > from && m.time <= time_ && onMarker) onMarker(m.name);
  if (time_ >= duration) {
    // Set before onEnd, so a handler that calls Play is not overridden.
    playing_ = false;
    finished_ = true;
    onEnd.Invoke();
  }
}

void Timeline::Sample() {
  for (auto& t : tracks) {
    if (!t.target || !t.clip) continue;
    // Holds the clip's first pose before start and its last pose afterwards.
    float local = std::clamp(time_ - t.start, 0.0f, t.clip->length);
    for (const AnimTrack& tr : t.clip->tracks) {
      Node* n = tr.path.empty() ? &t.target->node() : t.target->node().Find(tr.path);
      if (!n) continue;
      if (!tr.position.empty()) n->SetLocalPosition(SampleKeys(tr.position, local));
      if (!tr.rotation.empty()) n->SetLocalRotation(SampleKeys(tr.rotation, local));
    }
  }
}

}  // namespace engine
