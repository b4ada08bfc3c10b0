#pragma once
// Tyre marks: one ribbon mesh per scene. `Skidmarks` keeps a ring of mark sections and
// rebuilds the mesh at the end of a frame in which sections were added; a
// `WheelSkidmarks` on each physics wheel adds sections while its tyre slides sideways.
// Vertices are world positions, so the Skidmarks object sits at the origin.
#include <string>
#include <vector>

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/core/component.h"
#include "engine/core/inspectable.h"
#include "engine/core/weak_ref.h"
#include "engine/render/handles.h"
#include "engine/render/mesh_data.h"

namespace engine {
class Object;
class WheelCollider;
}  // namespace engine

namespace game {

struct markSection {
  glm::vec3 pos{0.0f};
  glm::vec3 normal{0.0f};
  glm::vec4 tangent{0.0f};
  glm::vec3 posl{0.0f}, posr{0.0f};  // left and right edge points
  float intensity = 0.0f;            // 0..1: the mark's darkness
  int lastIndex = -1;                // the section this one continues; -1 starts a mark
};

// The ribbon as the renderer and the tests see it: MeshData plus one tangent a vertex.
struct SkidMesh {
  engine::MeshData mesh;
  std::vector<glm::vec4> tangents;
};

class Skidmarks : public engine::Component, public engine::Inspectable {
public:
  int maxMarks = 1024;
  float markWidth = 0.275f;
  float groundOffset = 0.02f;
  int numMarks = 0;  // sections added so far (never wraps)
  std::vector<markSection> skidmarks;
  bool updated = false;
  bool skidmake = false;

  // Adds a section continuing `lastIndex` (-1: a new mark) and returns its index, or
  // -1 (nothing added) for a negative intensity.
  int AddSkidMark(glm::vec3 pos, glm::vec3 normal, float intensity, int lastIndex);
  // The ribbon of every drawn section, as the end of the frame builds it.
  SkidMesh BuildMesh() const;
  const SkidMesh& mesh() const { return mesh_; }

  // The first Skidmarks in the world (active or not), or nullptr.
  static Skidmarks* Find(engine::World& world);

  void OnCreate() override;
  void OnLateFrame() override;
  void OnDestroy() override;

  std::string InspectName() const override { return "Skidmarks"; }
  void Inspect(nlohmann::json& out) const override;

private:
  void AttachEmitters();
  void Upload();
  SkidMesh mesh_;
  engine::MeshHandle handle_;
};

class WheelSkidmarks : public engine::Component {
public:
  engine::WeakRef<engine::Object> skidCaller;  // the vehicle
  float startSlipValue = 0.4f;
  engine::WeakRef<Skidmarks> skidmarks;
  int lastSkidmark = -1;
  engine::WeakRef<engine::WheelCollider> wheel_col;

  void OnCreate() override;
  void OnPhysicsStep() override;
  // A wheel that leaves the ground ends its mark: the next contact starts a new one
  // rather than drawing a stripe across the jump.
  void OnDisable() override { lastSkidmark = -1; }
};

}  // namespace game
