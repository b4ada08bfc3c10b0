#include "engine/anim/two_bone_ik.h"

#include <algorithm>
#include <cmath>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/node.h"

namespace engine {

namespace {
constexpr float kEps = 1e-5f;

glm::vec3 SafeNormalize(glm::vec3 v, glm::vec3 fallback) {
  float l = glm::length(v);
  return l < kEps ? fallback : v / l;
}

// Any unit vector perpendicular to the unit vector v.
glm::vec3 Perpendicular(glm::vec3 v) {
  glm::vec3 p = std::abs(v.x) < 0.9f ? glm::vec3(1, 0, 0) : glm::vec3(0, 1, 0);
  return glm::normalize(glm::cross(v, p));
}

// The shortest rotation turning direction `from` into direction `to`.
glm::quat FromTo(glm::vec3 from, glm::vec3 to) {
  from = SafeNormalize(from, glm::vec3(0, 0, 1));
  to = SafeNormalize(to, from);
  float d = glm::dot(from, to);
  if (d > 1.0f - 1e-6f) return glm::quat(1, 0, 0, 0);
  if (d < -1.0f + 1e-6f) return glm::angleAxis(glm::pi<float>(), Perpendicular(from));
  glm::vec3 axis = glm::normalize(glm::cross(from, to));
  return glm::angleAxis(std::acos(std::clamp(d, -1.0f, 1.0f)), axis);
}

// Component of v perpendicular to the unit vector dir.
glm::vec3 Reject(glm::vec3 v, glm::vec3 dir) { return v - dir * glm::dot(v, dir); }
}  // namespace

void SolveTwoBoneIK(Node& upper, Node& lower, Node& end, const glm::vec3& target, const glm::vec3& hint,
                    float weight) {
  weight = std::clamp(weight, 0.0f, 1.0f);
  if (weight <= 0.0f) return;
  const glm::quat upper0 = upper.localRotation(), lower0 = lower.localRotation();
  glm::vec3 a = upper.position(), b = lower.position(), c = end.position();
  float lab = glm::length(b - a), lcb = glm::length(c - b);
  if (lab < kEps || lcb < kEps) return;

  // Direction to the target (a target on the root keeps the limb's current direction)
  // and the reach, clamped so the triangle always exists.
  glm::vec3 dir = SafeNormalize(target - a, SafeNormalize(c - a, glm::vec3(0, -1, 0)));
  float reach = std::clamp(glm::length(target - a), std::max(std::abs(lab - lcb), kEps), lab + lcb);

  // The side the middle joint bends to: toward the hint, else as it bends now.
  glm::vec3 bend = Reject(hint - a, dir);
  if (glm::length(bend) < kEps) bend = Reject(b - a, dir);
  bend = glm::length(bend) < kEps ? Perpendicular(dir) : glm::normalize(bend);

  // Law of cosines: angle at the root between the limb's upper part and the target line.
  float cosA = std::clamp((lab * lab + reach * reach - lcb * lcb) / (2.0f * lab * reach), -1.0f, 1.0f);
  float sinA = std::sqrt(std::max(0.0f, 1.0f - cosA * cosA));
  glm::vec3 mid = a + lab * (cosA * dir + sinA * bend);
  glm::vec3 tip = a + reach * dir;

  upper.SetRotation(glm::normalize(FromTo(b - a, mid - a) * upper.rotation()));
  glm::vec3 b1 = lower.position(), c1 = end.position();
  lower.SetRotation(glm::normalize(FromTo(c1 - b1, tip - b1) * lower.rotation()));

  if (weight < 1.0f) {
    upper.SetLocalRotation(glm::normalize(glm::slerp(upper0, upper.localRotation(), weight)));
    lower.SetLocalRotation(glm::normalize(glm::slerp(lower0, lower.localRotation(), weight)));
  }
}

}  // namespace engine
