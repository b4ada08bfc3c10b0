/*
 * Builds clip tracks one key at a time and reads them back at a given time. The key-adding methods
 * find or create the track for a node path and insert in time order. Sampling relies on that
 * order: it searches for the two keys around a time and blends between them, and an empty list
 * gives zero or the identity rotation.
 */
#include "engine/anim/anim_clip.h"

#include <algorithm>

#include "engine/core/math.h"

namespace engine {

AnimTrack& AnimClip::Track(const std::string& path) {
  for (auto& t : tracks)
    if (t.path == path) return t;
  // The reference returned points into the vector, so adding another track can invalidate it.
  tracks.push_back(AnimTrack{path, {}, {}});
  return tracks.back();
}

namespace {
template <class K>
void InsertSorted(std::vector<K>& keys, K key) {
  // A key whose time is already taken goes after the existing ones, so equal times keep the order
  // of adding.
  auto it = std::upper_bound(keys.begin(), keys.end(), key.time,
                             [](float t, const K& k) { return t < k.time; });
  keys.insert(it, key);
}

// Index of the last key at or before `time` and the blend toward the next one.
template <class K>
std::pair<std::size_t, float> Locate(const std::vector<K>& keys, float time) {
  // Needs at least one key. Both ends return blend 0, which keeps callers from reading a key past
  // the last.
  if (time <= keys.front().time) return {0, 0.0f};
  if (time >= keys.back().time) return {keys.size() - 1, 0.0f};
  auto it = std::upper_bound(keys.begin(), keys.end(), time,
                             [](float t, const K& k) { return t < k.time; });
  std::size_t i = static_cast<std::size_t>(it - keys.begin()) - 1;
  float span = keys[i + 1].time - keys[i].time;
  // Keys at 1 and 3 sampled at 1.5 give blend 0.25.
  return {i, span > 0.0f ? (time - keys[i].time) / span : 0.0f};
}
}  // namespace

void AnimClip::RotKeyDeg(const std::string& path, float time, glm::vec3 eulerDegrees) {
  InsertSorted(Track(path).rotation, RotKey{time, math::Euler(eulerDegrees)});
}

void AnimClip::PosKey(const std::string& path, float time, glm::vec3 position) {
  InsertSorted(Track(path).position, VecKey{time, position});
}

glm::vec3 SampleKeys(const std::vector<VecKey>& keys, float time) {
  if (keys.empty()) return glm::vec3(0.0f);
  auto [i, f] = Locate(keys, time);
  if (f <= 0.0f) return keys[i].value;
  return glm::mix(keys[i].value, keys[i + 1].value, f);
}

glm::quat SampleKeys(const std::vector<RotKey>& keys, float time) {
  if (keys.empty()) return glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
  auto [i, f] = Locate(keys, time);
  if (f <= 0.0f) return keys[i].value;
  return glm::slerp(keys[i].value, keys[i + 1].value, f);
}

}  // namespace engine
