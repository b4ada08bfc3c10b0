/*
 * Decides at scene start whether the player must first accept the privacy policy or goes straight
 * to a timed load. Both paths end in loadMenuLevel(), reached through a routine that waits while
 * the loading panel is up. The FirstTimePrivacy value in the store links launches: 0 asks for
 * consent, anything else skips it.
 */
#include "game/frontend/privacy_script.h"

#include <nlohmann/json.hpp>

#include "game/ads/analytics_events.h"
#include "game/frontend/frontend_access.h"
#include "game/state/store_access.h"

namespace game {

void PrivacyScript::OnStart() {
  if (Store(world()).GetInt("FirstTimePrivacy") != 0) {
    SetShown(privacyPanel, false);
    SetShown(loadingPanel, true);
    StartRoutine(LoadAfter(8.0));
  } else {
    SetShown(privacyPanel, true);
    SetShown(loadingPanel, false);
  }
  if (engine::DeviceServices* d = Devices(world())) {
    d->KeepScreenOn(true);
    d->SetVSync(false);
  }
  SendEvent(events::GameStarted);
}

engine::Routine PrivacyScript::LoadAfter(double seconds) {
  co_await engine::WaitSeconds{seconds};
  loadMenuLevel();
}

void PrivacyScript::Accepted() {
  ++accepts_;
  StartRoutine(AcceptThenLoad());
}

engine::Routine PrivacyScript::AcceptThenLoad() {
  // Stored before the wait, so the consent is already recorded if the scene ends during the six
  // seconds.
  Store(world()).SetInt("FirstTimePrivacy", 1);
  SetShown(loadingPanel, true);
  SendEvent(events::PrivacyPolicyAccept);
  PlayEffect(2);
  co_await engine::WaitSeconds{6.0};
  loadMenuLevel();
}

void PrivacyScript::GoToURL() {
  if (engine::DeviceServices* d = Devices(world())) d->OpenURL(policyLink);
  SendEvent(events::PrivacyPolicyClicked);
  PlayEffect(3);
}

void PrivacyScript::loadMenuLevel() {
  ++loadsRequested_;
  // The target is relative: from scene 0 this loads scene 1, so the menu must directly follow this
  // scene.
  world().LoadSceneInBackground(world().activeSceneIndex() + 1);
}

void PrivacyScript::Inspect(nlohmann::json& out) const {
  out["consentPanel"] = Shown(privacyPanel);
  out["loadingPanel"] = Shown(loadingPanel);
  out["accepts"] = accepts_;
  out["loadsRequested"] = loadsRequested_;
}

}  // namespace game
