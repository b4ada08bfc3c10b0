#pragma once
// A timeline (cutscene player): plays for `duration` game seconds, samples its clip
// tracks onto their nodes, signals each marker once as its time is passed and signals
// its end once. Stopping or replaying starts it again from 0.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/anim_clip.h"
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/scene_event.h"

namespace engine {

struct TimelineMarker {
  float time = 0.0f;
  std::string name;
};

struct TimelineTrack {
  WeakRef<Object> target;                 // the object whose node the clip's "" track drives
  std::shared_ptr<const AnimClip> clip;
  float start = 0.0f;                     // timeline seconds at which the clip begins
};

class Timeline : public Component {
public:
  float duration = 1.0f;
  bool playOnEnable = true;
  std::vector<TimelineMarker> markers;
  std::vector<TimelineTrack> tracks;

  std::function<void(const std::string& marker)> onMarker;
  SceneEvent onEnd;   // once, when the time reaches duration

  void Play();        // from 0
  void Stop();        // stops without signalling the end
  bool playing() const { return playing_; }
  float time() const { return time_; }
  bool finished() const { return finished_; }
  // Advances by dt game seconds (OnFrame does this while playing).
  void Advance(float dt);

  void OnEnable() override;
  void OnFrame() override;

private:
  void Sample();
  bool playing_ = false;
  bool finished_ = false;
  float time_ = 0.0f;
};

}  // namespace engine
