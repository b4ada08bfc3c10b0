/*
 * Connects a timeline's marker and end callbacks to the game manager, which is looked up at each
 * signal, so a signal with no manager does nothing.
 */
#include "game/world/timeline_manager.h"

#include "engine/anim/timeline.h"
#include "engine/core/object.h"
#include "engine/ui/ui_image.h"
#include "game/play/game_manager.h"

namespace game {

void TimelineManager::PlayEvent() {
  GameManager* gm = GameManager::instance.get();
  if (engine::UiImage* fade = gm ? gm->ui.cutsceneFade.get() : nullptr) fade->object().SetActive(true);
}

void TimelineManager::CutsceneCompleted() {
  if (GameManager* gm = GameManager::instance.get()) gm->CutsceneCompleted();
}

void TimelineManager::BindTo(engine::Timeline& timeline) {
  // The callbacks hold a weak reference instead of `this`, so a timeline that outlives this
  // component calls nothing.
  engine::WeakRef<TimelineManager> self(this);
  timeline.onMarker = [self](const std::string& marker) {
    if (self && marker == "PlayEvent") self->PlayEvent();
  };
  timeline.onEnd.AddListener([self] {
    if (self) self->CutsceneCompleted();
  });
}

}  // namespace game
