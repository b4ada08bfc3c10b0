#pragma once
// Blinks its object's renderer when the object starts: off 0.1 s, on 0.1 s, twelve
// times from a counter of 0 (2.4 seconds), then stays visible. With meshRend set the
// figure's skin blinks, otherwise the plain mesh renderer.
#include "engine/core/component.h"
#include "engine/core/weak_ref.h"

namespace engine {
class MeshRenderer;
class SkinnedMeshRenderer;
}  // namespace engine

namespace game {

class BlinkMeshes : public engine::Component {
public:
  engine::WeakRef<engine::SkinnedMeshRenderer> skinMesh;  // taken from the object when created
  engine::WeakRef<engine::MeshRenderer> mesh;             // the plain one, taken when created
  bool meshRend = false;
  int id = 0;  // blinks so far; never reset

  void OnCreate() override;
  void OnStart() override;

private:
  engine::Routine Blink(engine::WeakRef<engine::MeshRenderer> renderer);
};

}  // namespace game
