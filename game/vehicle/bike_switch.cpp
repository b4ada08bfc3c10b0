/*
 * Picks which of several vehicles is driven and followed by the camera, and turns a part each
 * frame by its position relative to a target.
 */
#include "game/vehicle/bike_switch.h"

#include <glm/glm.hpp>

#include "engine/core/object.h"
#include "engine/render/camera.h"
#include "game/vehicle/bike_camera.h"
#include "game/vehicle/bike_control.h"

namespace game {

void BikeSwitch::CurrentBikeActive(int current) {
  BikeCamera* camera = MyCamera ? MyCamera->GetComponent<BikeCamera>() : nullptr;
  for (std::size_t i = 0; i < Bikes.size(); ++i) {
    engine::Object* bike = Bikes[i].get();
    BikeControl* control = bike ? bike->GetComponent<BikeControl>() : nullptr;
    if (!control) continue;
    // An index that matches no vehicle, such as -1, switches control off for all of them and
    // leaves the camera as it was.
    if (static_cast<int>(i) == current) {
      if (camera) {
        camera->target = bike;
        camera->Switch = 0;
        camera->cameraSwitchView = control->bikeSetting.cameraSwitchView;
        camera->BikerMan = control->bikeSetting.bikerMan;
      }
      control->activeControl = true;
    } else {
      control->activeControl = false;
    }
  }
}

void RearLookAt::OnFrame() {
  engine::Object* t = target.get();
  if (!t) return;
  // Both positions are local, so the two nodes should share a parent.
  const glm::vec3 dir = node().localPosition() - t->node().localPosition() + position;
  if (glm::dot(dir, dir) < 1e-12f) return;  // no direction to look along
  node().SetLocalRotation(engine::LookRotation(dir));
}

}  // namespace game
