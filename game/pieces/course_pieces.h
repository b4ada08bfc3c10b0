#pragma once
// Builders for the pieces a course is made of: each makes an object with a drawn mesh
// and, when asked, the matching collider. Shared by the scenes, the tests and the
// benchmarks so the three never drift apart.
#include <string>
#include <utility>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/render/material.h"

namespace engine {
class Object;
class World;
}  // namespace engine

namespace game {

struct PieceLook {
  PieceLook(glm::vec4 c = {0.8f, 0.8f, 0.8f, 1.0f}, std::string tex = "", glm::vec2 tile = glm::vec2(1.0f),
            bool flat = false)
      : color(c), texture(std::move(tex)), tiling(tile), unlit(flat) {}
  glm::vec4 color;
  std::string texture;  // "" none; "checker", "stripes", "asphalt"
  glm::vec2 tiling;
  bool unlit;
};

enum class PieceCollider { None, Solid, Trigger };

// A box of `size` centred on `position`.
engine::Object& AddBox(engine::World& world, engine::Object* parent, const std::string& name, glm::vec3 position,
                       glm::vec3 size, const PieceLook& look, PieceCollider collider = PieceCollider::Solid,
                       glm::quat rotation = glm::quat(1, 0, 0, 0));
// A ramp rising from its front (-z) to full height at its back (+z), its base on `position`.
engine::Object& AddRamp(engine::World& world, engine::Object* parent, const std::string& name, glm::vec3 position,
                        float width, float length, float height, const PieceLook& look,
                        glm::quat rotation = glm::quat(1, 0, 0, 0));
// A cylinder with its axis along the object's y; rotate it to lie across the track.
engine::Object& AddCylinder(engine::World& world, engine::Object* parent, const std::string& name,
                            glm::vec3 position, float radius, float height, const PieceLook& look,
                            PieceCollider collider = PieceCollider::Solid, glm::quat rotation = glm::quat(1, 0, 0, 0));
engine::Object& AddSphere(engine::World& world, engine::Object* parent, const std::string& name, glm::vec3 position,
                          float radius, const PieceLook& look, PieceCollider collider = PieceCollider::None);
engine::Object& AddCapsule(engine::World& world, engine::Object* parent, const std::string& name,
                           glm::vec3 position, float radius, float height, const PieceLook& look);

// The material for a look (uploads its texture once per world).
engine::Material MaterialFor(engine::World& world, const PieceLook& look);

// A clear day for a course without its own light: the default sky, linear haze from
// fogStart to fogEnd metres, and a warm sun from high behind the left shoulder.
void AddDaylight(engine::World& world, float fogStart, float fogEnd);

}  // namespace game
