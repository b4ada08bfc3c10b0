// The physics world's casts: rays, lines and sphere sweeps against the colliders.
#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

#include "engine/physics/detail/world_state.h"
#include "engine/physics/physics_world.h"

namespace engine {

using detail::Access;

namespace {

bool Finite(glm::vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

// Gives the nearest way to ask with a free direction: its length does not matter, as it is divided
// out. With direction (0, 0, 2) and maxDistance 5 the ray ends 5 units along z, not 10.
std::optional<RaycastHit> PhysicsWorld::Raycast(glm::vec3 origin, glm::vec3 direction, float maxDistance,
                                                std::uint32_t layerMask, bool includeTriggers,
                                                const PhysicsBody* ignoreBody) const {
  const float len = glm::length(direction);
  // The negated comparisons also catch NaN. An infinite maxDistance passes on purpose of the clamp
  // below, which keeps the end point finite.
  if (!(len > 0.0f) || !(maxDistance > 0.0f) || !Finite(origin) || !std::isfinite(len)) return std::nullopt;
  maxDistance = std::min(maxDistance, 1e6f);
  detail::QueryFilter f{layerMask, includeTriggers, ignoreBody ? &Access::Of(*ignoreBody) : nullptr, nullptr};
  return detail::RayQuery(*state_, origin, origin + direction / len * maxDistance, f);
}

// Tests exactly the segment between the two points, so there is no direction to normalise and no
// distance to clamp.
std::optional<RaycastHit> PhysicsWorld::Linecast(glm::vec3 from, glm::vec3 to, std::uint32_t layerMask,
                                                 bool includeTriggers) const {
  if (!Finite(from) || !Finite(to)) return std::nullopt;
  detail::QueryFilter f{layerMask, includeTriggers, nullptr, nullptr};
  return detail::RayQuery(*state_, from, to, f);
}

// Same input rules and end point as Raycast, plus a radius above zero. The distance is how far the
// sphere's centre travels.
std::optional<RaycastHit> PhysicsWorld::SphereCast(glm::vec3 origin, float radius, glm::vec3 direction,
                                                   float maxDistance, std::uint32_t layerMask,
                                                   bool includeTriggers, const PhysicsBody* ignoreBody) const {
  const float len = glm::length(direction);
  if (!(len > 0.0f) || !(maxDistance > 0.0f) || !(radius > 0.0f) || !Finite(origin) || !std::isfinite(len)) {
    return std::nullopt;
  }
  maxDistance = std::min(maxDistance, 1e6f);
  // Lives on the stack, as the shape is needed only during the query.
  const btSphereShape sphere(radius);
  detail::QueryFilter f{layerMask, includeTriggers, ignoreBody ? &Access::Of(*ignoreBody) : nullptr, nullptr};
  return detail::SweepQuery(*state_, sphere, origin, origin + direction / len * maxDistance, f);
}

}  // namespace engine
