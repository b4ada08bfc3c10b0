#pragma once
// A whole game runtime for scene tests: in-memory store, no sound device, scenes
// registered, a fixed seed. Tests advance it frame by frame.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "app/runtime.h"
#include "app/script.h"
#include "app/script_runner.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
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

// A game test driven by scenario scripts: Run gives the runner's status, its output
// gathers in `out`.
class ScriptGameTest : public GameTest {
protected:
  int Run(const std::string& text) {
    auto parsed = app::ParseScript(text);
    EXPECT_TRUE(parsed.ok()) << parsed.error;
    app::ScriptRunner runner(*rt, out);
    return runner.Run(parsed.commands);
  }
  // The last "dump" in the output.
  nlohmann::json LastDump() const {
    std::string s = out.str();
    auto at = s.rfind("\n{\n");
    at = at == std::string::npos ? s.find("{\n") : at + 1;
    return nlohmann::json::parse(s.substr(at, s.rfind('}') - at + 1));
  }
  // Whether the object at `path` is there and shown.
  bool Shown(const char* path) {
    engine::Object* o = world().Find(path);
    return o && o->activeInHierarchy();
  }
  std::ostringstream out;
};

}  // namespace testing_support
