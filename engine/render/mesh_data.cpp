/*
 * Checks, measures and repairs triangle meshes held as parallel arrays. MeshFromArrays ties the
 * steps together: it takes over the caller's arrays, brings the winding to the engine's order,
 * normalises or computes normals, and hands out a mesh only if ValidateMesh finds no problem. The
 * other functions also work alone on a mesh that is already built.
 */
#include "engine/render/mesh_data.h"

#include <cmath>
#include <utility>

namespace engine {

Bounds MeshData::ComputeBounds() const {
  if (positions.empty()) return Bounds{};
  // Starts from a real vertex, since a zero box would pull the origin into the bounds of a mesh
  // lying away from it.
  Bounds b{positions.front(), positions.front()};
  for (const glm::vec3& p : positions) b.Encapsulate(p);
  return b;
}

// Reports the first problem found. The size checks must come before the loops, as the last one
// indexes normals by vertex number.
std::string ValidateMesh(const MeshData& mesh) {
  const std::size_t n = mesh.positions.size();
  if (n == 0) return "mesh has no vertices";
  if (mesh.indices.empty()) return "mesh has no triangles";
  if (mesh.normals.size() != n)
    return "mesh has " + std::to_string(mesh.normals.size()) + " normals for " + std::to_string(n) +
           " vertices";
  if (!mesh.uvs.empty() && mesh.uvs.size() != n)
    return "mesh has " + std::to_string(mesh.uvs.size()) + " uvs for " + std::to_string(n) + " vertices";
  if (!mesh.colors.empty() && mesh.colors.size() != n)
    return "mesh has " + std::to_string(mesh.colors.size()) + " colours for " + std::to_string(n) +
           " vertices";
  if (mesh.indices.size() % 3 != 0)
    return "mesh index count " + std::to_string(mesh.indices.size()) + " is not a multiple of 3";
  for (std::size_t i = 0; i < mesh.indices.size(); ++i) {
    if (mesh.indices[i] >= n)
      return "index " + std::to_string(i) + " is " + std::to_string(mesh.indices[i]) +
             ", past the last vertex (" + std::to_string(n) + " vertices)";
  }
  for (std::size_t i = 0; i < n; ++i) {
    const glm::vec3& p = mesh.positions[i];
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
      return "vertex " + std::to_string(i) + " has a non-finite position";
    const glm::vec3& q = mesh.normals[i];
    if (!std::isfinite(q.x) || !std::isfinite(q.y) || !std::isfinite(q.z))
      return "vertex " + std::to_string(i) + " has a non-finite normal";
  }
  return {};
}

void RecalculateNormals(MeshData& mesh) {
  mesh.normals.assign(mesh.positions.size(), glm::vec3(0.0f));
  const std::size_t n = mesh.positions.size();
  for (std::size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
    const std::uint32_t ia = mesh.indices[t], ib = mesh.indices[t + 1], ic = mesh.indices[t + 2];
    // Usable on unvalidated meshes: a triangle with a bad index is skipped, and a leftover index
    // or two at the end is ignored.
    if (ia >= n || ib >= n || ic >= n) continue;
    const glm::vec3& a = mesh.positions[ia];
    // Unnormalised: its length is twice the triangle's area, which weights the sum.
    const glm::vec3 face = glm::cross(mesh.positions[ic] - a, mesh.positions[ib] - a);
    // For a = (0,0,0), b = (1,0,0), c = (0,1,0) the face vector is (0,0,-1), towards a viewer
    // looking along +z, who sees a, b, c counter-clockwise.
    mesh.normals[ia] += face;
    mesh.normals[ib] += face;
    mesh.normals[ic] += face;
  }
  for (glm::vec3& v : mesh.normals) {
    const float len = glm::length(v);
    // Vertices without a triangle, or with only degenerate ones, get an up vector instead of a
    // division by zero.
    v = len > 1e-12f ? v / len : glm::vec3(0.0f, 1.0f, 0.0f);
  }
}

// Turns (0, 1, 2) into (0, 2, 1). Stored normals are left alone, and a second call restores the
// order.
void FlipWinding(MeshData& mesh) {
  for (std::size_t t = 0; t + 2 < mesh.indices.size(); t += 3)
    std::swap(mesh.indices[t + 1], mesh.indices[t + 2]);
}

std::optional<MeshData> MeshFromArrays(MeshArrays arrays, std::string* error) {
  MeshData mesh;
  mesh.positions = std::move(arrays.positions);
  mesh.indices = std::move(arrays.indices);
  mesh.uvs = std::move(arrays.uvs);
  mesh.colors = std::move(arrays.colors);
  // Must precede computing normals, which takes their direction from the winding. Normals supplied
  // by the caller are not reversed.
  if (arrays.winding == Winding::Clockwise) FlipWinding(mesh);
  const bool computeNormals = arrays.normals.empty();
  if (!computeNormals) {
    mesh.normals = std::move(arrays.normals);
    for (glm::vec3& v : mesh.normals) {
      const float len = glm::length(v);
      // A zero normal stays as it is; non-finite ones are left for ValidateMesh to reject.
      if (len > 1e-12f) v /= len;
    }
  } else {
    // Sizes and indices first, so computing normals never reads past the arrays.
    mesh.normals.assign(mesh.positions.size(), glm::vec3(0.0f, 1.0f, 0.0f));
  }
  std::string problem = ValidateMesh(mesh);
  // The up vectors set above only let validation pass; the real normals replace them here.
  if (problem.empty() && computeNormals) RecalculateNormals(mesh);
  if (!problem.empty()) {
    if (error != nullptr) *error = "mesh from arrays: " + problem;
    return std::nullopt;
  }
  return mesh;
}

}  // namespace engine
