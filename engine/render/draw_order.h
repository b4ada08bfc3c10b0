#pragma once
// Which items of a RenderList are drawn and in what order: culled against the camera's
// frustum, opaque ones front to back (early depth rejection), then alpha-blended
// ones back to front. Shared by the GL and the null device.
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "engine/render/bounds.h"
#include "engine/render/render_list.h"

namespace engine {

struct DrawOrder {
  std::vector<std::uint32_t> opaque;       // indices into RenderList::items
  std::vector<std::uint32_t> transparent;  // indices into RenderList::items
  int culled = 0;                          // outside the view
  int skipped = 0;                         // unknown mesh handle or a degenerate matrix
};

// meshBounds gives the local bounds of a mesh handle, nullopt for an unknown handle.
DrawOrder BuildDrawOrder(const RenderList& list, float viewAspect,
                         const std::function<std::optional<Bounds>(MeshHandle)>& meshBounds);

}  // namespace engine
