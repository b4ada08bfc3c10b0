/*
 * Sorts the items of a render list into draw order. An item needs known bounds and a usable
 * matrix, then must pass the frustum test; its index goes to the opaque or the transparent list,
 * and both are sorted by depth. The two counters take the rest, so lists and counters add up to
 * the item count.
 */
#include "engine/render/draw_order.h"

#include <algorithm>
#include <cmath>

namespace engine {

DrawOrder BuildDrawOrder(const RenderList& list, float viewAspect,
                         const std::function<std::optional<Bounds>(MeshHandle)>& meshBounds) {
  DrawOrder order;
  const Frustum frustum = Frustum::FromMatrix(list.camera.ViewProjection(viewAspect));
  const glm::vec3 eye = list.camera.position;
  const glm::vec3 forward = list.camera.Forward();
  std::vector<float> depth(list.items.size(), 0.0f);
  for (std::uint32_t i = 0; i < list.items.size(); ++i) {
    const RenderItem& item = list.items[i];
    const std::optional<Bounds> local = meshBounds(item.mesh);
    const float det = glm::determinant(glm::mat3(item.model));
    // A scale of 0 on one axis makes the determinant 0, and the item is skipped like one whose
    // determinant is NaN or infinite.
    if (!local || !std::isfinite(det) || std::abs(det) < 1e-12f) {
      ++order.skipped;
      continue;
    }
    const Bounds world = local->Transformed(item.model);
    const glm::vec3 center = world.Center();
    if (!frustum.IntersectsSphere(center, glm::length(world.Extents()))) {
      ++order.culled;
      continue;
    }
    // Depth of the box centre along the view axis, not its distance from the eye. The array is
    // indexed by item, so dropped items keep an unused 0.
    depth[i] = glm::dot(center - eye, forward);
    (item.material.alphaBlend ? order.transparent : order.opaque).push_back(i);
  }
  // Stable, so items at equal depth keep their submission order.
  std::stable_sort(order.opaque.begin(), order.opaque.end(),
                   [&](std::uint32_t a, std::uint32_t b) { return depth[a] < depth[b]; });
  std::stable_sort(order.transparent.begin(), order.transparent.end(),
                   [&](std::uint32_t a, std::uint32_t b) { return depth[a] > depth[b]; });
  return order;
}

}  // namespace engine
