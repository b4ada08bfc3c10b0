// Two worlds in one process, each on its own content: nothing the game reads from the
// content (levels, the garage, the addresses, the ride's choice) crosses between them.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include <unistd.h>

#include "app/runtime.h"
#include "engine/core/log.h"
#include "game/content/content_library.h"
#include "game/content/ride_scene.h"
#include "game/frontend/frontend_scenes.h"
#include "game/sound_library/sound_library.h"
#include "tests/game/game_fixture.h"
#include "tests/game/shipped_content.h"

namespace {

using namespace game;
using testing_support::Shipped;

// The shipped set with its first level, first vehicle and privacy address renamed.
std::shared_ptr<const content::ContentSet> Variant(const std::string& tag) {
  auto set = std::make_shared<content::ContentSet>(Shipped());
  set->levels.at(0).name = "Level of " + tag;
  set->vehicles.at(0)->name = "Bike of " + tag;
  if (set->settings) set->settings->privacyUrl = "https://" + tag + ".example.com/privacy";
  return set;
}

std::unique_ptr<app::Runtime> RuntimeOn(std::shared_ptr<const content::ContentSet> set) {
  app::RuntimeOptions o = testing_support::TestOptions();
  o.loadedContent = std::move(set);
  return std::make_unique<app::Runtime>(o);
}

bool Logged(const std::string& text) {
  for (const std::string& line : engine::log::Tail(50))
    if (line.find(text) != std::string::npos) return true;
  return false;
}

TEST(ContentWorlds, EachWorldSeesOnlyItsOwnContent) {
  engine::log::SetQuiet(true);
  ASSERT_TRUE(Shipped().settings);
  auto a = RuntimeOn(Variant("a"));
  auto b = RuntimeOn(Variant("b"));

  // Asked in turns, so a value kept from the first ask would show in the other world.
  for (int round = 0; round < 2; ++round) {
    EXPECT_EQ(content::GameContent(a->world).levels[0].name, "Level of a");
    EXPECT_EQ(content::GameContent(b->world).levels[0].name, "Level of b");
    EXPECT_EQ(GarageVehicles(a->world).at(0).name, "Bike of a");
    EXPECT_EQ(GarageVehicles(b->world).at(0).name, "Bike of b");
    EXPECT_EQ(DefaultFrontendSettings(a->world).privacyPage, "https://a.example.com/privacy");
    EXPECT_EQ(DefaultFrontendSettings(b->world).privacyPage, "https://b.example.com/privacy");
  }

  // The ride scene builds each world's own choice from each world's own levels.
  content::SetRideChoice(a->world, 0, 0);
  content::SetRideChoice(b->world, 1, 0);
  EXPECT_EQ(content::RideLevelChoice(a->world), 0);
  EXPECT_EQ(content::RideLevelChoice(b->world), 1);
  a->world.LoadScene(content::kRideScene);
  a->world.Frame(1.0 / 60);
  EXPECT_TRUE(Logged("ride: Level of a ("));
  b->world.LoadScene(content::kRideScene);
  b->world.Frame(1.0 / 60);
  EXPECT_TRUE(Logged("ride: " + Shipped().levels.at(1).name + " ("));
}

// A world made without content options (a bare test world) reads the shipped set.
TEST(ContentWorlds, AWorldWithoutALibraryGetsTheShippedContent) {
  engine::World world;
  EXPECT_EQ(content::GameContent(world).levels.size(), Shipped().levels.size());
  EXPECT_EQ(&content::ContentOf(world), world.service<content::ContentLibrary>());
}

// A runtime on a data folder makes its own clips (cached there); one without plays the
// process's shared library, which no runtime's settings change.
TEST(ContentWorlds, EachRuntimeOnADataFolderHasItsOwnClips) {
  engine::log::SetQuiet(true);
  const auto dir = std::filesystem::temp_directory_path() / ("stuntbike-clips-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  auto options = testing_support::TestOptions();
  options.inMemoryStore = false;
  options.keepSoundSamples = false;
  options.dataDir = dir / "a";
  {
    app::Runtime a(options);
    options.dataDir = dir / "b";
    app::Runtime b(options);
    app::Runtime shared(testing_support::TestOptions());
    const SoundLibrary& clipsA = SoundClipsOf(a.world);
    const SoundLibrary& clipsB = SoundClipsOf(b.world);
    EXPECT_NE(&clipsA, &clipsB);
    EXPECT_NE(clipsA.coinSound, clipsB.coinSound);
    EXPECT_NE(&clipsA, &SharedSoundLibrary());
    EXPECT_EQ(&SoundClipsOf(shared.world), &SharedSoundLibrary());
    clipsA.Wait();
    EXPECT_FALSE(clipsA.coinSound->HoldsSamples()) << "this runtime keeps lengths only";
    EXPECT_TRUE(std::filesystem::exists(SoundCacheDir(dir / "a") / "coinSound.flac"));
  }
  std::filesystem::remove_all(dir);
  engine::log::SetQuiet(false);
}

}  // namespace
