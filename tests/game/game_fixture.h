#pragma once
// A whole game runtime for scene tests: in-memory store, no sound device, scenes
// registered, a fixed seed. Tests advance it frame by frame.
#include <gtest/gtest.h>

#include <memory>

#include "app/runtime.h"
#include "engine/core/log.h"
#include "game/sound_library/sound_library.h"

namespace testing_support {

inline app::RuntimeOptions TestOptions() {
  app::RuntimeOptions o;
  o.inMemoryStore = true;
  o.audio = app::AudioOutput::None;
  o.seed = 1234;
  o.writeLogFile = false;
  return o;
}

class GameTest : public ::testing::Test {
protected:
  // The clips are made in the background: waiting for them keeps every run's sounds alike.
  void SetUp() override {
    engine::log::SetQuiet(true);
    game::SoundClipsOf(rt->world).Wait();
  }
  void TearDown() override { engine::log::SetQuiet(false); }
  std::unique_ptr<app::Runtime> rt = std::make_unique<app::Runtime>(TestOptions());
  engine::World& world() { return rt->world; }
  engine::SettingsStore& store() { return *rt->store; }
  void Frames(int n, double dt = 1.0 / 60.0) {
    for (int i = 0; i < n; ++i) rt->world.Frame(dt);
  }
};

}  // namespace testing_support
