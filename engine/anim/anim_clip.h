#pragma once
// Keyframed clips of node transforms. A track names a node by its path below the
// animated root ("" is the root itself) and holds position and/or rotation keys; keys
// are interpolated linearly (rotations by slerp). Events name an operation that the
// animator calls when playback passes the event's time.
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>
#include <string>
#include <vector>

namespace engine {

struct VecKey {
  float time = 0.0f;
  glm::vec3 value{0.0f};
};

struct RotKey {
  float time = 0.0f;
  glm::quat value{1.0f, 0.0f, 0.0f, 0.0f};
};

struct AnimTrack {
  std::string path;            // node path below the animated root
  std::vector<VecKey> position;  // local position keys, time-ordered; empty: untouched
  std::vector<RotKey> rotation;  // local rotation keys, time-ordered; empty: untouched
};

struct AnimEvent {
  float time = 0.0f;       // seconds into the clip
  std::string function;    // operation name called on the animator's object
};

struct AnimClip {
  std::string name;
  float length = 1.0f;     // seconds; keys past it are ignored
  bool loop = false;
  std::vector<AnimTrack> tracks;
  std::vector<AnimEvent> events;

  AnimTrack& Track(const std::string& path);  // finds or adds
  // Adds a rotation key given as Euler angles in degrees (composed as Node does).
  void RotKeyDeg(const std::string& path, float time, glm::vec3 eulerDegrees);
  void PosKey(const std::string& path, float time, glm::vec3 position);
};

glm::vec3 SampleKeys(const std::vector<VecKey>& keys, float time);
glm::quat SampleKeys(const std::vector<RotKey>& keys, float time);

}  // namespace engine
