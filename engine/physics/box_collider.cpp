/*
 * Builds the box shape from half its size, scaled per axis.
 */
#include "engine/physics/box_collider.h"

namespace engine {

ColliderShape BoxCollider::Shape() const { return ColliderBox{0.5f * size * LossyScale()}; }

}  // namespace engine
