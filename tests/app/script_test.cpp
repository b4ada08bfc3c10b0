#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <thread>

#include "app/runtime.h"
#include "engine/render/render_scene.h"
#include "app/script.h"
#include "app/script_runner.h"
#include <nlohmann/json.hpp>

#include "engine/core/inspectable.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/platform/app_lifecycle.h"
#include "engine/ui/button.h"
#include "engine/ui/touch_list.h"
#include "engine/ui/ui_system.h"
#include "engine/ui/ui_factory.h"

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
  // A text value runs to the end of the line as one argument: inner spaces stay and the two
  // trailing ones are dropped.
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
      {"drag A 0 0 1 1 5 6\n", "drag PATH X0 Y0 X1 Y1 [FRAMES]"},
      {"dump now\n", "expected"},
  };
  for (const Case& c : cases) {
    auto r = app::ParseScript(c.text);
    EXPECT_FALSE(r.ok()) << c.text;
    EXPECT_NE(r.error.find(c.fragment), std::string::npos) << c.text << " -> " << r.error;
    EXPECT_TRUE(r.commands.empty());
  }
}

// Numbers are read once, the same way when a line is read and when it runs: a number out
// of what its command takes (or not wholly a number) stops the script before it starts.
TEST(ScriptParse, NumbersOutOfRangeOrMalformedAreRefusedAtRead) {
  using namespace std::string_literals;
  struct Case {
    std::string text;
    const char* fragment;
  };
  const Case cases[] = {
      {"store set float K 1e40\n", "line 1: store set float"},
      {"wait 1\nwait 1e400\n", "line 2: wait needs a number of seconds"},
      {"timescale 1e999\n", "line 1: expected: timescale X"},
      {"clock advance 1e400\n", "line 1: clock advance"},
      {"drag P 1e40 0 0 0\n", "line 1: drag positions"},
      {"drag P 0 0 1 1 0\n", "line 1: drag frames must be a whole number from 1 to 100000"},
      {"drag P 0 0 1 1 2.5\n", "line 1: drag frames"},
      {"drag P 0 0 1 1 100001\n", "line 1: drag frames"},
      {"wait \0\n"s, "line 1: wait needs a number of seconds from 0 to 3600, got '\\x00' (in \"wait \\x00\")"},
      {"wait 1\0\n"s, "line 1: wait needs"},
      {"key down 99999\n", "line 1: key code must be a whole number from 0 to 511"},
      {"wait -3\n", "line 1: wait needs"},
      {"wait frames -1\n", "line 1: wait frames"},
      {"timescale -5\n", "line 1: expected: timescale"},
      {"timescale nan\n", "line 1: expected: timescale"},
      {"wait inf\n", "line 1: wait needs"},
      {"store set int K 99999999999\n", "fits an int"},
      {"scene 99999\n", "line 1: expected: scene"},
  };
  for (const Case& c : cases) {
    auto r = app::ParseScript(c.text);
    EXPECT_FALSE(r.ok()) << c.text;
    EXPECT_NE(r.error.find(c.fragment), std::string::npos) << c.text << " -> " << r.error;
    EXPECT_TRUE(r.commands.empty());
  }
}

// Gives each test a fresh runtime with its store in memory, no sound output, no log file and a
// fixed seed, so nothing carries over from one test to the next. Logging is quiet for the length
// of the test and switched back in TearDown.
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
  // Parses and plays one script, returning the runner's result. The runner lives only for this
  // call, so tracing ends with it, while rt and out persist: output piles up until a test clears
  // it with out.str("").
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
  // Game time stops at 2.0 because the later waits happen at time scale 0. Real time goes on: 2 s,
  // plus 1 s, plus 6 frames of 1/60 s, makes 3.1 s.
  EXPECT_NEAR(rt->world.clock().time, 2.0, 1.0 / 60);
  EXPECT_NEAR(rt->world.clock().realTime, 3.1, 1.0 / 60);
}

TEST_F(ScriptRun, GameWaitWhilePausedStopsTheRunWithItsLine) {
  EXPECT_EQ(Run("timescale 0\nwait 1\n"), 2);
  EXPECT_NE(out.str().find("script stopped at line 2"), std::string::npos) << out.str();
}

TEST_F(ScriptRun, GameWaitEndsWhenTheGameStopsTime) {
  // The game pausing itself (time scale 0) mid-wait must not leave the run spinning.
  engine::HookHandle pauser = rt->world.AddHook(engine::Phase::FrameStart, engine::HookOrder::Test, [this](double) {
    if (rt->world.clock().time > 0.5) rt->world.SetTimeScale(0);
  });
  EXPECT_EQ(Run("wait 2\n"), 2);
  EXPECT_NE(out.str().find("the game set the time scale to 0"), std::string::npos) << out.str();
}

TEST_F(ScriptRun, HugeTimeScaleStillStepsFrames) {
  EXPECT_EQ(Run("timescale 100\nwait frames 2\nwait 10\n"), 0);
  // One frame covers 100/60, about 1.67 s of game time, so the 10 s wait takes 6 frames on top of
  // the 2 asked for first. A large scale makes each frame longer; it does not skip frames.
  EXPECT_EQ(rt->world.clock().frame, 2 + 6);  // 10 s at 100 x 1/60 s a frame
}

// A tap that cannot reach its widget (hidden, covered by an overlay, a button that takes
// no taps now) runs on, as a player's would, but the run says why.
TEST_F(ScriptRun, TapThatMissesItsWidgetSaysWhy) {
  engine::World& w = rt->world;
  engine::Object& canvas = engine::CreateCanvas(w, "Canvas");
  int taps = 0;
  engine::Button& next = engine::CreateButton(w, canvas, "Next", {engine::UiAnchor::Center, {0, 0}, {240, 90}}, "NEXT");
  next.onClick.AddListener([&] { ++taps; });
  engine::CreateButton(w, canvas, "Hidden", {engine::UiAnchor::Center, {0, 200}, {240, 90}}, "X")
      .object()
      .SetActive(false);
  engine::Object& overlay = engine::CreateCanvas(w, "Overlay", {1280, 720}, 10);
  engine::Object& dim = engine::CreateStretched(w, overlay, "Dim");
  engine::CreateImage(w, dim, "Shade", {engine::UiAnchor::Center, {0, 0}, {1280, 720}}, {0, 0, 0, 0.5f});

  EXPECT_EQ(Run("tap Canvas/Next\ntap Canvas/Hidden\n"), 0);
  // The search matches the start of a path, so it holds whether the hit is reported on Dim itself
  // or on something below it, such as Shade.
  EXPECT_NE(out.str().find("note: tap Canvas/Next: it landed on Overlay/Dim"), std::string::npos) << out.str();
  EXPECT_NE(out.str().find("note: tap Canvas/Hidden: the widget is hidden"), std::string::npos) << out.str();
  EXPECT_EQ(taps, 0);

  // With the overlay gone the tap reaches the button, so the only thing left to stop it is
  // interactable, and the note has to give that reason.
  overlay.SetActive(false);
  next.interactable = false;
  // Emptied before each further run, or the notes of the earlier taps would satisfy this search
  // and break the later one that expects no note.
  out.str("");
  EXPECT_EQ(Run("tap Canvas/Next\n"), 0);
  EXPECT_NE(out.str().find("note: tap Canvas/Next: the button does not take taps now"), std::string::npos)
      << out.str();
  next.interactable = true;
  out.str("");
  EXPECT_EQ(Run("tap Canvas/Next\n"), 0);
  EXPECT_EQ(out.str().find("note:"), std::string::npos) << out.str();
  EXPECT_EQ(taps, 1);
}

// A held drag is what a component reading the fingers frame by frame sees of a real
// one: down in one frame, then moving by even steps in each later frame, then lifted.
// Without a frame count the whole drag stays one frame.
TEST_F(ScriptRun, HeldDragMovesTheFingerFrameByFrame) {
  engine::World& w = rt->world;
  engine::Object& canvas = engine::CreateCanvas(w, "Canvas");
  engine::CreateStretched(w, canvas, "Pad");
  struct Seen {
    engine::TouchPhase phase;
    float x;
  };
  std::vector<std::vector<Seen>> frames;
  engine::HookHandle spy = w.AddHook(engine::Phase::LateFrame, engine::HookOrder::Test, [&](double) {
    std::vector<Seen> now;
    for (const engine::Touch& t : rt->ui->touches().touches()) now.push_back({t.phase, t.position.x});
    frames.push_back(now);
  });

  ASSERT_EQ(Run("drag Canvas/Pad 0.1 0.5 0.9 0.5 30\n"), 0) << out.str();
  ASSERT_EQ(frames.size(), 31u);
  ASSERT_EQ(frames.front().size(), 1u);
  EXPECT_EQ(frames.front()[0].phase, engine::TouchPhase::Began);
  const float step = frames[1][0].x - frames[0][0].x;
  EXPECT_GT(step, 0.0f);
  for (std::size_t i = 1; i < 30; ++i) {
    ASSERT_EQ(frames[i].size(), 1u) << "frame " << i;
    EXPECT_EQ(frames[i][0].phase, engine::TouchPhase::Moved) << "frame " << i;
    EXPECT_NEAR(frames[i][0].x - frames[i - 1][0].x, step, 0.01f) << "frame " << i;
  }
  ASSERT_EQ(frames.back().size(), 1u);
  EXPECT_EQ(frames.back()[0].phase, engine::TouchPhase::Ended);
  EXPECT_NEAR(frames.back()[0].x - frames.front()[0].x, 30 * step, 0.05f);
  EXPECT_EQ(rt->ui->touches().touchCount(), 0);

  frames.clear();
  ASSERT_EQ(Run("drag Canvas/Pad 0.1 0.5 0.9 0.5\n"), 0) << out.str();
  ASSERT_EQ(frames.size(), 1u);
}

TEST_F(ScriptRun, UnknownSceneStopsTheRun) {
  // The number is within what the parser takes, unlike 99999 in the range test, so the missing
  // scene is found only when the command runs.
  EXPECT_EQ(Run("scene 99\n"), 2);
  EXPECT_NE(out.str().find("there is no scene 99"), std::string::npos) << out.str();
}

// Keys, stored texts and log lines may hold any bytes; the output stays valid JSON lines.
TEST_F(ScriptRun, InvalidUtf8IsWrittenAsReplacementCharacters) {
  using namespace std::string_literals;
  // The byte C3 opens a two-byte UTF-8 sequence but 28 is a plain "(", so only C3 is replaced and
  // the bracket survives. The byte FF can never occur in UTF-8. The replacement character itself
  // is written as the bytes EF BF BD.
  EXPECT_EQ(Run("trace on\nstore set text Name \xC3\x28\nstore get \xff\necho x\n"), 0);
  engine::log::SetQuiet(true);
  {
    app::ScriptRunner runner(*rt, out);
    runner.SetTrace(true);
    engine::log::Info("bad \xfe byte");
    auto parsed = app::ParseScript("store get Name\ndump\n");
    ASSERT_TRUE(parsed.ok());
    EXPECT_EQ(runner.Run(parsed.commands), 0);
  }
  const std::string s = out.str();
  EXPECT_NE(s.find("{\"key\":\"\xEF\xBF\xBD\",\"value\":null}"), std::string::npos) << s;
  EXPECT_NE(s.find("log \"bad \xEF\xBF\xBD byte\""), std::string::npos) << s;
  EXPECT_NE(s.find("{\"key\":\"Name\",\"value\":\"\xEF\xBF\xBD(\"}"), std::string::npos) << s;
  // The dump is spread over several lines and so opens with a brace and a line break, while store
  // answers are compact. That finds its start, and parsing to the end of the output also proves
  // that nothing follows it.
  auto dumpAt = s.find("{\n");
  ASSERT_NE(dumpAt, std::string::npos) << s;
  auto j = nlohmann::json::parse(s.substr(dumpAt));
  EXPECT_EQ(j["store"]["Name"], "\xEF\xBF\xBD(");
}

TEST(ScriptFile, DirectoryOrMissingFileIsRefused) {
  std::string text, error;
  EXPECT_FALSE(app::ReadScriptFile(std::filesystem::temp_directory_path(), text, error));
  EXPECT_NE(error.find("is a directory"), std::string::npos) << error;
  EXPECT_FALSE(app::ReadScriptFile("/nonexistent/script.txt", text, error));
  EXPECT_NE(error.find("no such file"), std::string::npos) << error;
}

TEST_F(ScriptRun, StoreClockAndDump) {
  auto before = rt->deviceClock.Now();
  EXPECT_EQ(Run("scene 1\nstore set int TotalCoins 350\nstore set text Name a b\nstore get TotalCoins\n"
                "store get Missing\nclock advance 3600\ndump\n"),
            0);
  // A lower bound, so that time passing while the script runs cannot fail the check.
  EXPECT_GE(rt->deviceClock.Now() - before, std::chrono::seconds(3600));
  const std::string s = out.str();
  EXPECT_NE(s.find(R"({"key":"TotalCoins","value":350})"), std::string::npos) << s;
  EXPECT_NE(s.find(R"({"key":"Missing","value":null})"), std::string::npos) << s;
  // The space after the colon marks text from the indented dump; the store get answers above have
  // none.
  EXPECT_NE(s.find("\"scene\": 1"), std::string::npos);
  EXPECT_NE(s.find("\"Name\": \"a b\""), std::string::npos);
  // The script never sets this key, so its presence shows that the dump lists the whole store and
  // not only what the script wrote.
  EXPECT_NE(s.find("\"FirstTimeLoaded\": 1"), std::string::npos);
}

TEST_F(ScriptRun, TraceStampsLogLinesEventsAndSceneLoads) {
  EXPECT_EQ(Run("trace on\nscene 1\nwait 1\n"), 0);
  engine::log::Info("after the run");  // the runner is gone: no trace
  const std::string s = out.str();
  // One frame of 1/60 s is 0.01667 s, printed with three decimals as 0.017.
  EXPECT_NE(s.find("t=0.017 scene \"1 menu\""), std::string::npos) << s;  // at the end of the first frame
  EXPECT_EQ(s.find("after the run"), std::string::npos);
}

// A line logged by another thread is traced on the main thread after the frame it came
// in, stamped with that frame's time (the trace writer is not shared with the thread).
TEST_F(ScriptRun, TraceTakesLogLinesFromOtherThreadsAfterTheFrame) {
  {
    app::ScriptRunner runner(*rt, out);
    runner.SetTrace(true);
    // Joining first means the line has certainly been logged by the next check, so its absence
    // there shows that it is being held for the frame and not that the thread was late.
    std::thread([] { engine::log::Info("from a worker"); }).join();
    EXPECT_EQ(out.str().find("from a worker"), std::string::npos);
    runner.Frame();
    EXPECT_NE(out.str().find("t=0.017 log \"from a worker\""), std::string::npos) << out.str();
  }
}

// A component that shows its state lands in the dump under "state", one section each.
class Gauge : public engine::Component, public engine::Inspectable {
public:
  explicit Gauge(int v) : value(v) {}
  int value;
  // Both components in the dump test give this same name, so the second one must get a section of
  // its own, "gauge#2", rather than overwrite the first.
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

// The stored quality step reaches the renderer in the frame after each write, also
// after a delete (back to the default, high).
TEST_F(ScriptRun, StoredQualityStepReachesTheRendererAfterEachWrite) {
  struct Step {
    const char* script;
    int step;
  };
  // The order matters: all steps share one runtime, so each starts from the quality the step
  // before left. The third one writes nothing and checks that 0 holds over further frames.
  const Step steps[] = {{"wait frames 1\n", 2},
                        {"store set int Quality 0\nwait frames 1\n", 0},
                        {"wait frames 3\n", 0},
                        {"store set int Quality 1\nwait frames 1\n", 1},
                        {"store delete Quality\nwait frames 1\n", 2}};
  for (const Step& s : steps) {
    EXPECT_EQ(Run(s.script), 0) << out.str();
    EXPECT_EQ(rt->render->quality.step, s.step) << s.script;
  }
}

// The render section: the scale the 3D view is drawn at now, as the window's frame times
// moved it (fed here by hand), inside the stored step's bounds.
TEST_F(ScriptRun, DumpShowsTheRenderScale) {
  EXPECT_EQ(Run("store set int Quality 1\nwait frames 2\n"), 0);
  // Frame times of 0.2 s mean five frames a second, far too slow, so the scale falls until it
  // rests on the lower bound for this step, 0.3.
  for (int i = 0; i < 100; ++i) rt->render->ReportFrameTime(0.2);
  out.str("");
  EXPECT_EQ(Run("dump\n"), 0);
  auto j = nlohmann::json::parse(out.str());
  const auto& r = j["render"];
  EXPECT_EQ(r["quality"], 1) << out.str();
  // Compared exactly, as doubles: a float 0.3 widened to a double would differ from 0.3, so the
  // dump has to give the clean decimal value.
  EXPECT_EQ(r["scale"], 0.3);
  EXPECT_EQ(r["scaleBounds"], nlohmann::json::array({0.3, 1.0}));
  EXPECT_EQ(r["dynamicResolution"], true);
  EXPECT_GE(r["scaleChanges"], 1);
}

}  // namespace

namespace {

// Leaving the game (focus lost, minimised) flushes the store: the write-ahead log is
// copied into the main file and emptied. Listeners hear each change once.
TEST(FocusLoss, FlushesTheStoreOnceAndTellsListeners) {
  engine::log::SetQuiet(true);
  std::string tmpl = (std::filesystem::temp_directory_path() / "focus_test.XXXXXX").string();
  // mkdtemp replaces the XXXXXX in place with a unique ending, which is why it is given the
  // string's own writable buffer.
  const std::filesystem::path dir = mkdtemp(tmpl.data());
  {
    // The runtime lives in this inner block so that it is destroyed, and its database with it,
    // before the folder is removed below.
    app::RuntimeOptions o;
    o.dataDir = dir;
    o.audio = app::AudioOutput::None;
    o.writeLogFile = false;
    o.registerScenes = false;
    app::Runtime rt(o);
    std::vector<bool> heard;
    rt.world.service<engine::AppLifecycle>()->AddListener([&](bool focused) { heard.push_back(focused); });
    // SQLite keeps its write-ahead log beside the database, under the same name with "-wal" added.
    const auto wal = dir / "settings.db-wal";
    std::ostringstream out;
    app::ScriptRunner runner(rt, out);
    auto run = [&](const char* text) {
      auto parsed = app::ParseScript(text);
      EXPECT_TRUE(parsed.ok()) << parsed.error;
      return runner.Run(parsed.commands);
    };
    EXPECT_EQ(run("store set int TotalCoins 350\n"), 0);
    // Must hold before focus is lost: if the log were already empty, finding it empty afterwards
    // would prove nothing.
    ASSERT_GT(std::filesystem::file_size(wal), 0u);
    EXPECT_EQ(run("focus lost\nfocus lost\n"), 0);
    EXPECT_EQ(std::filesystem::file_size(wal), 0u);
    EXPECT_EQ(run("focus gained\nstore set int TotalCoins 400\n"), 0);
    EXPECT_EQ(rt.store->GetInt("TotalCoins"), 400);
    // Focus was reported lost twice in a row but heard once, so a repeat of the current state is
    // not passed on; the regain is heard as its own change.
    EXPECT_EQ(heard, (std::vector<bool>{false, true}));
  }
  std::filesystem::remove_all(dir);
  engine::log::SetQuiet(false);
}

}  // namespace
