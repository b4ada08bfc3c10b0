/*
 * Puts a public handle over a ColliderState: getters read that state, and setters write it and
 * then bring Bullet into line where Bullet depends on the value. A standalone collider has a
 * Bullet object of its own, which is refreshed or moved alone. Otherwise the shape is a child of
 * its body's compound and the body is rebuilt. Once the world is gone the state has no world
 * pointer, and the setters just store their values.
 */
#include "engine/physics/collider.h"

#include <cmath>

#include <glm/geometric.hpp>

#include "engine/core/log.h"
#include "engine/physics/detail/world_state.h"

namespace engine {

using detail::ColliderState;
using detail::ToGlm;

Collider::Collider(std::unique_ptr<ColliderState> state) : state_(std::move(state)) {}

// The order matters: recorded pairs and queued events are dropped while the handle still exists,
// and the body's compound lets go of the shape before the state frees it.
Collider::~Collider() {
  ColliderState& c = *state_;
  if (c.world == nullptr) return;
  detail::ForgetCollider(*c.world, c);
  detail::DestroyStandaloneObject(c);
  if (c.body != nullptr) {
    detail::BodyState& b = *c.body;
    std::erase(b.colliders, &c);
    std::erase(b.publicColliders, this);
    // A child index of -1 means the shape is not in the compound (disabled or a trigger), so no
    // rebuild is needed.
    if (c.childIndex >= 0) detail::RebuildBody(b);  // before the shape goes
  }
  // Swap the last one into this place: many colliders leave at once on a scene change.
  auto& all = c.world->colliders;
  if (c.worldIndex < all.size() && all[c.worldIndex] == &c) {
    // Removing index 1 of 5 moves the collider at 4 into 1 and corrects its stored index. If this
    // is the last one, it overwrites itself and is popped.
    all[c.worldIndex] = all.back();
    all[c.worldIndex]->worldIndex = c.worldIndex;
    all.pop_back();
  } else {
    std::erase(all, &c);
  }
}

const std::string& Collider::Tag() const { return state_->tag; }
void Collider::SetTag(std::string tag) { state_->tag = std::move(tag); }
bool Collider::CompareTag(std::string_view tag) const { return state_->tag == tag; }

int Collider::Layer() const { return state_->layer; }

void Collider::SetLayer(int layer) {
  if (layer < 0 || layer >= kLayerCount) {
    log::Error("Collider::SetLayer: layer " + std::to_string(layer) + " is out of range 0..31 (tag \"" +
               state_->tag + "\"); kept " + std::to_string(state_->layer));
    return;
  }
  // Bullet's filter groups do not depend on the layer; casts read it from the state, so storing it
  // is enough.
  state_->layer = layer;
}

bool Collider::IsTrigger() const { return state_->trigger; }

void Collider::SetTrigger(bool trigger) {
  ColliderState& c = *state_;
  if (c.trigger == trigger) return;
  // The Bullet object carries the group, mask and flags of the old trigger setting, so it is
  // dropped here and made anew below if still wanted.
  detail::DestroyStandaloneObject(c);
  c.trigger = trigger;
  if (c.body != nullptr && c.world != nullptr) detail::RebuildBody(*c.body);
  detail::RefreshStandalone(c);
}

bool Collider::Enabled() const { return state_->enabled; }

void Collider::SetEnabled(bool enabled) {
  ColliderState& c = *state_;
  if (c.enabled == enabled) return;
  c.enabled = enabled;
  if (c.world == nullptr) return;
  if (c.Standalone()) {
    detail::RefreshStandalone(c);
  } else {
    detail::RebuildBody(*c.body);
  }
}

glm::vec3 Collider::LocalPosition() const { return state_->localPosition; }
glm::quat Collider::LocalRotation() const { return state_->localRotation; }

void Collider::SetLocalPose(glm::vec3 position, glm::quat rotation) {
  const bool finite = std::isfinite(position.x) && std::isfinite(position.y) && std::isfinite(position.z) &&
                      std::isfinite(rotation.w) && glm::dot(rotation, rotation) > 1e-12f;
  // A near-zero quaternion is refused too, since normalizing it would divide by almost nothing.
  if (!finite) {
    log::Error("Collider::SetLocalPose: pose is not finite (tag \"" + state_->tag + "\"); ignored");
    return;
  }
  ColliderState& c = *state_;
  c.localPosition = position;
  c.localRotation = glm::normalize(rotation);
  if (c.world == nullptr) return;
  if (c.Standalone()) {
    detail::SyncStandalone(c);
  } else {
    detail::RebuildBody(*c.body);
  }
}

glm::vec3 Collider::WorldPosition() const { return ToGlm(state_->WorldTransform().getOrigin()); }
glm::quat Collider::WorldRotation() const { return ToGlm(state_->WorldTransform().getRotation()); }

PhysicsBody* Collider::Body() const { return state_->body != nullptr ? state_->body->self : nullptr; }

const ColliderShape& Collider::Shape() const { return state_->shapeDesc; }

}  // namespace engine
