#include "game/ads/firebase_handler.h"

#include "engine/core/object.h"
#include "engine/core/world.h"

namespace game {

engine::WorldInstance<FirebaseHandler> FirebaseHandler::instance;

void FirebaseHandler::OnCreate() { engine::ClaimInstance(instance, this); }

void FirebaseHandler::InitFB() {
  // The desktop stand-in has no dependencies to resolve: enabled when installed.
  isFirebaseEnabled = world().service<FirebaseAnalytics>() != nullptr;
}

void FirebaseHandler::_SendEvents(std::string_view name) {
  if (!isFirebaseEnabled) return;
  if (auto* sink = world().service<FirebaseAnalytics>()) sink->CustomEvent(name);
}

}  // namespace game
