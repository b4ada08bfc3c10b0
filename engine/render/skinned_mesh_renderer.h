#pragma once
// The renderer of a figure's skin. It draws like a mesh renderer (its mesh follows the
// object's node; there is no vertex skinning yet) and is a separate type so that a
// figure's skin and a plain mesh on the same object can be told apart.
#include "engine/render/mesh_renderer.h"

namespace engine {

class SkinnedMeshRenderer : public MeshRenderer {};

}  // namespace engine
