#pragma once
// Camera and the view/projection math of our left-handed world. A camera with the
// identity rotation looks along +z with +y up and +x to the right of the screen.
// Clip space is OpenGL's: x, y and z in [-w, w]; near maps to depth -1, far to +1.
#include <array>
#include <optional>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine {

struct Camera {
  glm::vec3 position{0.0f};
  glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
  float fieldOfView = 60.0f;  // vertical, degrees
  float nearPlane = 0.3f;     // metres
  float farPlane = 1000.0f;   // metres
  float aspect = 0.0f;        // width / height; 0 or less: the viewport's

  glm::vec3 Forward() const { return rotation * glm::vec3(0, 0, 1); }
  glm::vec3 Right() const { return rotation * glm::vec3(1, 0, 0); }
  glm::vec3 Up() const { return rotation * glm::vec3(0, 1, 0); }

  // Aspect the projection uses: `aspect` when set, else the viewport's.
  float AspectFor(glm::vec2 viewportSize) const;
  glm::mat4 ViewMatrix() const;
  glm::mat4 ProjectionMatrix(float viewAspect) const;
  glm::mat4 ViewProjection(float viewAspect) const { return ProjectionMatrix(viewAspect) * ViewMatrix(); }
};

// Rotation that looks along direction with up as near to `up` as it can be.
glm::quat LookRotation(const glm::vec3& direction, const glm::vec3& up = glm::vec3(0, 1, 0));

// Pixel position (origin top-left, y down) of a world point, with z its distance in
// front of the camera; nullopt when the point is not in front of the camera.
std::optional<glm::vec3> WorldToScreen(const Camera& camera, const glm::vec3& world, glm::vec2 viewportSize);

struct Ray {
  glm::vec3 origin;
  glm::vec3 direction;  // unit length
};
// Ray from the camera through a pixel (origin top-left): for picking and touch tests.
Ray ScreenPointToRay(const Camera& camera, glm::vec2 pixel, glm::vec2 viewportSize);

// The six planes of a view-projection matrix; each plane's normal points inwards.
struct Frustum {
  std::array<glm::vec4, 6> planes{};
  static Frustum FromMatrix(const glm::mat4& viewProjection);
  // False only when the sphere lies wholly outside one plane.
  bool IntersectsSphere(const glm::vec3& center, float radius) const;
};

}  // namespace engine
