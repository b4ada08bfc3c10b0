#pragma once
// A level's path as a component (its points are local to the object's node) and the
// projector that follows an object along it and reports the fraction travelled.
#include "engine/core/component.h"
#include "engine/core/weak_ref.h"
#include "engine/path/spline.h"

namespace engine {

class PathComponent : public Component {
public:
  Spline spline;  // points in this object's local space

  glm::vec3 WorldPoint(double fraction) const;
  glm::vec3 WorldDirection(double fraction) const;
  double Project(const glm::vec3& worldPoint) const;
  double Project(const glm::vec3& worldPoint, double hint, double window) const;
  float worldLength() const;  // assumes uniform scale
};

// Projects its object (or `target`) onto `path` every frame. The search stays near the
// last result, so the fraction grows steadily along a path that loops or passes near
// itself; a jump farther than `relocateDistance` (a reposition) searches the whole path.
class SplineProjector : public Component {
public:
  WeakRef<PathComponent> path;
  WeakRef<Object> target;        // empty: this object
  double window = 0.1;           // fraction of the path searched around the last result
  float relocateDistance = 10.0f;

  void SetPath(PathComponent* p);
  // Fraction of the path travelled: 0 at its start, 1 at its end.
  double result() const { return result_; }
  // Projects now (OnFrame does it every frame).
  double Project();

  void OnFrame() override { Project(); }

private:
  double result_ = 0.0;
  bool located_ = false;
};

}  // namespace engine
