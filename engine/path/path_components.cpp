/*
 * Wraps a local-space spline for callers that work in world space, and tracks an object along it.
 * Points are taken into the node's space before projecting and results are brought back out.
 * SplineProjector passes its last fraction back in as the next hint, so its answer depends on
 * earlier calls.
 */
#include "engine/path/path_components.h"

#include <glm/glm.hpp>

#include "engine/core/object.h"

namespace engine {

glm::vec3 PathComponent::WorldPoint(double fraction) const { return node().TransformPoint(spline.Evaluate(fraction)); }

glm::vec3 PathComponent::WorldDirection(double fraction) const {
  glm::vec3 d = node().TransformDirection(spline.Direction(fraction));
  float l = glm::length(d);
  return l > 0.0f ? d / l : glm::vec3(0, 0, 1);
}

double PathComponent::Project(const glm::vec3& p) const { return spline.Project(node().InverseTransformPoint(p)); }

double PathComponent::Project(const glm::vec3& p, double hint, double window) const {
  return spline.Project(node().InverseTransformPoint(p), hint, window);
}

float PathComponent::worldLength() const {
  return spline.length() * glm::length(node().TransformDirection(glm::vec3(1, 0, 0)));
}

void SplineProjector::SetPath(PathComponent* p) {
  path = p;
  // The old fraction means nothing on a new path, so the next Project searches all of it.
  located_ = false;
  result_ = 0.0;
}

double SplineProjector::Project() {
  PathComponent* p = path.get();
  // Without a usable path the last fraction stands.
  if (!p || p->spline.empty()) return result_;
  Object* t = target ? target.get() : &object();
  glm::vec3 pos = t->node().position();
  if (!located_) {
    result_ = p->Project(pos);
    located_ = true;
    return result_;
  }
  double local = p->Project(pos, result_, window);
  if (glm::length(p->WorldPoint(local) - pos) > relocateDistance) {
    double global = p->Project(pos);
    // An object merely far from the path also gets here, so the wide result must be strictly
    // nearer to replace the local one.
    if (glm::length(p->WorldPoint(global) - pos) < glm::length(p->WorldPoint(local) - pos)) local = global;
  }
  result_ = local;
  return result_;
}

}  // namespace engine
