#pragma once
// A collider: one shape with a tag, a layer and enabled/trigger flags, either static
// (no body; its pose is its world pose) or attached to a rigid body at a local pose.
// Created by PhysicsWorld::CreateCollider; destroying the handle removes it.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "engine/physics/collider_shape.h"

namespace engine {

namespace detail {
struct ColliderState;
struct Access;
}  // namespace detail

class PhysicsBody;

constexpr int kLayerCount = 32;
constexpr std::uint32_t kAllLayers = 0xFFFFFFFFu;

struct ColliderDesc {
  ColliderShape shape = ColliderBox{};
  glm::vec3 localPosition{0.0f};                 // in the body's frame (world for static)
  glm::quat localRotation{1.0f, 0.0f, 0.0f, 0.0f};
  std::string tag = "Untagged";                  // compared exactly, case-sensitive
  int layer = 0;                                 // 0..31
  bool isTrigger = false;                        // reports overlaps, never pushes
  bool enabled = true;
};

class Collider {
 public:
  ~Collider();
  Collider(const Collider&) = delete;
  Collider& operator=(const Collider&) = delete;

  // Opaque owner pointer for the integrator (the game object's collider component).
  void* userData = nullptr;

  const std::string& Tag() const;
  void SetTag(std::string tag);
  bool CompareTag(std::string_view tag) const;  // exact, case-sensitive

  int Layer() const;
  // 0..31; anything else is refused with a logged error and the layer is kept.
  void SetLayer(int layer);

  bool IsTrigger() const;
  void SetTrigger(bool trigger);

  // A disabled collider takes no part in contacts, triggers or queries. Disabling a
  // collider that overlaps a trigger (or a trigger that holds others) yields the exit
  // events after the next step.
  bool Enabled() const;
  void SetEnabled(bool enabled);

  glm::vec3 LocalPosition() const;
  glm::quat LocalRotation() const;
  void SetLocalPose(glm::vec3 position, glm::quat rotation);

  glm::vec3 WorldPosition() const;
  glm::quat WorldRotation() const;

  // The body it belongs to; nullptr for a static collider (or once its body is gone,
  // after which it stays where it was as a static collider).
  PhysicsBody* Body() const;
  const ColliderShape& Shape() const;

 private:
  friend struct detail::Access;
  explicit Collider(std::unique_ptr<detail::ColliderState> state);
  std::unique_ptr<detail::ColliderState> state_;
};

}  // namespace engine
