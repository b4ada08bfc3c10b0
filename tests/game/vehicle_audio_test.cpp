// The sounds of a vehicle with a light bar (vehicle 4) through the revive offer: every
// one of them (engine layers, nitro, gears, crash, tyres, the siren) goes silent while
// the offer is open, the siren too although its lights keep flashing, and they come
// back once the video has revived the rider.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "app/script.h"
#include "app/script_runner.h"
#include "engine/core/object.h"
#include "game/play/game_manager.h"
#include "game/play/gameplay_scene.h"
#include "game/vehicle/police_lights.h"
#include "game/vehicle/vehicle_audio.h"
#include "tests/game/game_fixture.h"

namespace {

class VehicleAudioTest : public testing_support::ScriptGameTest {
protected:
  // Names of the vehicle's sources that are not muted (empty: all silent).
  std::string Sounding(const game::VehicleAudio& all) {
    nlohmann::json j;
    all.Inspect(j);
    std::string names;
    for (const auto& s : j["sources"])
      if (!s["muted"].get<bool>()) names += s["name"].get<std::string>() + " ";
    return names;
  }
};

TEST_F(VehicleAudioTest, TheReviveOfferSilencesEverySoundOfTheVehicleAndTheVideoBringsThemBack) {
  game::ChooseLevelAndVehicle(world(), 0, 4);
  ASSERT_EQ(Run("scene 2\nwait 9.2\n"), 0) << out.str();
  game::GameManager* gm = game::GameManager::instance.get();
  ASSERT_NE(gm, nullptr);
  engine::Object* bike = gm->playerObject();
  ASSERT_NE(bike, nullptr);
  game::VehicleAudio* all = game::VehicleAudioOf(*bike);
  ASSERT_NE(all, nullptr) << "the vehicle has no AllAudio object";
  auto* lights = bike->GetComponentInChildren<game::PoliceLights>();
  ASSERT_NE(lights, nullptr);
  EXPECT_TRUE(lights->activeLight);
  // Off the left edge into the sea, again and again, until the health is used up.
  ASSERT_EQ(Run("key down 273\nkey down 276\n"), 0);
  for (int frame = 0; frame < 60 * 90 && !Shown("Canvas/RevivePanel"); ++frame) Frames(1);
  ASSERT_TRUE(Shown("Canvas/RevivePanel"));
  ASSERT_EQ(Run("key up 276\nkey up 273\nwait 1\n"), 0);
  nlohmann::json sources;
  all->Inspect(sources);
  EXPECT_GE(sources["sources"].size(), 8u) << sources.dump();  // six of the engine, two tyres, the siren
  EXPECT_NE(sources.dump().find("Siren"), std::string::npos);
  EXPECT_NE(sources.dump().find("WheelParticle"), std::string::npos);
  EXPECT_EQ(Sounding(*all), "") << "still sounding during the revive offer";
  EXPECT_TRUE(lights->activeLight);  // the lights flash on, the siren stays silent
  ASSERT_EQ(Run("tap Canvas/RevivePanel/Card/WatchVideo\nwait real 3.2\nwait real 5.2\n"
                "tap AdOverlay/FullScreen/Close\nwait 2\n"),
            0)
      << out.str();
  EXPECT_FALSE(Shown("Canvas/RevivePanel"));
  EXPECT_FALSE(all->muted());
  EXPECT_EQ(Sounding(*all).find("Siren"), 0u) << Sounding(*all);
  EXPECT_NE(Sounding(*all).find("IdleEngine"), std::string::npos) << Sounding(*all);
}

}  // namespace
