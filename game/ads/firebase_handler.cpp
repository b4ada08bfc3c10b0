/*
 * Starts the analytics SDK and passes event names to it. Creation claims the handler's place and
 * registers the event sink only if the claim succeeds; start then launches the asynchronous
 * dependency check, whose continuation sets the shared flag. Until that flag is set, events are
 * dropped and not queued.
 */
#include "game/ads/firebase_handler.h"

#include <nlohmann/json.hpp>
#include <string>

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/platform/device.h"
#include "engine/platform/firebase.h"

namespace game {

engine::WorldInstance<FirebaseHandler> FirebaseHandler::instance;

void FirebaseHandler::OnCreate() {
  claimed_ = engine::ClaimInstance(instance, this);
  // A handler that loses the claim provides no sink, and OnStart skips the SDK for it too.
  if (claimed_) sink_ = world().Provide<EventSink>(this);
}

void FirebaseHandler::OnStart() {
  if (claimed_) InitFB();
}

void FirebaseHandler::InitFB() {
  auto* device = world().service<engine::Device>();
  if (!device || !device->online()) return;  // no second attempt this run
  auto* sdk = world().service<engine::FirebaseSdk>();
  if (!sdk) return;
  // Runs on the SDK's worker thread: touches only the SDK and the shared flag.
  sdk->CheckAndFixDependenciesAsync([sdk, flag = isFirebaseEnabled](std::optional<engine::DependencyStatus> status) {
    if (!status) return;  // the check failed outright
    if (*status != engine::DependencyStatus::Available) {
      engine::log::Error("Could not resolve all Firebase dependencies: " +
                         std::string(engine::DependencyStatusName(*status)));
      return;
    }
    sdk->GetDefaultApp();
    sdk->SetAnalyticsCollectionEnabled(true);
    // Set last, so a frame that reads true finds the default app requested and collection already
    // switched on.
    flag->store(true);
  });
}

void FirebaseHandler::_SendEvents(std::string_view name) {
  if (!enabled()) return;
  if (auto* sdk = world().service<engine::FirebaseSdk>()) sdk->LogEvent(name);
}

void FirebaseHandler::Inspect(nlohmann::json& out) const {
  out["isFirebaseEnabled"] = enabled();
  if (auto* standIn = world().service<engine::FirebaseStandIn>()) {
    nlohmann::json sent = nlohmann::json::array();
    for (const auto& e : standIn->events()) sent.push_back(e.name);
    out["sent"] = sent;
    if (standIn->dropped() > 0) out["sentDropped"] = standIn->dropped();
  }
}

}  // namespace game
