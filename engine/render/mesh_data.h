#pragma once
// CPU-side triangle mesh: what a render device uploads and what tests inspect.
//
// Winding: triangles are counter-clockwise when seen from outside in our left-handed
// world (x right, y up, z forward). In glm terms the outward face normal of triangle
// (a, b, c) is normalize(cross(c - a, b - a)).
// Texture coordinates: (0, 0) is the top-left of the image, v grows downwards.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/render/bounds.h"

namespace engine {

struct MeshData {
  std::vector<glm::vec3> positions;
  std::vector<glm::vec3> normals;       // one per position, unit length
  std::vector<glm::vec2> uvs;           // empty, or one per position
  std::vector<glm::vec4> colors;        // empty, or one per position (sRGB, multiplies the material)
  std::vector<std::uint32_t> indices;   // three per triangle

  std::size_t VertexCount() const { return positions.size(); }
  std::size_t TriangleCount() const { return indices.size() / 3; }
  bool Empty() const { return positions.empty() || indices.empty(); }
  // Tight box around the positions; a zero box for an empty mesh.
  Bounds ComputeBounds() const;
};

// Empty text when the mesh can be drawn, otherwise what is wrong with it
// (array sizes, an index past the last vertex, a non-finite position).
std::string ValidateMesh(const MeshData& mesh);

// Smooth normals: each vertex gets the area-weighted sum of its triangles' normals.
void RecalculateNormals(MeshData& mesh);

// Reverses every triangle (turns a mesh inside out when the normals are flipped too).
void FlipWinding(MeshData& mesh);

enum class Winding { CounterClockwise, Clockwise };

// Vertex arrays handed in by the caller.
struct MeshArrays {
  std::vector<glm::vec3> positions;
  std::vector<std::uint32_t> indices;
  std::vector<glm::vec3> normals;       // empty: computed (smooth) from the triangles
  std::vector<glm::vec2> uvs;           // optional
  std::vector<glm::vec4> colors;        // optional
  Winding winding = Winding::CounterClockwise;  // Clockwise arrays are reversed to ours
};

// A mesh from caller arrays. On bad input returns nullopt and, when error is given,
// says what is wrong ("index 7 is 12, past the last vertex (8 vertices)").
std::optional<MeshData> MeshFromArrays(MeshArrays arrays, std::string* error = nullptr);

}  // namespace engine
