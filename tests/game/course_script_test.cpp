// Scenario scripts follow the course rules and the cameras: a stunt from the booster to
// its payment in the gameplay scene, and the follow camera's commands on the test track.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "app/script.h"
#include "app/script_runner.h"
#include "game/play/builtin_level.h"
#include "game/play/gameplay_scene.h"
#include "game/scenes/scenes.h"
#include "game/world/ambiance_general_script.h"
#include "tests/game/game_fixture.h"

using namespace game;
using testing_support::GameTest;

namespace {

class CourseScriptTest : public GameTest {
protected:
  // Runs the script and returns its dumps in order.
  std::vector<nlohmann::json> Run(const std::string& text, int* status = nullptr) {
    auto parsed = app::ParseScript(text);
    EXPECT_TRUE(parsed.ok()) << parsed.error;
    std::ostringstream out;
    app::ScriptRunner runner(*rt, out);
    int rc = runner.Run(parsed.commands);
    if (status) *status = rc;
    std::vector<nlohmann::json> dumps;
    std::string s = out.str();
    for (std::size_t at = s.find("{\n"); at != std::string::npos; at = s.find("\n{\n", at)) {
      if (s[at] == '\n') ++at;
      std::size_t end = s.find("\n}\n", at);
      if (end == std::string::npos) break;
      dumps.push_back(nlohmann::json::parse(s.substr(at, end + 2 - at)));
      at = end;
    }
    return dumps;
  }
};

TEST_F(CourseScriptTest, AStuntFromTheBoosterToItsPayment) {
  // The gameplay scene on its built-in course (the standard bike and its rider), with a
  // booster before the kicker.
  BuildPersistentObjects(world());
  GameplaySceneOptions options;
  options.builtInCourse = true;
  BuildGameplayScene(world(), options);
  Frames(2);
  engine::Object& booster = AddTriggerBox(world(), nullptr, "Booster", {0, 1.5f, 24}, {6, 3, 1}, "Untagged");
  {
    auto& boost = booster.AddComponent<AmbianceGeneralScript>();
    boost.booster = true;
    boost.endPointDistance = 75;
  }
  auto dumps = Run(
      "wait 9.5\n"
      "key down 273\n"
      "wait 2.6\n"  // past the booster before the kicker, in the air
      "dump\n"
      "wait 3\n"  // landed, before the finish
      "dump\n");
  ASSERT_EQ(dumps.size(), 2u);
  const nlohmann::json& air = dumps[0]["state"];
  EXPECT_EQ(air["PlayerGeneralScript"]["stuntPoses"], 1) << air.dump();
  EXPECT_EQ(air["BikeCamera"]["view"], "stunt 1");
  EXPECT_EQ(air["BikeCamera"]["cameraInUse"], "Main Camera");
  int pose = air["BikeAnimation"]["parameters"]["Stunt"];
  EXPECT_GE(pose, 1);
  EXPECT_LE(pose, 3);
  EXPECT_EQ(air["BikeAnimation"]["ikActive"], false);
  EXPECT_EQ(air["GameManager"]["stuntReward"], 0);
  const nlohmann::json& later = dumps[1]["state"];
  EXPECT_EQ(later["GameManager"]["gameOver"], false);
  EXPECT_GE(later["GameManager"]["stuntReward"].get<int>(), 20);
  EXPECT_EQ(later["BikeCamera"]["view"], "follow");
  EXPECT_EQ(later["BikeAnimation"]["parameters"]["Stunt"], 0);
  EXPECT_EQ(later["BikeAnimation"]["ikActive"], true);
}

TEST_F(CourseScriptTest, FollowCameraCommandsAndKeysOnTheTestTrack) {
  auto dumps = Run(
      "scene 10\n"
      "wait 0.5\n"
      "camera view 2\n"
      "wait frames 1\n"
      "dump\n"
      "key press 99\n"
      "camera angle 35\n"
      "camera rest\n"
      "dump\n");
  ASSERT_EQ(dumps.size(), 2u);
  EXPECT_EQ(dumps[0]["state"]["BikeCamera"]["view"], "stunt 2");
  EXPECT_EQ(dumps[0]["state"]["BikeCamera"]["fieldOfView"], 60.0);
  EXPECT_EQ(dumps[1]["state"]["BikeCamera"]["Switch"], 3);
  EXPECT_EQ(dumps[1]["state"]["BikeCamera"]["Angle"], 35.0);
  EXPECT_EQ(dumps[1]["state"]["BikeCamera"]["restTime"], 2.0);
  EXPECT_FALSE(app::ParseScript("camera view x\n").ok());
  EXPECT_FALSE(app::ParseScript("camera fly\n").ok());
}

}  // namespace
