/*
 * Runs the menu side of the game at one fixed moment and offers short helpers to load it, tap it,
 * read labels and fetch components. SetUp attaches three listeners that feed `sequence` and
 * `logLines`, and TearDown detaches them while the runtime is still alive. A test usually fills
 * the store with ReturningPlayer, adjusts single keys, and only then calls LoadMenu, so the scene
 * is built on the stored values.
 */
#pragma once
// Scene tests of the front end: the whole runtime, taps through the interface driver,
// the device clock fixed, and a record of analytics events and sounds in order.
#include <chrono>
#include <string>
#include <vector>

#include "engine/audio/audio_system.h"
#include "engine/core/object.h"
#include "engine/platform/iso_time.h"
#include <ctime>
#include "engine/ui/text.h"
#include "engine/ui/ui_driver.h"
#include "engine/ui/ui_system.h"
#include "game/scenes/scenes.h"
#include "tests/game/game_fixture.h"

namespace testing_support {

// timegm reads the fields as UTC, so the result does not depend on the machine's time zone. A tm
// counts years from 1900 and months from 0: At(2026, 12, 23) fills in 126, 11 and 23 and gives
// noon.
inline engine::CalendarTime At(int y, unsigned m, unsigned d, int h = 12) {
  std::tm tm{};
  tm.tm_year = y - 1900;
  tm.tm_mon = static_cast<int>(m) - 1;
  tm.tm_mday = static_cast<int>(d);
  tm.tm_hour = h;
  return std::chrono::system_clock::from_time_t(timegm(&tm));
}

class FrontendTest : public GameTest {
protected:
  void SetUp() override {
    GameTest::SetUp();
    // One hour after the LastRewardTime that ReturningPlayer stores, so both fall on the same day;
    // move the two dates together.
    rt->deviceClock.FixAt(At(2026, 12, 23));
    listener_ = rt->audio->AddClipStartListener([this](const engine::ClipStartEvent& e) {
      sequence.push_back(std::string(e.source == "Music" ? "music " : "sfx ") + std::string(e.clip));
    });
    rt->analytics.onEvent = [this](const engine::RecordedEvent& e) { sequence.push_back("event " + e.name); };
    logListener_ = engine::log::AddListener([this](engine::log::Level, std::string_view line) {
      logLines.emplace_back(line);
    });
  }
  void TearDown() override {
    // The callbacks write into members of this class, which are destroyed before the base class's
    // `rt`, and the log's listener list is not part of the runtime at all. Each must therefore be
    // detached here.
    rt->audio->RemoveClipStartListener(listener_);
    rt->analytics.onEvent = nullptr;
    engine::log::RemoveListener(logListener_);
    GameTest::TearDown();
  }

  // A returning player: consent given, menu seen, today's reward claimed.
  void ReturningPlayer() {
    // The first-run defaults, as the first launch wrote them.
    store().SetInt("FirstTimeLoaded", 1);
    store().SetFloat("MusicPrefs", 0.2f);
    store().SetFloat("SFXPrefs", 0.5f);
    store().SetInt("Quality", 1);
    store().SetInt("Mode1Pref", 0);
    store().SetInt("Car001", 1);
    store().SetInt("FirstTimePrivacy", 1);
    store().SetInt("FirstLoad", 1);
    store().SetString("LastRewardTime", "2026-12-23T11:00:00.0000000+00:00");
    store().SetInt("LastReward", 1);
  }
  void LoadMenu() {
    world().LoadScene(game::kMenuScene);
    // The load happens at the end of the first frame and the scene starts in the second.
    Frames(2);
  }
  engine::UiDriver& driver() {
    if (!driver_) driver_ = std::make_unique<engine::UiDriver>(*rt->ui);
    return *driver_;
  }
  void Tap(const std::string& path) {
    std::string err = driver().Tap(path);
    // A failed ASSERT returns from Tap only: the frame below is skipped, but the calling test goes
    // on.
    ASSERT_EQ(err, "") << path;
    Frames(1);
  }
  std::string Label(const std::string& path) { return driver().ReadText(path).value_or("(none)"); }
  bool Active(const std::string& path) {
    engine::Object* o = world().Find(path);
    return o && o->activeInHierarchy();
  }
  template <class T>
  T& Get(const std::string& path) {
    engine::Object* o = world().Find(path);
    EXPECT_TRUE(o) << path;
    T* c = o ? o->GetComponent<T>() : nullptr;
    EXPECT_TRUE(c) << path;
    return *c;
  }
  // Runs frames of `dt` until `seconds` of game time passed.
  void Run(double seconds, double dt = 1.0 / 60.0) {
    // The small allowance keeps rounding in the summed frame times from costing an extra frame.
    // Game time must be moving, or the loop has no end.
    double until = world().clock().time + seconds - 1e-9;
    while (world().clock().time < until) world().Frame(dt);
  }
  std::vector<std::string> Events() const {
    std::vector<std::string> out;
    for (const auto& e : rt->analytics.events()) out.push_back(e.name);
    return out;
  }
  std::vector<std::string> sequence;  // events and sounds in the order they happened
  std::vector<std::string> logLines;  // written during this test
  bool LogHas(const std::string& text) const {
    for (const auto& line : logLines)
      if (line.find(text) != std::string::npos) return true;
    return false;
  }

  static constexpr const char* kMenu = "Canvas/Safe/Area/Menu";
  static constexpr const char* kGarage = "Canvas/Safe/Area/Garage";
  static constexpr const char* kLevels = "Canvas/Safe/Area/Levels";
  static constexpr const char* kCoins = "Canvas/Safe/Area/Coins/Amount";
  static constexpr const char* kWindow = "Canvas/DailyReward/Window";

private:
  int listener_ = 0;
  int logListener_ = 0;
  std::unique_ptr<engine::UiDriver> driver_;
};

}  // namespace testing_support
