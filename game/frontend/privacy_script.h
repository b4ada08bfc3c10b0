#pragma once
// The first scene: on the very first launch the privacy consent panel waits for the
// player's acceptance, then the menu loads 6 s later; on every later launch a loading
// panel shows and the menu loads after 8 s by itself.
#include <string>

#include "engine/core/component.h"
#include "engine/core/inspectable.h"
#include "engine/core/weak_ref.h"

namespace engine {
class Object;
}

namespace game {

class PrivacyScript : public engine::Component, public engine::Inspectable {
public:
  std::string policyLink;  // the privacy policy page
  engine::WeakRef<engine::Object> privacyPanel;
  engine::WeakRef<engine::Object> loadingPanel;

  void OnStart() override;
  void Accepted();      // bound to the accept button
  void GoToURL();       // bound to the policy link button
  void loadMenuLevel();  // loads the next scene in the background

  std::string InspectName() const override { return "Consent"; }
  void Inspect(nlohmann::json& out) const override;

private:
  engine::Routine LoadAfter(double seconds);
  engine::Routine AcceptThenLoad();
  int accepts_ = 0;
  int loadsRequested_ = 0;
};

}  // namespace game
