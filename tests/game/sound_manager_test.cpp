#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <unistd.h>

#include <nlohmann/json.hpp>
#include <sstream>

#include "app/script.h"
#include "app/script_runner.h"
#include "engine/ui/canvas.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_factory.h"
#include "game/scenes/scenes.h"
#include "game/state/sound_manager.h"
#include "game/state/sound_mixers.h"
#include "tests/game/game_fixture.h"

using namespace game;
using testing_support::GameTest;

namespace {

// A settings panel wired the way the scenes wire it.
SoundManager& BuildPanel(engine::World& world, bool active = true) {
  // Filled in by the build callback and dereferenced after Build returns, so the callback has to
  // have run by then.
  SoundManager* manager = nullptr;
  world.Build("Canvas", [&](engine::Object& root) {
    root.AddComponent<engine::Canvas>();
    engine::Object& panel = engine::CreateStretched(world, root, "Settings");
    // Both sliders start at 0, which differs from the stored 0.2 and 0.5, so loading those values
    // is a change and fires the listeners.
    auto& music = engine::CreateSlider(world, panel, "Music", {engine::UiAnchor::Top, {0, 100}, {300, 40}}, 0, 1, 0);
    auto& sfx = engine::CreateSlider(world, panel, "SFX", {engine::UiAnchor::Top, {0, 200}, {300, 40}}, 0, 1, 0);
    auto& quality = engine::CreateLabel(world, panel, "Quality", {engine::UiAnchor::Top, {0, 300}, {300, 40}}, "", 24);
    auto& m = panel.AddComponent<SoundManager>();
    auto* mixers = world.service<SoundMixers>();
    m.musicMixer = mixers->music;
    m.sfxMixer = mixers->sfx;
    m.musicSlider = &music;
    m.sfxSlider = &sfx;
    m.qualityText = &quality;
    m.qualityStrings = {"Low", "Medium", "High"};
    // The listeners belong to the sliders and could fire after the manager is gone. The weak
    // reference turns such a late event into nothing instead of a call through a dangling pointer.
    engine::WeakRef<SoundManager> ref(&m);
    music.onValueChanged.AddListener([ref](float) { if (ref) ref->SetMusic(); });
    sfx.onValueChanged.AddListener([ref](float) { if (ref) ref->SetSFX(); });
    // With active false the panel is returned closed but fully wired, so a test can move the
    // sliders before the manager opens.
    panel.SetActive(active);
    manager = &m;
  });
  return *manager;
}

class SoundManagerTest : public GameTest {
protected:
  void SetUp() override {
    GameTest::SetUp();
    BuildPersistentObjects(world());  // first-run defaults
  }
  float Db(const engine::AudioMixerPtr& mixer, const char* name) {
    // Starts at a level no case expects, so a lookup that leaves it untouched also fails the
    // caller's comparison.
    float db = 1234;
    EXPECT_TRUE(mixer->GetFloat(name, db));
    return db;
  }
};

TEST_F(SoundManagerTest, OpeningThePanelLoadsTheStoredValuesIntoSlidersAndMixers) {
  SoundManager& m = BuildPanel(world());
  EXPECT_FLOAT_EQ(m.musicSlider->value(), 0.2f);
  EXPECT_FLOAT_EQ(m.sfxSlider->value(), 0.5f);
  EXPECT_EQ(m.qualityPrefs, 1);
  EXPECT_EQ(m.qualityText->text, "Medium");
  // Only through the sliders' value-changed events.
  EXPECT_NEAR(Db(m.musicMixer, "MusicVol"), 20 * std::log10(0.2f), 1e-3);
  EXPECT_NEAR(Db(m.sfxMixer, "SFXVol"), -6.0206f, 1e-3);
}

TEST_F(SoundManagerTest, SliderValuesBecomeDecibelsAndAreStored) {
  SoundManager& m = BuildPanel(world());
  struct Case {
    float value;
    float db;
  };
  // The level is 20·log10(value): 0.5 gives -6.0206 and 0.1 gives -20. Zero has no finite
  // logarithm, so the fixed silent level is expected there. Each value differs from the one before
  // it, so every SetValue is a real change and fires its event.
  const Case cases[] = {{1.0f, 0.0f}, {0.5f, -6.0206f}, {0.1f, -20.0f}, {0.0f, engine::AudioMixer::kSilentDecibels}};
  for (const Case& c : cases) {
    m.musicSlider->SetValue(c.value);
    m.sfxSlider->SetValue(c.value);
    EXPECT_FLOAT_EQ(store().GetFloat("MusicPrefs"), c.value);
    EXPECT_FLOAT_EQ(store().GetFloat("SFXPrefs"), c.value);
    EXPECT_NEAR(Db(m.musicMixer, "MusicVol"), c.db, 1e-3) << c.value;
    EXPECT_NEAR(Db(m.sfxMixer, "SFXVol"), c.db, 1e-3) << c.value;
  }
}

TEST_F(SoundManagerTest, QualityWrapsBothWaysAndIsStored) {
  SoundManager& m = BuildPanel(world());
  struct Step {
    int id;
    int expected;
  };
  // From 1: next, next (wraps to 0), previous (wraps to 2), previous, any non-zero is previous.
  const Step steps[] = {{0, 2}, {0, 0}, {1, 2}, {1, 1}, {-7, 0}, {5, 2}};
  for (const Step& s : steps) {
    // The size of a non-zero id does not matter: -7 goes from 1 to 0 and 5 goes from 0 to 2, one
    // step each.
    m.SetQualitySettings(s.id);
    EXPECT_EQ(m.qualityPrefs, s.expected);
    EXPECT_EQ(store().GetInt("Quality"), s.expected);
    EXPECT_EQ(m.qualityText->text, m.qualityStrings[static_cast<std::size_t>(s.expected)]);
  }
}

TEST_F(SoundManagerTest, AStoredQualityOutsideTheStepsIsShownAsTheMiddleOne) {
  // Has to be stored before the panel is built, because the panel reads it on opening. Clamping 9
  // to the last of the three names would give 2, so the expected 1 tells a fallback from a clamp.
  store().SetInt("Quality", 9);
  SoundManager& m = BuildPanel(world());
  EXPECT_EQ(m.qualityPrefs, 1);
  EXPECT_EQ(m.qualityText->text, "Medium");
}

TEST(SoundManagerRestart, ASecondLaunchKeepsAChangedVolume) {
  engine::log::SetQuiet(true);
  auto dir = std::filesystem::temp_directory_path() / ("stuntbike-test-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  auto options = testing_support::TestOptions();
  options.inMemoryStore = false;
  options.dataDir = dir;
  {
    app::Runtime first(options);
    BuildPersistentObjects(first.world);
    BuildPanel(first.world).musicSlider->SetValue(0.7f);
  }
  {
    app::Runtime second(options);
    BuildPersistentObjects(second.world);  // not a first launch: defaults stay unwritten
    SoundManager& m = BuildPanel(second.world);
    EXPECT_FLOAT_EQ(second.store->GetFloat("MusicPrefs"), 0.7f);
    EXPECT_FLOAT_EQ(m.musicSlider->value(), 0.7f);
  }
  // Each runtime's clip workers, writing the cache into dir, were joined with its world.
  std::filesystem::remove_all(dir);
  engine::log::SetQuiet(false);
}

}  // namespace

namespace {

// A slider fires its change only when its value changes: a panel whose sliders already
// stand at the stored values must still write the mixers when it loads them.
TEST_F(SoundManagerTest, SlidersAlreadyAtTheStoredValuesStillSetTheMixers) {
  SoundManager& m = BuildPanel(world(), false);
  m.musicSlider->SetValue(0.2f);  // the first-run values, before the panel opens
  m.sfxSlider->SetValue(0.5f);
  // Moving the sliders may already have set the mixers through the listeners. Putting both at 0
  // dB, which neither stored value gives, means the levels checked below can only come from
  // opening the panel.
  m.musicMixer->SetFloat("MusicVol", 0.0f);
  m.sfxMixer->SetFloat("SFXVol", 0.0f);
  m.object().SetActive(true);
  EXPECT_NEAR(Db(m.musicMixer, "MusicVol"), 20 * std::log10(0.2f), 1e-3);
  EXPECT_NEAR(Db(m.sfxMixer, "SFXVol"), -6.0206f, 1e-3);
}

}  // namespace

namespace {

// A first launch as a player makes it: the consent accepted, the menu loads; the mixers
// carry the first-run slider values (music 0.2, effects 0.5) before the settings panel
// was ever opened.
using FirstLaunchSound = GameTest;

TEST_F(FirstLaunchSound, TheMenuPlaysAtTheFirstRunVolumes) {
  std::ostringstream out;
  auto parsed = app::ParseScript("scene 0\nwait 1\ntap Canvas/Safe/Area/Privacy/Card/Accept\nwait 8\ndump\n");
  ASSERT_TRUE(parsed.ok()) << parsed.error;
  app::ScriptRunner runner(*rt, out);
  ASSERT_EQ(runner.Run(parsed.commands), 0) << out.str();
  std::string s = out.str();
  nlohmann::json j = nlohmann::json::parse(s.substr(s.find("{\n"), s.rfind('}') - s.find("{\n") + 1));
  ASSERT_EQ(j["scene"], 1) << s;
  EXPECT_FALSE(j["labels"].contains("Canvas/Settings/Card/Title"));  // never opened
  EXPECT_NEAR(j["mixers"]["SFXVol"].get<double>(), -6.02, 0.01) << j["mixers"].dump();
  EXPECT_NEAR(j["mixers"]["MusicVol"].get<double>(), -13.98, 0.01) << j["mixers"].dump();
}

}  // namespace
