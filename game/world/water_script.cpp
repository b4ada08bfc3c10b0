/*
 * Slows the player's body on contact with the water and reports a fall to the course host.
 */
#include "game/world/water_script.h"

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/physics/collider_component.h"
#include "engine/physics/physics_body.h"
#include "engine/physics/rigidbody.h"
#include "game/vehicle/course_host.h"

namespace game {

void WaterScript::OnTriggerEnter(engine::ColliderComponent& other) {
  if (!other.CompareTag("Player")) return;
  engine::log::Info("Player triggered");
  // A collider whose object has no body skips the drag, but the fall is still reported.
  if (auto* rb = other.object().GetComponent<engine::Rigidbody>(); rb && rb->body()) rb->body()->SetDrag(2.0f);
  if (CourseHost* host = FindCourseHost(world())) host->ReportFall();
}

}  // namespace game
