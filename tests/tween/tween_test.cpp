/*
 * Checks tweens by sampling object transforms at chosen moments of simulated time. Each test
 * builds its own World, attaches tweens to objects in it and advances them with RunFor, so the
 * expected values follow from the total time stepped so far.
 */
#include <gtest/gtest.h>

#include <glm/glm.hpp>

#include "engine/core/world.h"
#include "engine/tween/tween.h"

using namespace engine;

TEST(Tween, MoveWaitsForItsDelayThenRuns) {
  World w;
  Object& o = w.CreateObject("Piece");
  int done = 0;
  TweenMove(o, {0, 0, 10}, 2.0f).SetDelay(1.0f).OnComplete([&] { ++done; });
  w.RunFor(0.9, 0.1);
  EXPECT_NEAR(o.node().position().z, 0.0f, 1e-4f);
  w.RunFor(1.1, 0.1);  // one second into the move
  EXPECT_NEAR(o.node().position().z, 5.0f, 0.05f);
  // Total is now 4.0 s, past the end at 1.0 + 2.0 = 3.0 s, so the extra second also shows that
  // completion fires just once.
  w.RunFor(2.0, 0.1);
  EXPECT_NEAR(o.node().position().z, 10.0f, 1e-4f);
  EXPECT_EQ(done, 1);
  EXPECT_FALSE(IsTweening(o));
}

TEST(Tween, RestartByTargetGoesBackAndRunsAgainWithItsDelay) {
  World w;
  Object& o = w.CreateObject("Gate");
  Object& other = w.CreateObject("Other");
  o.node().SetLocalPosition({1, 0, 0});
  TweenMove(o, {1, 4, 0}, 1.0f, true).SetDelay(0.5f);
  TweenRotate(o, {0, 90, 0}, 1.0f, true);
  TweenMove(other, {0, 0, 3}, 1.0f);
  w.RunFor(2.0, 0.1);
  EXPECT_NEAR(o.node().localPosition().y, 4.0f, 1e-4f);
  EXPECT_NEAR(o.node().localEulerAngles().y, 90.0f, 1e-3f);
  // Both tweens ended by 1.5 s, yet they still count here, and the start pose returns before any
  // further frame runs.
  EXPECT_EQ(RestartTweens(o), 2);
  EXPECT_NEAR(o.node().localPosition().y, 0.0f, 1e-4f);
  EXPECT_NEAR(o.node().localEulerAngles().y, 0.0f, 1e-3f);
  EXPECT_NEAR(other.node().position().z, 3.0f, 1e-4f);  // untouched
  w.RunFor(0.4, 0.1);
  EXPECT_NEAR(o.node().localPosition().y, 0.0f, 1e-4f);  // delay again
  w.RunFor(1.2, 0.1);
  EXPECT_NEAR(o.node().localPosition().y, 4.0f, 1e-4f);
  EXPECT_EQ(RestartTweens(w.CreateObject("NoTweens")), 0);
}

TEST(Tween, YoyoLoopsAndKill) {
  World w;
  Object& o = w.CreateObject("Lift");
  TweenMove(o, {0, 2, 0}, 1.0f).SetLoops(-1, LoopType::Yoyo);
  w.RunFor(1.5, 0.05);
  EXPECT_NEAR(o.node().position().y, 1.0f, 0.06f);  // coming back down
  w.RunFor(0.5, 0.05);
  EXPECT_NEAR(o.node().position().y, 0.0f, 0.06f);
  EXPECT_TRUE(IsTweening(o));
  // An endless tween never finishes by itself; passing true lands it on its target, 2, although it
  // was near 0.
  EXPECT_EQ(KillTweens(o, true), 1);
  EXPECT_NEAR(o.node().position().y, 2.0f, 1e-4f);
  EXPECT_FALSE(IsTweening(o));
}
