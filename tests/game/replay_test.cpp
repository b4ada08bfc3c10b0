// Replays: the file's round trip and its refusals, a keyboard ride of the first level
// kept as the best run's file and played back to the same finish time.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/script.h"
#include "app/script_runner.h"
#include "game/play/game_manager.h"
#include "game/play/gameplay_scene.h"
#include "game/play/ride_replay.h"
#include "game/state/replay_file.h"
#include "game/state/scene_ids.h"
#include "tests/game/game_fixture.h"

using testing_support::GameTest;

namespace {

game::Replay Sample() {
  game::Replay r;
  r.gameVersion = "stuntbike 1";
  r.levelId = 3;
  r.contentChecksum = 0xdeadbeef;
  r.vehicleId = 2;
  r.seed = 1234567890123ull;
  r.durationMs = 21530;
  r.frames = 1900;
  r.events = {{0, 273, true}, {600, 32, true}, {601, 32, false}, {1899, 273, false}};
  return r;
}

TEST(ReplayFile, RoundTripsEveryField) {
  const std::string bytes = game::EncodeReplay(Sample());
  game::ReplayDecode d = game::DecodeReplay(bytes);
  ASSERT_TRUE(d.replay) << d.error;
  EXPECT_EQ(*d.replay, Sample());
  game::Replay empty;
  d = game::DecodeReplay(game::EncodeReplay(empty));
  ASSERT_TRUE(d.replay) << d.error;
  EXPECT_EQ(*d.replay, empty);
}

// Every cut, every damaged byte and every foreign file is refused with one line; none
// is taken for a replay and none crashes the reader.
TEST(ReplayFile, BadFilesAreRefusedWithOneLineNamingTheReason) {
  const std::string good = game::EncodeReplay(Sample());
  for (std::size_t n = 0; n < good.size(); ++n) {
    game::ReplayDecode d = game::DecodeReplay(good.substr(0, n));
    ASSERT_FALSE(d.replay) << n;
    EXPECT_EQ(d.error.find('\n'), std::string::npos);
    if (n >= 10) {
      EXPECT_NE(d.error.find("cut short"), std::string::npos) << n << ": " << d.error;
    }
  }
  for (std::size_t i = 0; i < good.size(); ++i) {
    std::string bad = good;
    bad[i] = static_cast<char>(bad[i] ^ 0x24);
    game::ReplayDecode d = game::DecodeReplay(bad);
    ASSERT_FALSE(d.replay) << "byte " << i;
    EXPECT_FALSE(d.error.empty());
    EXPECT_EQ(d.error.find('\n'), std::string::npos);
  }
  struct Case {
    std::string bytes;
    const char* reason;
  };
  std::string otherVersion = good;
  otherVersion[4] = 2;
  const Case cases[] = {
      {"", "cut short"},
      {"PK\x03\x04 not a replay at all", "not a replay file"},
      {otherVersion, "format version 2, this game reads version 1"},
      {good + "x", "after the replay's end"},
      {good.substr(0, good.size() - 1), "cut short"},
  };
  for (const Case& c : cases) {
    game::ReplayDecode d = game::DecodeReplay(c.bytes);
    EXPECT_FALSE(d.replay);
    EXPECT_NE(d.error.find(c.reason), std::string::npos) << d.error;
  }
  std::string flipped = good;
  flipped[20] = static_cast<char>(flipped[20] ^ 1);
  EXPECT_NE(game::DecodeReplay(flipped).error.find("checksum"), std::string::npos);
}

class ReplayRide : public GameTest {
protected:
  void SetUp() override {
    GameTest::SetUp();
    dir = std::filesystem::temp_directory_path() /
          ("stuntbike-replay-test-" + std::to_string(reinterpret_cast<std::uintptr_t>(this)));
    std::filesystem::remove_all(dir);
    world().Install<game::ReplayFolder>(game::ReplayFolder{dir});
  }
  void TearDown() override {
    std::filesystem::remove_all(dir);
    GameTest::TearDown();
  }
  void Ride(const std::string& text) {
    auto parsed = app::ParseScript(text);
    ASSERT_TRUE(parsed.ok()) << parsed.error;
    std::ostringstream out;
    app::ScriptRunner runner(*rt, out);
    ASSERT_EQ(runner.Run(parsed.commands), 0) << out.str();
  }
  std::filesystem::path dir;
};

// Level 1 ridden twice, the second faster: one replay file, the second run's; played
// back in a new game it reaches the finish in the recorded time. The input stream stays
// far under 200 bytes a second of ride.
TEST_F(ReplayRide, TheBestRunIsKeptAndPlaysBackToTheSameTime) {
  const std::string ride = "key down 273\nwait 2\nkey down 275\nwait 0.05\nkey up 275\nwait 13\nkey up 273\nwait 6\n";
  Ride("scene 2\nwait 11\n" + ride);
  Ride("scene 2\nwait 9.2\n" + ride);
  game::GameManager* gm = game::GameManager::instance.get();
  ASSERT_TRUE(gm && gm->gameOver);
  const double best = gm->rideTime;
  std::vector<std::filesystem::path> files;
  for (const auto& e : std::filesystem::directory_iterator(dir)) files.push_back(e.path());
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files[0], game::BestReplayPath(dir, 0, 0));
  game::ReplayDecode d = game::ReadReplayFile(files[0]);
  ASSERT_TRUE(d.replay) << d.error;
  EXPECT_EQ(d.replay->durationMs, static_cast<std::uint32_t>(std::lround(best * 1000)));
  EXPECT_EQ(d.replay->events.size(), 3u);  // the throttle let go after the finish is not part of the ride
  const double bytesPerSecond = static_cast<double>(std::filesystem::file_size(files[0])) / best;
  std::cout << "replay file " << std::filesystem::file_size(files[0]) << " bytes for " << best << " s: "
            << bytesPerSecond << " bytes/s\n";
  EXPECT_LT(bytesPerSecond, 200.0);

  // A new game plays the file back: no keyboard, the same finish time.
  auto other = std::make_unique<app::Runtime>(testing_support::TestOptions());
  other->world.Install<game::RidePlayback>(game::RidePlayback{*d.replay});
  game::ChooseLevelAndVehicle(other->world, 0, 0);
  other->world.LoadScene(game::kGameplayScene);
  const double frame = 1.0 / std::max(1.0, std::round(1e6 / d.replay->frameMicros));
  EXPECT_DOUBLE_EQ(frame, 1.0 / 60.0);
  game::GameManager* played = nullptr;
  for (int i = 0; i < 60 * 60 && !(played && played->gameOver); ++i) {
    other->world.Frame(1.0 / 60.0);
    played = game::GameManager::instance.get();
  }
  ASSERT_TRUE(played && played->gameOver);
  EXPECT_TRUE(played->playingReplay());
  EXPECT_NEAR(played->rideTime, best, 1.0 / 60.0 + 1e-6);
}

}  // namespace
