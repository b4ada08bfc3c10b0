#pragma once
// Geometry of course pieces shared by the level builder and the level checks: the
// curved section's mesh and every piece's bounds in the level.
#include <glm/vec3.hpp>

#include "engine/render/mesh_data.h"
#include "game/content/content_data.h"

namespace game::content {

// The curved, banked and rising section in the piece's own frame: it starts at the
// origin heading +z with its road surface at y = 0 and its full width across x.
engine::MeshData CurveMesh(const PieceData& curve);

// Where a curve ends, in its own frame, and the heading change there (degrees).
glm::vec3 CurveEnd(const PieceData& curve);

struct Box3 {
  glm::vec3 lo{1e30f}, hi{-1e30f};
  void Add(glm::vec3 p);
  bool Empty() const { return lo.x > hi.x; }
};

// World-space bounds of a course piece.
Box3 PieceBounds(const PieceData& piece);

}  // namespace game::content
