#pragma once
// Draws a mesh with the object's node as its placement. `materials` is the renderer's
// material list; the first entry is used for the whole mesh.
#include <vector>

#include "engine/core/component.h"
#include "engine/render/handles.h"
#include "engine/render/material.h"

namespace engine {

class MeshRenderer : public Component {
public:
  MeshHandle mesh;
  std::vector<Material> materials{Material{}};
  Material& material() { return materials.front(); }

  // While enabled the renderer is in its scene's registry, which the render walk reads.
  void OnEnable() override;
  void OnDisable() override;

private:
  friend class RenderScene;
  std::size_t registryIndex_ = 0;
};

}  // namespace engine
