#pragma once
// A game runtime with the ad controller made from its template and the stand-in
// networks at hand; records every log line (and the thread that wrote it).
#include <algorithm>
#include <cmath>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/ads/ad_overlay.h"
#include "engine/ads/admob_stand_in.h"
#include "engine/ads/pulse_ads_stand_in.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "game/ads/ads_controller.h"
#include "tests/game/game_fixture.h"

namespace testing_support {

class AdsTest : public GameTest {
protected:
  struct Line {
    std::string text;
    std::thread::id thread;
  };

  void SetUp() override {
    GameTest::SetUp();
    listener_ = engine::log::AddListener([this](engine::log::Level, std::string_view line) {
      std::lock_guard lock(mutex_);
      lines_.push_back({std::string(line), std::this_thread::get_id()});
    });
  }
  void TearDown() override {
    engine::log::RemoveListener(listener_);
    GameTest::TearDown();
  }

  // A new runtime for the next case of a table (the log record starts over).
  void Fresh() {
    rt = std::make_unique<app::Runtime>(TestOptions());
    ClearLines();
  }
  game::AdsController& ads() { return *game::AdsController::Instance(world()); }
  engine::AdMobStandIn& admob() { return *rt->admob; }
  engine::PulseAdsStandIn& pulse() { return *rt->pulseAds; }
  engine::Device& device() { return rt->deviceInfo; }
  engine::AdOverlay& overlay() { return *rt->adOverlay; }

  // Runs frames of 1/60 s for this many real seconds.
  void Seconds(double s, double dt = 1.0 / 60.0) { Frames(static_cast<int>(std::lround(s / dt)), dt); }
  // Controller made, networks started, every ad kind loaded (about 3.6 s).
  game::AdsController& Started() {
    game::AdsController& c = ads();
    Seconds(4);
    return c;
  }

  std::vector<std::string> Lines() {
    std::lock_guard lock(mutex_);
    std::vector<std::string> out;
    for (auto& l : lines_) out.push_back(l.text);
    return out;
  }
  int Count(const std::string& text) {
    auto l = Lines();
    return static_cast<int>(std::count(l.begin(), l.end(), text));
  }
  std::vector<Line> Raw() {
    std::lock_guard lock(mutex_);
    return lines_;
  }
  void ClearLines() {
    std::lock_guard lock(mutex_);
    lines_.clear();
  }
  static bool Shown(const engine::WeakRef<engine::Object>& o) { return o && o->activeSelf(); }

private:
  std::mutex mutex_;
  std::vector<Line> lines_;
  int listener_ = 0;
};

}  // namespace testing_support
