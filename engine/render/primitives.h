#pragma once
// Generated meshes, centred on the origin (their bounds are symmetric about it), with
// outward normals, uvs and our winding (see mesh_data.h). Sizes in metres, must be > 0:
// a non-positive size gives an empty mesh and a logged warning. Segment counts are
// clamped to [3, 256], ring counts to [2, 256] (capsule: [1, 128] per cap).
#include "engine/render/mesh_data.h"

namespace engine {

// Box with flat faces; each face maps the whole texture.
MeshData MakeBox(glm::vec3 size = glm::vec3(1.0f));

// Wedge: the footprint of a width (x) by length (z) box whose top slopes from height 0
// at the front (z = -length/2) to the full height at the back (z = +length/2), so a
// vehicle driving along +z climbs it. Faces: bottom, back, slope and two side triangles.
MeshData MakeRamp(float width = 1.0f, float length = 2.0f, float height = 1.0f);

// Cylinder along y with flat caps; smooth sides, u around, v top to bottom.
MeshData MakeCylinder(float radius = 0.5f, float height = 2.0f, int segments = 24);

// UV sphere; u around (longitude), v from the top pole to the bottom one.
MeshData MakeSphere(float radius = 0.5f, int segments = 24, int rings = 16);

// Capsule along y; height is the full height including both half-sphere caps and is
// raised to 2 * radius when smaller. capRings: rings in each cap.
MeshData MakeCapsule(float radius = 0.5f, float height = 2.0f, int segments = 24, int capRings = 8);

// Plane in x-z facing +y, width along x, length along z. The texture repeats uvTiling
// times across it; subdivisions splits each side into that many quads (for fog and
// point lights evaluated per vertex-scale detail).
MeshData MakePlane(float width = 10.0f, float length = 10.0f, glm::vec2 uvTiling = glm::vec2(1.0f),
                   int subdivisions = 1);

}  // namespace engine
