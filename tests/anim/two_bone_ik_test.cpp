#include <gtest/gtest.h>

#include <cmath>
#include <glm/glm.hpp>

#include "engine/anim/animator.h"
#include "engine/anim/two_bone_ik.h"
#include "engine/core/world.h"

using namespace engine;

namespace {

// A limb of two 1 m bones hanging down from (0, 2, 0).
struct Limb {
  World world;
  Object* hip = nullptr;
  Object* knee = nullptr;
  Object* ankle = nullptr;
  Limb() {
    hip = &world.CreateObject("Hip");
    hip->node().SetLocalPosition({0, 2, 0});
    knee = &world.CreateObject("Knee", hip);
    knee->node().SetLocalPosition({0, -1, 0});
    ankle = &world.CreateObject("Ankle", knee);
    ankle->node().SetLocalPosition({0, -1, 0});
  }
  void Solve(glm::vec3 target, float w = 1.0f) {
    SolveTwoBoneIK(hip->node(), knee->node(), ankle->node(), target, {0, 1, 5}, w);
  }
  bool Finite() const {
    for (auto* o : {hip, knee, ankle}) {
      glm::vec3 p = o->node().position();
      if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) return false;
    }
    return true;
  }
};

TEST(TwoBoneIK, ReachesReachableGoalsBendingTowardTheHint) {
  for (glm::vec3 target : {glm::vec3(0, 1, 0.8f), glm::vec3(0.5f, 0.6f, 0.3f), glm::vec3(0, 0.3f, 0),
                           glm::vec3(-1.2f, 2.5f, 0.4f)}) {
    Limb l;
    l.Solve(target);
    EXPECT_LT(glm::length(l.ankle->node().position() - target), 1e-3f);
    // Bone lengths are kept.
    EXPECT_NEAR(glm::length(l.knee->node().position() - l.hip->node().position()), 1.0f, 1e-4f);
    EXPECT_NEAR(glm::length(l.ankle->node().position() - l.knee->node().position()), 1.0f, 1e-4f);
  }
  Limb l;
  l.Solve({0, 0.8f, 0});  // straight below: the knee goes forward, toward the hint
  EXPECT_GT(l.knee->node().position().z, 0.1f);
}

TEST(TwoBoneIK, StretchesTowardUnreachableGoalsWithoutNaN) {
  Limb l;
  glm::vec3 target{3, 2, 0};  // 3 m away, the limb is 2 m long
  l.Solve(target);
  ASSERT_TRUE(l.Finite());
  glm::vec3 a = l.hip->node().position(), c = l.ankle->node().position();
  EXPECT_NEAR(glm::length(c - a), 2.0f, 1e-3f);
  EXPECT_GT(glm::dot(glm::normalize(c - a), glm::normalize(target - a)), 0.9999f);
  // Degenerate goals: on the root itself, and with the limb already straight.
  for (glm::vec3 t : {glm::vec3(0, 2, 0), glm::vec3(0, -5, 0), glm::vec3(0, 2.0001f, 0)}) {
    Limb d;
    d.Solve(t);
    EXPECT_TRUE(d.Finite());
  }
}

TEST(TwoBoneIK, WeightBlendsAndAnimatorGoalsDriveTheChain) {
  Limb half;
  half.Solve({0, 1, 0.8f}, 0.0f);
  EXPECT_LT(glm::length(half.ankle->node().position() - glm::vec3(0, 0, 0)), 1e-5f);

  // Through the animator: a receiver sets the goal in the IK pass.
  struct Goal : Component, AnimatorIKReceiver {
    glm::vec3 target{0.4f, 0.9f, 0.6f};
    void OnAnimatorIK(Animator& a) override {
      a.SetIKPositionWeight(IKGoal::RightFoot, 1.0f);
      a.SetIKPosition(IKGoal::RightFoot, target);
    }
  };
  Limb l;
  auto ctrl = std::make_shared<AnimatorController>();
  ctrl->AddState("Idle");
  auto& anim = l.hip->AddComponent<Animator>();
  anim.controller = ctrl;
  anim.SetIKChain(IKGoal::RightFoot, {&l.hip->node(), &l.knee->node(), &l.ankle->node(), {0, 0, 1}});
  auto& goal = l.hip->AddComponent<Goal>();
  anim.Update(0.02f);
  EXPECT_LT(glm::length(l.ankle->node().position() - goal.target), 1e-3f);
  // Every update starts from the rest pose, so repeated passes do not drift.
  for (int i = 0; i < 50; ++i) anim.Update(0.02f);
  EXPECT_LT(glm::length(l.ankle->node().position() - goal.target), 1e-3f);
}

}  // namespace
