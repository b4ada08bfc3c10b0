#pragma once
// A showroom vehicle's place on the stand. Showing a vehicle raises it 0.2 units above
// that place; the raise is measured from the stand, so showing it again does not lift
// it further.
#include <glm/vec3.hpp>

#include "engine/core/component.h"
#include "engine/core/node.h"
#include "engine/core/object.h"

namespace game {

class StandPlacement : public engine::Component {
public:
  glm::vec3 standPosition{0, 0, 0};  // set by the scene
};

constexpr float kStandRaise = 0.2f;

// Shows the vehicle raised above its stand (or above where it is, without a stand).
inline void RaiseOnStand(engine::Object& vehicle) {
  glm::vec3 up{0, kStandRaise, 0};
  if (auto* stand = vehicle.GetComponent<StandPlacement>()) vehicle.node().SetPosition(stand->standPosition + up);
  else vehicle.node().SetPosition(vehicle.node().position() + up);
}

}  // namespace game
