#pragma once
// Two-bone inverse kinematics (shoulder-elbow-wrist, hip-knee-ankle). Rotates the upper
// and lower joints so the end reaches the target; a target out of reach straightens the
// limb toward it; a target inside the root never produces NaN. The hint is a world point
// the middle joint bends toward (a knee forward, an elbow back and out).
#include <glm/vec3.hpp>

namespace engine {

class Node;

// weight in [0, 1] blends between the current pose (0) and the solved one (1).
void SolveTwoBoneIK(Node& upper, Node& lower, Node& end, const glm::vec3& target, const glm::vec3& hint,
                    float weight = 1.0f);

}  // namespace engine
