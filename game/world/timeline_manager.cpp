/*
 * Passes a timeline's marker and end on to the course host, looked up at each signal; without a
 * host the signal is dropped.
 */
#include "game/world/timeline_manager.h"

#include "engine/anim/timeline.h"
#include "engine/core/object.h"
#include "game/vehicle/course_host.h"

namespace game {

void TimelineManager::PlayEvent() {
  if (CourseHost* host = FindCourseHost(world())) host->ShowCutsceneFade();
}

void TimelineManager::CutsceneCompleted() {
  if (CourseHost* host = FindCourseHost(world())) host->CutsceneEnded();
}

void TimelineManager::BindTo(engine::Timeline& timeline) {
  // Held weakly because the timeline keeps these callbacks and may outlive this component.
  engine::WeakRef<TimelineManager> self(this);
  timeline.onMarker = [self](const std::string& marker) {
    if (self && marker == "PlayEvent") self->PlayEvent();
  };
  timeline.onEnd.AddListener([self] {
    if (self) self->CutsceneCompleted();
  });
}

}  // namespace game
