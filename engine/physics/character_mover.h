#pragma once
// A walking capsule for figures in cutscenes: kinematic, moved by sweeps. Move()
// slides along walls, steps up ledges up to stepOffset, follows the ground down the
// same height, and reports whether it stands on walkable ground. It has no gravity of
// its own: the caller adds the fall to the displacement. Its capsule is a kinematic
// collider in the world (rays hit it, triggers see it, bodies are pushed).
#include <memory>
#include <string>

#include <glm/vec3.hpp>

namespace engine {

class Collider;
class PhysicsWorld;
class PhysicsBody;

struct CharacterMoverDesc {
  glm::vec3 position{0.0f};  // capsule centre
  float radius = 0.5f;
  float height = 2.0f;        // end to end, at least 2 * radius
  float stepOffset = 0.3f;    // m
  float slopeLimit = 45.0f;   // degrees; steeper ground counts as wall
  float skinWidth = 0.02f;    // gap kept to surfaces, m
  std::string tag = "Untagged";
  int layer = 0;
};

// Bits of Move()'s result.
enum MoverCollision : unsigned {
  kMoverNone = 0,
  kMoverSides = 1,
  kMoverAbove = 2,
  kMoverBelow = 4,
};

class CharacterMover {
 public:
  CharacterMover(PhysicsWorld& world, const CharacterMoverDesc& desc);
  ~CharacterMover();
  CharacterMover(const CharacterMover&) = delete;
  CharacterMover& operator=(const CharacterMover&) = delete;

  // Moves by `displacement` (world, metres); returns MoverCollision bits.
  unsigned Move(glm::vec3 displacement);
  bool IsGrounded() const { return grounded_; }

  glm::vec3 Position() const;
  void SetPosition(glm::vec3 position);  // teleport, no sweep

  PhysicsBody& Body() { return *body_; }
  Collider& GetCollider() { return *collider_; }

 private:
  struct Attempt {
    glm::vec3 position{0.0f};
    unsigned flags = 0;
    bool grounded = false;
    bool valid = true;  // false: a step-up that did not land on walkable ground
  };
  Attempt TryMove(glm::vec3 from, glm::vec3 displacement, bool stepUp) const;
  // stepTop: contacts above this height are walls whatever their normal.
  glm::vec3 Slide(glm::vec3 from, glm::vec3 move, float stepTop, unsigned& flags) const;
  bool SweepCapsule(glm::vec3 from, glm::vec3 to, float& distance, glm::vec3& normal,
                    glm::vec3* point = nullptr) const;
  bool Walkable(glm::vec3 normal) const;

  PhysicsWorld& world_;
  CharacterMoverDesc desc_;
  std::unique_ptr<PhysicsBody> body_;
  std::unique_ptr<Collider> collider_;
  bool grounded_ = false;
};

}  // namespace engine
