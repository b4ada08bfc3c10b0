/*
 * Checks what GameStat writes to the store on a first and a later launch, that one copy survives,
 * and where its custom events go. The tests build the object straight into an empty world through
 * BuildStat, without loading a scene, and watch the store's write callback or the recorded
 * analytics and Firebase events. GameStat::instance is shared by the whole process, so a test
 * builds its own copy before using it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/log.h"
#include "game/ads/firebase_handler.h"
#include "game/state/game_stat.h"
#include "tests/game/game_fixture.h"

using namespace game;
using testing_support::GameTest;

namespace {

// The level is set inside the build callback, so it is in place when Build returns. A second call
// in the same world creates a rival copy.
void BuildStat(engine::World& w, int levelId = 0) {
  w.Build("GameStat", [&](engine::Object& o) { o.AddComponent<GameStat>().levelId = levelId; });
}

class GameStatTest : public GameTest {};

TEST_F(GameStatTest, FreshInstallWritesTheDefaultsInOrder) {
  std::vector<std::string> writes;
  store().onWrite = [&](std::string_view key) { writes.emplace_back(key); };
  BuildStat(world());
  // The callback refers to a local vector while the store lives until the fixture ends, so it is
  // removed as soon as the build is done.
  store().onWrite = nullptr;
  // Comparing whole lists checks the order and also that no other key was written.
  EXPECT_EQ(writes, (std::vector<std::string>{"FirstTimeLoaded", "MusicPrefs", "SFXPrefs", "Quality", "Mode1Pref",
                                              "Car001", "Car002", "Car003", "CurrentCar"}));
  EXPECT_EQ(store().GetInt("FirstTimeLoaded"), 1);
  EXPECT_FLOAT_EQ(store().GetFloat("MusicPrefs"), 0.2f);
  EXPECT_FLOAT_EQ(store().GetFloat("SFXPrefs"), 0.5f);
  EXPECT_EQ(store().GetInt("Quality"), 1);
  EXPECT_EQ(store().GetInt("Mode1Pref"), 0);
  EXPECT_EQ(store().GetInt("Car001"), 1);
  // Written, not merely absent (a missing key also reads 0).
  for (const char* locked : {"Car002", "Car003", "CurrentCar"}) {
    EXPECT_TRUE(store().HasKey(locked)) << locked;
    EXPECT_EQ(store().GetInt(locked), 0) << locked;
  }
  for (const char* absent : {"TotalCoins", "Car004", "Car005", "Car006", "Car007"}) {
    EXPECT_FALSE(store().HasKey(absent)) << absent;
    EXPECT_EQ(store().GetInt(absent), 0) << absent;
  }
}

TEST_F(GameStatTest, LaterLaunchKeepsWhatThePlayerChanged) {
  BuildStat(world());
  store().SetFloat("MusicPrefs", 0.7f);
  store().SetInt("Car001", 1);
  // A new process on the same store: a fresh world, the same settings.
  rt->world.DestroyNow(*rt->world.Find("GameStat"));
  std::vector<std::string> writes;
  store().onWrite = [&](std::string_view key) { writes.emplace_back(key); };
  BuildStat(world());
  store().onWrite = nullptr;
  // The keys of the first build are still in the store, so the second build must write nothing,
  // not even the same values.
  EXPECT_TRUE(writes.empty());
  EXPECT_FLOAT_EQ(store().GetFloat("MusicPrefs"), 0.7f);
}

TEST_F(GameStatTest, SecondCopyDestroysItselfAndTheFirstKeepsItsFields) {
  BuildStat(world(), 3);
  GameStat* first = GameStat::instance.get();
  ASSERT_NE(first, nullptr);
  first->vehicleId = 2;
  BuildStat(world(), 7);
  EXPECT_EQ(GameStat::instance.get(), first);
  EXPECT_EQ(first->levelId, 3);
  EXPECT_EQ(first->vehicleId, 2);
  // No frame has run since the second Build, so the extra copy must be gone by the time that call
  // returns.
  EXPECT_EQ(world().roots().size(), 1u);
  EXPECT_TRUE(first->object().keptAcrossLoads());
}

TEST_F(GameStatTest, CustomEventWithoutFirebaseGoesToAnalyticsAndLog) {
  BuildStat(world());
  ASSERT_FALSE(FirebaseHandler::instance);
  GameStat::instance->CustomEvent("MainMenu");
  EXPECT_EQ(rt->analytics.Count("MainMenu"), 1u);
  EXPECT_EQ(rt->firebase.events().size(), 0u);
  EXPECT_EQ(engine::log::Tail(1).front(), "MainMenu");
}

TEST_F(GameStatTest, CustomEventReachesFirebaseOnceItHasStarted) {
  BuildStat(world());
  world().Build("FirebaseHandler", [](engine::Object& o) { o.AddComponent<FirebaseHandler>(); });
  GameStat::instance->CustomEvent("Early");  // before start-up: Firebase drops it
  // This frame lets the handler start. Early is not kept for later: its Firebase count is still 0
  // after start-up, while analytics has it.
  Frames(1);
  GameStat::instance->CustomEvent("Lvl1-Selected");
  EXPECT_EQ(rt->analytics.Count("Early"), 1u);
  EXPECT_EQ(rt->firebase.Count("Early"), 0u);
  EXPECT_EQ(rt->firebase.Count("Lvl1-Selected"), 1u);
}

}  // namespace
