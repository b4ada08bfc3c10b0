/*
 * Checks how a World runs coroutine routines started from a component. Each routine appends to a
 * vector at every step, so the test can tell from its contents how far the routine got.
 * StartRoutine runs the body up to its first co_await, and later frames resume it once its wait is
 * over. The world's routine count shows which ones are still pending. The tests cover game and
 * real time waits, several routines at once, and routines cut short when their object is
 * deactivated or destroyed.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/world.h"

using namespace engine;

namespace {

struct Recorder : Component {
  std::vector<std::string> steps;
};

// Three steps with two waits between them: the size of steps tells which wait the routine is in.
Routine GameTimeSteps(Recorder* r) {
  r->steps.push_back("first");
  co_await WaitSeconds{1.0};
  r->steps.push_back("after 1s game");
  co_await NextFrame{};
  r->steps.push_back("next frame");
}

Routine RealTimeStep(Recorder* r) {
  co_await WaitRealSeconds{1.0};
  r->steps.push_back("after 1s real");
}

class RoutineTest : public ::testing::Test {
protected:
  World world;
  // Members initialise in declaration order, so world must come before obj and obj before rec.
  Object& obj = world.CreateObject("Owner");
  Recorder& rec = obj.AddComponent<Recorder>();
};

TEST_F(RoutineTest, FirstStepRunsInsideTheStartingCall) {
  ASSERT_TRUE(rec.StartRoutine(GameTimeSteps(&rec)));
  EXPECT_EQ(rec.steps, std::vector<std::string>{"first"});
  EXPECT_EQ(world.routines().count(), 1u);
}

TEST_F(RoutineTest, GameTimeWaitEndsOnTheFrameThatReachesIt) {
  rec.StartRoutine(GameTimeSteps(&rec));
  // 49 frames of 0.02 s reach 0.98 s, one frame short; the 50th brings the wait to 1.0 s.
  world.RunFor(0.98, 0.02);
  EXPECT_EQ(rec.steps.size(), 1u);
  world.Frame(0.02);
  EXPECT_EQ(rec.steps.back(), "after 1s game");
  world.Frame(0.02);
  EXPECT_EQ(rec.steps.back(), "next frame");
  EXPECT_EQ(world.routines().count(), 0u);
}

TEST_F(RoutineTest, TimeScaleZeroFreezesGameWaitsButNotRealWaits) {
  world.SetTimeScale(0.0);
  rec.StartRoutine(GameTimeSteps(&rec));
  rec.StartRoutine(RealTimeStep(&rec));
  world.RunFor(5.0, 0.05);
  EXPECT_EQ(rec.steps, (std::vector<std::string>{"first", "after 1s real"}));
  world.SetTimeScale(1.0);
  // The game wait still has its full second to go, as none of the 5 s above counted towards it.
  world.RunFor(1.1, 0.05);
  EXPECT_EQ(rec.steps.size(), 4u);
}

// Has no end of its own, so only the loss of its object can stop it. The vector must outlive the
// routine.
Routine Ticker(std::vector<int>* out) {
  for (int i = 0;; ++i) {
    out->push_back(i);
    co_await WaitSeconds{0.1};
  }
}

TEST_F(RoutineTest, RoutineStopsWithItsObject) {
  struct Case {
    const char* name;
    void (*end)(Object&);
  };
  // The parent cases check that the stop reaches routines on objects further down.
  const Case cases[] = {
      {"deactivated", [](Object& o) { o.SetActive(false); }},
      {"parent deactivated", [](Object& o) { o.parent()->SetActive(false); }},
      {"destroyed", [](Object& o) { o.Destroy(); }},
      {"parent destroyed", [](Object& o) { o.parent()->Destroy(); }},
  };
  for (const Case& c : cases) {
    World w;
    Object& parent = w.CreateObject("Parent");
    Object& child = w.CreateObject("Child", &parent);
    std::vector<int> ticks;
    child.AddComponent<Recorder>().StartRoutine(Ticker(&ticks));
    w.RunFor(0.5, 0.05);
    std::size_t before = ticks.size();
    EXPECT_GE(before, 5u) << c.name;
    c.end(child);
    // Read with no frame in between: the routine must be gone as soon as the call returns.
    EXPECT_EQ(w.routines().count(), 0u) << c.name;
    w.RunFor(2.0, 0.05);
    EXPECT_EQ(ticks.size(), before) << c.name;
  }
}

TEST_F(RoutineTest, StartingOnAnInactiveObjectRunsNothing) {
  log::SetQuiet(true);
  obj.SetActive(false);
  EXPECT_FALSE(rec.StartRoutine(GameTimeSteps(&rec)));
  EXPECT_TRUE(rec.steps.empty());
  log::SetQuiet(false);
}

TEST_F(RoutineTest, EveryStartIsIndependent) {
  rec.StartRoutine(GameTimeSteps(&rec));
  world.RunFor(0.5, 0.05);
  // Starts at 0.5 s, so its own wait ends at 1.5 s, while the first one's ends at 1.0 s.
  rec.StartRoutine(GameTimeSteps(&rec));
  EXPECT_EQ(world.routines().count(), 2u);
  world.RunFor(0.55, 0.05);  // t = 1.05: only the first one's wait is over
  EXPECT_EQ(std::count(rec.steps.begin(), rec.steps.end(), "first"), 2);
  EXPECT_EQ(std::count(rec.steps.begin(), rec.steps.end(), "after 1s game"), 1);
}

Routine SelfDeactivating(Recorder* r) {
  r->steps.push_back("a");
  co_await NextFrame{};
  // The body is still running when its object goes inactive. It carries on to the next co_await
  // and is not resumed from there.
  r->object().SetActive(false);
  co_await NextFrame{};
  r->steps.push_back("never");
}

TEST_F(RoutineTest, RoutineThatDeactivatesItsOwnObjectEndsCleanly) {
  rec.StartRoutine(SelfDeactivating(&rec));
  world.RunFor(0.2, 0.02);
  EXPECT_EQ(rec.steps, std::vector<std::string>{"a"});
  EXPECT_EQ(world.routines().count(), 0u);
}

}  // namespace
