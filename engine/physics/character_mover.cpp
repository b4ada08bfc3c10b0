/*
 * Moves a kinematic capsule by sweeping its shape through the world and stopping short of what it
 * meets. Move picks the mode and calls TryMove, which lifts, slides horizontally through Slide,
 * applies any rise, then lowers and looks for ground. These helpers are const and work on a local
 * position, so an attempt can be discarded and repeated; only Move stores the grounded state and
 * moves the body.
 */
#include "engine/physics/character_mover.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>

#include "engine/core/log.h"
#include "engine/physics/collider.h"
#include "engine/physics/detail/world_state.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/physics_body.h"

namespace engine {

using detail::Access;

namespace {
constexpr glm::vec3 kUp{0.0f, 1.0f, 0.0f};
constexpr int kSlideIterations = 4;
}  // namespace

CharacterMover::CharacterMover(PhysicsWorld& world, const CharacterMoverDesc& desc) : world_(world), desc_(desc) {
  desc_.radius = desc.radius > 0.0f ? desc.radius : 0.5f;
  // Uses the corrected radius, so the radius must be settled first.
  desc_.height = std::max(desc.height, 2.0f * desc_.radius);
  desc_.stepOffset = std::max(0.0f, desc.stepOffset);
  desc_.skinWidth = std::max(0.001f, desc.skinWidth);
  PhysicsBodyDesc body;
  body.position = desc.position;
  body.isKinematic = true;
  body.useGravity = false;
  body_ = world.CreateBody(body);
  ColliderDesc collider;
  collider.shape = ColliderCapsule{desc_.radius, desc_.height, CapsuleAxis::Y};
  collider.tag = desc.tag;
  collider.layer = desc.layer;
  collider_ = world.CreateCollider(collider, body_.get());
}

CharacterMover::~CharacterMover() {
  // The collider was created on the body, so it is released before it.
  collider_.reset();
  body_.reset();
}

glm::vec3 CharacterMover::Position() const { return body_->Position(); }

void CharacterMover::SetPosition(glm::vec3 position) { body_->SetPosition(position); }

bool CharacterMover::Walkable(glm::vec3 normal) const {
  // At a limit of 45 degrees the normal's y must reach about 0.707; the small tolerance admits
  // slopes exactly at the limit.
  return glm::dot(normal, kUp) >= std::cos(glm::radians(desc_.slopeLimit)) - 1e-4f;
}

bool CharacterMover::SweepCapsule(glm::vec3 from, glm::vec3 to, float& distance, glm::vec3& normal,
                                  glm::vec3* point) const {
  // The cast holds because the constructor always creates a capsule, which is a convex shape in
  // Bullet.
  const auto& shape = static_cast<const btConvexShape&>(*Access::Of(*collider_).shape);
  const detail::QueryFilter filter{kAllLayers, false, &Access::Of(*body_), nullptr};
  const std::optional<RaycastHit> hit = detail::SweepQuery(Access::Of(world_), shape, from, to, filter);
  // On a miss the output arguments keep their old values, so callers must check the result first.
  if (!hit) return false;
  distance = hit->distance;
  normal = hit->normal;
  if (point != nullptr) *point = hit->point;
  return true;
}

glm::vec3 CharacterMover::Slide(glm::vec3 from, glm::vec3 move, float stepTop, unsigned& flags) const {
  glm::vec3 pos = from;
  glm::vec3 remaining = move;
  // Each pass handles one contact; movement still left after the fourth is dropped.
  for (int i = 0; i < kSlideIterations; ++i) {
    const float len = glm::length(remaining);
    if (len < 1e-5f) break;
    float distance = 0.0f;
    glm::vec3 normal{0.0f};
    glm::vec3 point{0.0f};
    if (!SweepCapsule(pos, pos + remaining, distance, normal, &point)) {
      pos += remaining;
      break;
    }
    // Stops one skin width short: a hit at 0.5 with skin 0.02 allows 0.48. When already closer
    // than that, travel is 0, never backwards.
    const float travel = std::clamp(distance - desc_.skinWidth, 0.0f, len);
    pos += remaining / len * travel;
    remaining *= 1.0f - travel / len;
    glm::vec3 plane = normal;
    // The rounded foot meets a ledge's edge with a sloped normal: above the step
    // height that is still a wall.
    if (!Walkable(normal) || point.y > stepTop + 1e-3f) {
      // Walls push back horizontally only, so sliding along them never climbs.
      flags |= kMoverSides;
      plane = normal - kUp * glm::dot(normal, kUp);
      // A nearly vertical normal has no usable horizontal part, so it is kept as it is.
      plane = glm::length(plane) > 1e-4f ? glm::normalize(plane) : normal;
    }
    // Removes the part of the move along the normal: (1, 0, 0) against (-0.6, 0, 0.8) leaves
    // (0.64, 0, 0.48), which runs along the wall.
    remaining -= plane * glm::dot(remaining, plane);
  }
  return pos;
}

CharacterMover::Attempt CharacterMover::TryMove(glm::vec3 from, glm::vec3 displacement, bool stepUp) const {
  Attempt a;
  glm::vec3 pos = from;
  const float vertical = glm::dot(displacement, kUp);
  const glm::vec3 horizontal = displacement - kUp * vertical;
  float distance = 0.0f;
  glm::vec3 normal{0.0f};
  glm::vec3 point{0.0f};
  const float foot = from.y - 0.5f * desc_.height;
  // Measured from the foot before the lift: centre at 1, height 2 and step 0.3 put the limit at
  // 0.3.
  const float stepTop = foot + (stepUp ? desc_.stepOffset : 0.0f);

  // Lift by the step height so ledges below it are walked onto, then walk.
  float lifted = 0.0f;
  if (stepUp) {
    lifted = desc_.stepOffset;
    if (SweepCapsule(pos, pos + kUp * desc_.stepOffset, distance, normal)) {
      // Under a low ceiling the lift is shortened, and only the height really gained is taken back
      // later.
      lifted = std::max(0.0f, distance - desc_.skinWidth);
    }
    pos += kUp * lifted;
  }
  pos = Slide(pos, horizontal, stepTop, a.flags);

  if (vertical > 0.0f) {
    if (SweepCapsule(pos, pos + kUp * vertical, distance, normal)) {
      pos += kUp * std::max(0.0f, distance - desc_.skinWidth);
      a.flags |= kMoverAbove;
    } else {
      pos += kUp * vertical;
    }
  }

  // Back down: the lift, the requested fall, and a short probe for ground contact.
  const float down = lifted + std::max(0.0f, -vertical);
  // Reaches two skin widths further than the capsule may drop, since a resting capsule hovers one
  // skin above the ground. With down 0 and skin 0.02, ground 0.02 away is found without moving.
  const float probe = down + 2.0f * desc_.skinWidth;
  if (SweepCapsule(pos, pos - kUp * probe, distance, normal, &point)) {
    pos -= kUp * std::min(down, std::max(0.0f, distance - desc_.skinWidth));
    if (point.y > stepTop + 1e-3f) {
      // Landing too high after a lift rejects the attempt; without a lift it stays valid but not
      // grounded.
      a.valid = lifted <= 0.0f;  // a step-up left hanging above the step height
    } else {
      // The rounded foot on a ledge's edge reports a sloped normal: look straight
      // down from the axis as well.
      const detail::QueryFilter filter{kAllLayers, false, &Access::Of(*body_), nullptr};
      // The ray starts at the capsule's centre, so half the height only reaches the foot; three
      // skin widths go beyond it.
      const float reach = 0.5f * desc_.height + 3.0f * desc_.skinWidth;
      const auto below = detail::RayQuery(Access::Of(world_), pos, pos - kUp * reach, filter);
      // Either normal is enough, so standing on an edge counts as grounded when the surface under
      // the axis is walkable.
      if (Walkable(normal) || (below && Walkable(below->normal))) {
        a.grounded = true;
        a.flags |= kMoverBelow;
      }
    }
  } else {
    pos -= kUp * down;
  }
  a.position = pos;
  return a;
}

unsigned CharacterMover::Move(glm::vec3 displacement) {
  // A NaN or infinity would spread into the body's position; position and grounded state stay as
  // they were.
  if (!std::isfinite(displacement.x) || !std::isfinite(displacement.y) || !std::isfinite(displacement.z)) {
    log::Error("CharacterMover::Move: displacement is not finite; ignored");
    return kMoverNone;
  }
  const glm::vec3 from = Position();
  const glm::vec3 horizontal = displacement - kUp * glm::dot(displacement, kUp);
  // Stepping needs sideways motion; a purely vertical move skips the lift.
  const bool stepUp = desc_.stepOffset > 0.0f && glm::length(horizontal) > 1e-6f;
  Attempt a = TryMove(from, displacement, stepUp);
  // Starts again from the same place without the lift. This attempt cannot be rejected, because
  // lifted stays 0, so no third try is needed.
  if (!a.valid) a = TryMove(from, displacement, false);
  grounded_ = a.grounded;
  body_->MovePosition(a.position);
  return a.flags;
}

}  // namespace engine
