#pragma once
// Small math helpers in the conventions the game's components use:
// x right, y up, z forward; angles in degrees; Euler angles compose as
// rotation = Ry(y) * Rx(x) * Rz(z) and read back in [0, 360).
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

namespace engine::math {

constexpr float kPi = 3.14159265358979323846f;
constexpr float kDeg2Rad = kPi / 180.0f;
constexpr float kRad2Deg = 180.0f / kPi;

float Clamp(float v, float lo, float hi);
float Clamp01(float v);
float Lerp(float a, float b, float t);          // t clamped to [0, 1]
float MoveTowards(float current, float target, float maxDelta);
float Repeat(float t, float length);            // t wrapped into [0, length)
float DeltaAngle(float current, float target);  // shortest signed difference, degrees
float LerpAngle(float a, float b, float t);     // t clamped to [0, 1]
float MoveTowardsAngle(float current, float target, float maxDelta);
// Critically damped smoothing of an angle; velocity is the caller's state.
float SmoothDampAngle(float current, float target, float& velocity, float smoothTime, float dt);

glm::quat Euler(float x, float y, float z);
inline glm::quat Euler(const glm::vec3& e) { return Euler(e.x, e.y, e.z); }
glm::vec3 EulerAngles(const glm::quat& q);  // each component in [0, 360)
glm::quat AngleAxis(float degrees, const glm::vec3& axis);
glm::vec3 Lerp(const glm::vec3& a, const glm::vec3& b, float t);  // t clamped
glm::quat Slerp(const glm::quat& a, const glm::quat& b, float t);  // t clamped

constexpr glm::vec3 kForward{0, 0, 1};
constexpr glm::vec3 kUp{0, 1, 0};
constexpr glm::vec3 kRight{1, 0, 0};

}  // namespace engine::math
