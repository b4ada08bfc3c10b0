/*
 * Derives mass properties from collider shapes, as if they shared one density. Each shape is first
 * measured alone, giving a volume and an inertia per kilogram about its own centre. Volumes then
 * weight the centres into a common centroid, and a second pass turns and shifts each inertia to
 * that point. The results are per kilogram, so they do not depend on the body's mass.
 */
#include "engine/physics/detail/mass_properties.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>
#include <glm/mat3x3.hpp>

namespace engine::detail {
namespace {

struct LocalMass {
  float volume = 0.0f;
  glm::vec3 centre{0.0f};   // in the shape's frame
  glm::vec3 inertia{0.0f};  // per kg, about centre, shape axes
};

// Takes half extents, which turns the usual divisor of 12 for full sizes into 3. A cube of side 1
// has h = 0.5, giving (0.25 + 0.25) / 3 = 1/6 per axis.
glm::vec3 BoxInertia(glm::vec3 h) {
  return glm::vec3(h.y * h.y + h.z * h.z, h.x * h.x + h.z * h.z, h.x * h.x + h.y * h.y) / 3.0f;
}

LocalMass Measure(const ColliderShape& shape) {
  LocalMass m;
  if (const auto* box = std::get_if<ColliderBox>(&shape)) {
    const glm::vec3 h = box->halfExtents;
    m.volume = 8.0f * h.x * h.y * h.z;
    m.inertia = BoxInertia(h);
  } else if (const auto* sphere = std::get_if<ColliderSphere>(&shape)) {
    const float r = sphere->radius;
    m.volume = 4.0f / 3.0f * glm::pi<float>() * r * r * r;
    m.inertia = glm::vec3(0.4f * r * r);
  } else if (const auto* capsule = std::get_if<ColliderCapsule>(&shape)) {
    // Cylinder plus two hemispheres, mass split by volume.
    const float r = capsule->radius;
    // Length of the cylinder between the caps. At a height of 2r or less it is 0, and the formulas
    // below reduce to a sphere.
    const float l = std::max(0.0f, capsule->height - 2.0f * r);
    const float vc = glm::pi<float>() * r * r * l;
    const float vs = 4.0f / 3.0f * glm::pi<float>() * r * r * r;
    const float v = vc + vs;
    const float wc = vc / v;
    const float ws = vs / v;
    const float axial = wc * 0.5f * r * r + ws * 0.4f * r * r;
    // A hemisphere's centre of mass lies 3r/8 beyond its flat face, so it is l/2 + 3r/8 from the
    // capsule's middle. Expanding the parallel-axis shift cancels the squared 3r/8 and leaves
    // these terms.
    const float across = wc * (r * r / 4.0f + l * l / 12.0f) +
                         ws * (0.4f * r * r + l * l / 4.0f + 3.0f * l * r / 8.0f);
    m.volume = v;
    m.inertia = glm::vec3(across);
    // The enum's values 0, 1 and 2 double as the component index.
    m.inertia[static_cast<int>(capsule->axis)] = axial;
  } else if (const auto* hull = std::get_if<ColliderConvexHull>(&shape)) {
    // Approximated by its bounding box.
    glm::vec3 lo(std::numeric_limits<float>::max());
    glm::vec3 hi(-std::numeric_limits<float>::max());
    for (const glm::vec3& p : hull->points) {
      lo = glm::min(lo, p);
      hi = glm::max(hi, p);
    }
    if (!hull->points.empty()) {
      const glm::vec3 h = 0.5f * (hi - lo);
      m.volume = 8.0f * h.x * h.y * h.z;
      m.centre = 0.5f * (hi + lo);
      m.inertia = BoxInertia(h);
    }
  }
  // Meshes have no volume: they do not count towards mass.
  return m;
}

}  // namespace

float ShapeVolume(const ColliderShape& shape) { return Measure(shape).volume; }

MassProperties ComputeMassProperties(const std::vector<ShapeInstance>& shapes) {
  MassProperties out;
  float total = 0.0f;
  glm::vec3 weighted(0.0f);
  std::vector<LocalMass> measured;
  measured.reserve(shapes.size());
  for (const ShapeInstance& s : shapes) {
    measured.push_back(Measure(*s.shape));
    const LocalMass& m = measured.back();
    total += m.volume;
    weighted += m.volume * (s.position + s.rotation * m.centre);
  }
  // Written as a negation so that a NaN total is refused along with zero, before the division.
  if (!(total > 0.0f)) return out;
  out.valid = true;
  out.centroid = weighted / total;
  glm::mat3 tensor(0.0f);
  for (std::size_t i = 0; i < shapes.size(); ++i) {
    const LocalMass& m = measured[i];
    if (m.volume <= 0.0f) continue;
    const float share = m.volume / total;
    const glm::mat3 r = glm::mat3_cast(shapes[i].rotation);
    glm::mat3 local(0.0f);
    local[0][0] = m.inertia.x;
    local[1][1] = m.inertia.y;
    local[2][2] = m.inertia.z;
    const glm::mat3 rotated = r * local * glm::transpose(r);
    // Offset from the common centroid. Two equal shapes at x = -1 and x = 1 each have |d|² = 1,
    // which adds 1 to the y and z moments and nothing to x.
    const glm::vec3 d = shapes[i].position + shapes[i].rotation * m.centre - out.centroid;
    // Parallel axis: |d|²·E − d·dᵀ.
    const glm::mat3 shift = glm::mat3(glm::dot(d, d)) - glm::outerProduct(d, d);
    tensor += share * (rotated + shift);
  }
  // Keeps the diagonal and drops the products of inertia, so the body's own axes stand in for the
  // principal ones.
  out.unitInertia = glm::vec3(tensor[0][0], tensor[1][1], tensor[2][2]);
  return out;
}

}  // namespace engine::detail
