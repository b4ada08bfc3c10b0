#include <gtest/gtest.h>

#include <sstream>

#include "app/runtime.h"
#include "app/script.h"
#include "app/script_runner.h"
#include <nlohmann/json.hpp>

#include "engine/core/inspectable.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/world.h"

namespace {

TEST(ScriptParse, ReadsEveryCommandKind) {
  auto r = app::ParseScript(
      "# comment\n\nwait 1.5\nwait real 2\nwait frames 3\nkey down 304\nkey press 32\n"
      "store set int TotalCoins 500\nstore set text LastRewardTime 2026-12-23T06:20:06.1234567+00:00\n"
      "store set text Greeting hello there  \nstore get TotalCoins\nclock advance 86400\ndump\ntrace on\n"
      "watch Canvas/Coins\ntap Canvas/Menu/Play\ndrag Canvas/Music 0 0.5 1 0.5\nscene 1\ntimescale 0\n");
  ASSERT_TRUE(r.ok()) << r.error;
  ASSERT_EQ(r.commands.size(), 17u);
  EXPECT_EQ(r.commands[0].line, 3);
  EXPECT_EQ(r.commands[6].args.back(), "2026-12-23T06:20:06.1234567+00:00");
  EXPECT_EQ(r.commands[7].args.back(), "hello there");
}

TEST(ScriptParse, BadLinesNameTheirLine) {
  struct Case {
    const char* text;
    const char* fragment;
  };
  const Case cases[] = {
      {"wait 1\nwiat 2\n", "line 2: unknown command 'wiat'"},
      {"wait soon\n", "line 1: wait needs a number"},
      {"wait frames 1.5\n", "whole number"},
      {"key down shift\n", "key code must be a whole number"},
      {"key hold 32\n", "unknown key action"},
      {"store set int Coins many\n", "whole number"},
      {"store set bool X 1\n", "unknown store type"},
      {"trace maybe\n", "trace on|off"},
      {"drag A 0 0 1\n", "drag PATH"},
      {"dump now\n", "expected"},
  };
  for (const Case& c : cases) {
    auto r = app::ParseScript(c.text);
    EXPECT_FALSE(r.ok()) << c.text;
    EXPECT_NE(r.error.find(c.fragment), std::string::npos) << c.text << " -> " << r.error;
    EXPECT_TRUE(r.commands.empty());
  }
}

class ScriptRun : public ::testing::Test {
protected:
  void SetUp() override {
    engine::log::SetQuiet(true);
    app::RuntimeOptions o;
    o.inMemoryStore = true;
    o.audio = app::AudioOutput::None;
    o.writeLogFile = false;
    o.seed = 1;
    rt = std::make_unique<app::Runtime>(o);
  }
  void TearDown() override { engine::log::SetQuiet(false); }
  int Run(const std::string& text) {
    auto parsed = app::ParseScript(text);
    EXPECT_TRUE(parsed.ok()) << parsed.error;
    app::ScriptRunner runner(*rt, out);
    return runner.Run(parsed.commands);
  }
  std::unique_ptr<app::Runtime> rt;
  std::ostringstream out;
};

TEST_F(ScriptRun, WaitsAdvanceTheRightClock) {
  EXPECT_EQ(Run("scene 1\nwait 2\ntimescale 0\nwait real 1\nwait frames 6\n"), 0);
  EXPECT_NEAR(rt->world.clock().time, 2.0, 1.0 / 60);
  EXPECT_NEAR(rt->world.clock().realTime, 3.1, 1.0 / 60);
}

TEST_F(ScriptRun, GameWaitWhilePausedStopsTheRunWithItsLine) {
  EXPECT_EQ(Run("timescale 0\nwait 1\n"), 2);
  EXPECT_NE(out.str().find("script stopped at line 2"), std::string::npos) << out.str();
}

TEST_F(ScriptRun, StoreClockAndDump) {
  auto before = rt->deviceClock.Now();
  EXPECT_EQ(Run("scene 1\nstore set int TotalCoins 350\nstore set text Name a b\nstore get TotalCoins\n"
                "store get Missing\nclock advance 3600\ndump\n"),
            0);
  EXPECT_GE(rt->deviceClock.Now() - before, std::chrono::seconds(3600));
  const std::string s = out.str();
  EXPECT_NE(s.find(R"({"key":"TotalCoins","value":350})"), std::string::npos) << s;
  EXPECT_NE(s.find(R"({"key":"Missing","value":null})"), std::string::npos) << s;
  EXPECT_NE(s.find("\"scene\": 1"), std::string::npos);
  EXPECT_NE(s.find("\"Name\": \"a b\""), std::string::npos);
  EXPECT_NE(s.find("\"FirstTimeLoaded\": 1"), std::string::npos);
}

TEST_F(ScriptRun, TraceStampsLogLinesEventsAndSceneLoads) {
  EXPECT_EQ(Run("trace on\nscene 1\nwait 1\n"), 0);
  engine::log::Info("after the run");  // the runner is gone: no trace
  const std::string s = out.str();
  EXPECT_NE(s.find("t=0.017 scene \"1 menu\""), std::string::npos) << s;  // at the end of the first frame
  EXPECT_EQ(s.find("after the run"), std::string::npos);
}

// A component that shows its state lands in the dump under "state", one section each.
class Gauge : public engine::Component, public engine::Inspectable {
public:
  explicit Gauge(int v) : value(v) {}
  int value;
  std::string InspectName() const override { return "gauge"; }
  void Inspect(nlohmann::json& out) const override { out["value"] = value; }
};

TEST_F(ScriptRun, DumpShowsInspectableState) {
  rt->world.Build("A", [](engine::Object& o) { o.AddComponent<Gauge>(3); });
  rt->world.Build("B", [](engine::Object& o) { o.AddComponent<Gauge>(4); });
  EXPECT_EQ(Run("dump\n"), 0);
  auto j = nlohmann::json::parse(out.str());
  EXPECT_EQ(j["state"]["gauge"]["value"], 3) << out.str();
  EXPECT_EQ(j["state"]["gauge#2"]["value"], 4);
}

}  // namespace
