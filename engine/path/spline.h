#pragma once
// A path through control points: a Catmull-Rom curve, open or closed (looping), measured
// by arc length so that a fraction of 0.5 lies halfway along it. Points are in the
// space of whoever holds the spline (PathComponent keeps them local to its node).
#include <glm/vec3.hpp>
#include <vector>

namespace engine {

class Spline {
public:
  Spline() = default;
  explicit Spline(std::vector<glm::vec3> points, bool closed = false, int samplesPerSegment = 16);

  void SetPoints(std::vector<glm::vec3> points, bool closed = false);
  const std::vector<glm::vec3>& points() const { return points_; }
  bool closed() const { return closed_; }
  bool empty() const { return points_.empty(); }
  float length() const { return lengths_.empty() ? 0.0f : lengths_.back(); }

  // Point and unit direction at a fraction of the length (clamped to [0, 1]; a closed
  // path wraps instead).
  glm::vec3 Evaluate(double fraction) const;
  glm::vec3 Direction(double fraction) const;

  // The fraction of the point on the path nearest to p. With a hint (the fraction found
  // last time) only the stretch within `window` of the path's length around it is
  // searched, so a path that passes near itself does not make the result jump.
  double Project(const glm::vec3& p) const;
  double Project(const glm::vec3& p, double hint, double window) const;

private:
  void Rebuild();
  glm::vec3 Curve(int segment, float t) const;  // t in [0, 1] within the segment
  glm::vec3 Sample(std::size_t i) const { return samples_[i]; }
  int segmentCount() const;

  std::vector<glm::vec3> points_;
  bool closed_ = false;
  int perSegment_ = 16;
  std::vector<glm::vec3> samples_;  // polyline approximation
  std::vector<float> lengths_;      // arc length at each sample
};

}  // namespace engine
