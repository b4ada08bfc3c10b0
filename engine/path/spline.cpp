/*
 * Turns control points into a polyline with a running length at each sample, then answers queries
 * by distance along it. SetPoints rebuilds both arrays together, and they must stay the same size,
 * since Evaluate and Project use one index for both. Fractions refer to the polyline's length, not
 * to the curve parameter, so equal steps cover equal distances even where control points are
 * unevenly spaced.
 */
#include "engine/path/spline.h"

#include <algorithm>
#include <cmath>
#include <glm/glm.hpp>
#include <limits>

namespace engine {

// The lower bound of 1 keeps the division by perSegment_ in Rebuild valid; the count then stays
// fixed through later SetPoints calls.
Spline::Spline(std::vector<glm::vec3> points, bool closed, int samplesPerSegment)
    : perSegment_(std::clamp(samplesPerSegment, 1, 256)) {
  SetPoints(std::move(points), closed);
}

void Spline::SetPoints(std::vector<glm::vec3> points, bool closed) {
  points_ = std::move(points);
  // A loop needs at least three points; with fewer the path is treated as open.
  closed_ = closed && points_.size() > 2;
  Rebuild();
}

int Spline::segmentCount() const {
  int n = static_cast<int>(points_.size());
  if (n < 2) return 0;
  // The extra closed segment joins the last point to the first: 4 points give 4 segments closed, 3
  // open.
  return closed_ ? n : n - 1;
}

glm::vec3 Spline::Curve(int seg, float t) const {
  int n = static_cast<int>(points_.size());
  auto at = [&](int i) {
    // The remainder of a negative number is negative in C++, so n is added: with n = 4, index -1
    // becomes 3.
    if (closed_) return points_[static_cast<std::size_t>(((i % n) + n) % n)];
    return points_[static_cast<std::size_t>(std::clamp(i, 0, n - 1))];
  };
  glm::vec3 p0 = at(seg - 1), p1 = at(seg), p2 = at(seg + 1), p3 = at(seg + 2);
  if (!closed_) {  // mirrored end points keep the ends from curling
    if (seg == 0) p0 = p1 + (p1 - p2);
    if (seg + 2 >= n) p3 = p2 + (p2 - p1);
  }
  float t2 = t * t, t3 = t2 * t;
  // Yields p1 at t = 0 and p2 at t = 1, so the curve passes through the control points and
  // neighbouring segments meet.
  return 0.5f * ((2.0f * p1) + (-p0 + p2) * t + (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * t2 +
                 (-p0 + 3.0f * p1 - 3.0f * p2 + p3) * t3);
}

void Spline::Rebuild() {
  samples_.clear();
  lengths_.clear();
  if (points_.empty()) return;
  if (points_.size() == 1) {
    samples_.push_back(points_[0]);
    lengths_.push_back(0.0f);
    return;
  }
  int segs = segmentCount();
  for (int s = 0; s < segs; ++s)
    for (int k = 0; k < perSegment_; ++k)
      samples_.push_back(Curve(s, static_cast<float>(k) / static_cast<float>(perSegment_)));
  // Each segment stops short of t = 1, where the next one starts, so the final point is added once
  // here: 3 open points at 16 per segment give 33 samples.
  samples_.push_back(closed_ ? points_.front() : points_.back());
  lengths_.resize(samples_.size());
  lengths_[0] = 0.0f;
  for (std::size_t i = 1; i < samples_.size(); ++i)
    lengths_[i] = lengths_[i - 1] + glm::length(samples_[i] - samples_[i - 1]);
}

glm::vec3 Spline::Evaluate(double fraction) const {
  if (samples_.empty()) return glm::vec3(0.0f);
  float total = length();
  if (total <= 0.0f) return samples_.front();
  // On a closed path 1.25 becomes 0.25 and -0.25 becomes 0.75.
  double f = closed_ ? fraction - std::floor(fraction) : std::clamp(fraction, 0.0, 1.0);
  float d = static_cast<float>(f) * total;
  // Finds the first sample beyond d: with lengths 0, 4, 10 and d = 7, i is 2 and u is 3 / 6 = 0.5.
  // At the full length there is none, so the last sample is returned.
  auto it = std::upper_bound(lengths_.begin(), lengths_.end(), d);
  if (it == lengths_.end()) return samples_.back();
  std::size_t i = static_cast<std::size_t>(it - lengths_.begin());
  if (i == 0) return samples_.front();
  float span = lengths_[i] - lengths_[i - 1];
  float u = span > 0.0f ? (d - lengths_[i - 1]) / span : 0.0f;
  return glm::mix(samples_[i - 1], samples_[i], u);
}

glm::vec3 Spline::Direction(double fraction) const {
  float total = length();
  if (total <= 0.0f) return glm::vec3(0, 0, 1);
  // Samples 0.01 units to either side, or 0.01 of the fraction on paths shorter than 1. At an open
  // end the clamp leaves a one-sided difference.
  double step = 0.01 / std::max(1.0, static_cast<double>(total));
  double a = fraction - step, b = fraction + step;
  if (!closed_) {
    a = std::clamp(a, 0.0, 1.0);
    b = std::clamp(b, 0.0, 1.0);
  }
  glm::vec3 d = Evaluate(b) - Evaluate(a);
  float l = glm::length(d);
  return l > 0.0f ? d / l : glm::vec3(0, 0, 1);
}

// Any window of 1 or more searches the whole path, so the hint of 0 has no effect.
double Spline::Project(const glm::vec3& p) const { return Project(p, 0.0, 2.0); }

double Spline::Project(const glm::vec3& p, double hint, double window) const {
  if (samples_.size() < 2 || length() <= 0.0f) return 0.0;
  const double total = length();
  const bool all = window >= 1.0;
  double best = std::numeric_limits<double>::max(), bestD = 0.0;
  for (std::size_t i = 0; i + 1 < samples_.size(); ++i) {
    double d0 = lengths_[i], d1 = lengths_[i + 1];
    if (!all) {
      // Skip segments wholly outside the window around the hint (wrapping when closed).
      double c = hint * total, half = window * total * 0.5;
      double mid = 0.5 * (d0 + d1), dist = std::abs(mid - c);
      // Takes the shorter way round: on a length of 100, distances 98 and 1 are 3 apart, not 97.
      if (closed_) dist = std::min(dist, total - dist);
      // Adding half the segment's length keeps segments that only partly overlap the window.
      if (dist > half + 0.5 * (d1 - d0)) continue;
    }
    glm::vec3 a = samples_[i], b = samples_[i + 1], ab = b - a;
    float len2 = glm::dot(ab, ab);
    float u = len2 > 0.0f ? std::clamp(glm::dot(p - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
    glm::vec3 q = a + ab * u;
    double dd = glm::dot(p - q, p - q);
    // The strict comparison keeps the earliest of equally near points.
    if (dd < best) {
      best = dd;
      bestD = d0 + (d1 - d0) * u;
    }
  }
  double f = bestD / total;
  // Start and end are the same point on a loop, so it is reported as 0.
  if (closed_ && f >= 1.0) f = 0.0;
  return std::clamp(f, 0.0, 1.0);
}

}  // namespace engine
