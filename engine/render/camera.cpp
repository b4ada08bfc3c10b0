/*
 * Turns a camera's pose and lens into matrices, and uses their product to go between world points
 * and pixels. WorldToScreen and ScreenPointToRay take the same AspectFor value and flip y the same
 * way, so they undo each other and must change together. Frustum takes its planes from such a
 * product for culling.
 */
#include "engine/render/camera.h"

#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

namespace engine {

float Camera::AspectFor(glm::vec2 viewportSize) const {
  if (aspect > 0.0f) return aspect;
  if (viewportSize.x > 0.0f && viewportSize.y > 0.0f) return viewportSize.x / viewportSize.y;
  return 1.0f;
}

glm::mat4 Camera::ViewMatrix() const {
  // Inverse of translate(position) * rotate(rotation); our world is left-handed like
  // the view space of a left-handed projection, so no axis flips are needed.
  const glm::mat4 inverseRotation = glm::mat4_cast(glm::conjugate(glm::normalize(rotation)));
  return glm::translate(inverseRotation, -position);
}

glm::mat4 Camera::ProjectionMatrix(float viewAspect) const {
  return glm::perspectiveLH_NO(glm::radians(fieldOfView), viewAspect > 0.0f ? viewAspect : 1.0f, nearPlane,
                               farPlane);
}

glm::quat LookRotation(const glm::vec3& direction, const glm::vec3& up) {
  const float len = glm::length(direction);
  // A direction too short to normalise gives the identity rotation instead of NaN.
  if (len < 1e-9f) return glm::quat(1, 0, 0, 0);
  const glm::vec3 f = direction / len;
  glm::vec3 r = glm::cross(up, f);
  // An up parallel to the direction gives no right vector, so a world axis well away from f takes
  // its place: looking straight up, f.y is 1 and x is used.
  if (glm::dot(r, r) < 1e-12f) r = glm::cross(std::abs(f.y) < 0.9f ? glm::vec3(0, 1, 0) : glm::vec3(1, 0, 0), f);
  r = glm::normalize(r);
  const glm::vec3 u = glm::cross(f, r);
  return glm::normalize(glm::quat_cast(glm::mat3(r, u, f)));
}

std::optional<glm::vec3> WorldToScreen(const Camera& camera, const glm::vec3& world, glm::vec2 viewportSize) {
  const glm::vec4 clip = camera.ViewProjection(camera.AspectFor(viewportSize)) * glm::vec4(world, 1.0f);
  // With this projection w is the distance along the view axis. Behind the eye the divide would
  // mirror the point onto the screen.
  if (clip.w <= 1e-6f) return std::nullopt;
  const glm::vec2 ndc = glm::vec2(clip) / clip.w;
  return glm::vec3((ndc.x * 0.5f + 0.5f) * viewportSize.x, (0.5f - ndc.y * 0.5f) * viewportSize.y, clip.w);
}

Ray ScreenPointToRay(const Camera& camera, glm::vec2 pixel, glm::vec2 viewportSize) {
  // In an 800 by 600 viewport pixel (400, 300) gives (0, 0). Both sizes must be non-zero. The ray
  // starts on the near plane, not at the eye.
  const glm::vec2 ndc(pixel.x / viewportSize.x * 2.0f - 1.0f, 1.0f - pixel.y / viewportSize.y * 2.0f);
  const glm::mat4 inv = glm::inverse(camera.ViewProjection(camera.AspectFor(viewportSize)));
  const glm::vec4 nearPoint = inv * glm::vec4(ndc, -1.0f, 1.0f);
  const glm::vec4 farPoint = inv * glm::vec4(ndc, 1.0f, 1.0f);
  const glm::vec3 a = glm::vec3(nearPoint) / nearPoint.w;
  const glm::vec3 b = glm::vec3(farPoint) / farPoint.w;
  return Ray{a, glm::normalize(b - a)};
}

Frustum Frustum::FromMatrix(const glm::mat4& m) {
  // Rows of the matrix (glm stores columns): plane = row3 +/- row_i.
  const glm::vec4 r0(m[0][0], m[1][0], m[2][0], m[3][0]);
  const glm::vec4 r1(m[0][1], m[1][1], m[2][1], m[3][1]);
  const glm::vec4 r2(m[0][2], m[1][2], m[2][2], m[3][2]);
  const glm::vec4 r3(m[0][3], m[1][3], m[2][3], m[3][3]);
  Frustum f;
  f.planes = {r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2};
  for (glm::vec4& p : f.planes) {
    const float len = glm::length(glm::vec3(p));
    // Unit normals make the plane value a distance in world units, which IntersectsSphere compares
    // with the radius.
    if (len > 0.0f) p /= len;
  }
  return f;
}

bool Frustum::IntersectsSphere(const glm::vec3& center, float radius) const {
  for (const glm::vec4& p : planes)
    if (glm::dot(glm::vec3(p), center) + p.w < -radius) return false;
  return true;
}

}  // namespace engine
