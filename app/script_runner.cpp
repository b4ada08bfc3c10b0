/*
 * Drives a running game from parsed commands and writes what happens as text. Run passes the
 * commands in order to Execute, which acts on the runtime or on the widget hooks and moves game
 * time on by calling Frame. Frame steps the world, then prints the log lines that other threads
 * queued and the watched labels that changed. The constructor hooks the log, analytics, audio and
 * scene loading so that events print as they occur, and the destructor unhooks them, so the
 * runtime has to outlive the runner. Dump stands apart from this flow: it reads the current state
 * and runs no frame.
 */
#include "app/script_runner.h"

#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "app/runtime.h"
#include "engine/audio/audio_system.h"
#include "engine/core/inspectable.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_driver.h"
#include "engine/ui/ui_system.h"
#include "engine/render/render_scene.h"
#include "engine/physics/physics_wheel.h"
#include "engine/physics/wheel_collider.h"
#include "game/scenes/script_verbs.h"
#include "game/sound_library/sound_library.h"
#include "game/vehicle/bike_control.h"

namespace app {

namespace {

// JSON text of a value. Texts from the store, the log or the interface may hold any bytes:
// invalid UTF-8 is written as U+FFFD rather than stopping the run.
std::string JsonText(const nlohmann::json& j, int indent = -1) {
  return j.dump(indent, ' ', false, nlohmann::json::error_handler_t::replace);
}

// Rounds to milliseconds, so 1.23456 becomes "t=1.235". The callers pass game time, which stands
// still while the time scale is 0, so several lines may carry the same stamp.
std::string Stamp(double t) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "t=%.3f", t);
  return buf;
}

// Why a tap on the widget at path may not reach it: hidden, covered by another widget
// (an ad, a popup), or a button that does not take input now. Empty when it lands.
std::string TapMiss(engine::World& world, const std::string& path, engine::Object* hit) {
  // An unknown path gives no note here; the caller asks only after the tap itself returned no
  // error.
  engine::Object* target = world.Find(path);
  if (!target) return "";
  if (!target->activeInHierarchy()) return "the widget is hidden";
  // Walks up from o, counting o itself, so an object is under itself.
  auto under = [](engine::Object* o, engine::Object* ancestor) {
    for (engine::Node* n = &o->node(); n; n = n->parent())
      if (&n->object() == ancestor) return true;
    return false;
  };
  // Both directions count as a hit: a tap on a button may land on the label inside it, and a tap
  // aimed at that label may land on the button around it. Only an object on another branch is
  // reported.
  if (hit && !under(hit, target) && !under(target, hit)) return "it landed on " + hit->Path();
  // The nearest button at or above the target decides; the break keeps a button further out from
  // being asked.
  for (engine::Node* n = &target->node(); n; n = n->parent())
    if (auto* b = n->object().GetComponent<engine::Button>()) {
      if (!b->interactable) return "the button does not take taps now";
      break;
    }
  return "";
}

// A stored value as JSON: floats from the store's shortest exact text, so 0.2 reads 0.2.
nlohmann::json ValueJson(const engine::SettingsStore& store, const engine::SettingsStore::Entry& e) {
  using T = engine::SettingsStore::ValueType;
  if (e.type == T::Int) return store.GetInt(e.key);
  if (e.type == T::Float) {
    // Parsed as a double on purpose: the text 0.2 gives the double that prints as 0.2, while
    // widening the float would print 0.20000000298023224.
    double v = 0;
    auto [ptr, ec] = std::from_chars(e.value.data(), e.value.data() + e.value.size(), v);
    if (ec != std::errc() || !std::isfinite(v)) return nullptr;  // NaN and infinities have no JSON form
    return v;
  }
  return store.GetString(e.key);
}

// Every Inspectable component on an active object, by its section name.
void CollectState(engine::Object& o, nlohmann::json& out) {
  // Returning here skips the whole subtree, so children of an inactive object are left out even if
  // they are active themselves.
  if (!o.activeSelf() || o.destroying()) return;
  for (const auto& c : o.components()) {
    auto* inspectable = dynamic_cast<engine::Inspectable*>(c.get());
    if (!inspectable || !c->enabled()) continue;
    std::string name = inspectable->InspectName();
    std::string key = name;
    // Sections that share a name are kept apart by a number: the first is "name", the next
    // "name#2", then "name#3". The walk visits parents before children and children in order, so
    // the numbers follow the hierarchy and can shift when objects are added.
    for (int n = 2; out.contains(key); ++n) key = name + "#" + std::to_string(n);
    nlohmann::json section = nlohmann::json::object();
    inspectable->Inspect(section);
    out[key] = std::move(section);
  }
  for (std::size_t i = 0; i < o.childCount(); ++i) CollectState(*o.child(i), out);
}

// The text of every label shown on screen, by path.
void CollectLabels(engine::Object& o, nlohmann::json& out) {
  if (!o.activeSelf() || o.destroying()) return;
  // Keyed by path, so if two labels had the same path the later one would stand.
  if (auto* t = o.GetComponent<engine::Text>(); t && t->enabled()) out[o.Path()] = t->text;
  for (std::size_t i = 0; i < o.childCount(); ++i) CollectLabels(*o.child(i), out);
}

// Lists a parent before its children, in child order, and leaves out everything below an inactive
// object.
void CollectActive(engine::Object& o, nlohmann::json& out) {
  if (!o.activeSelf() || o.destroying()) return;
  out.push_back(o.Path());
  for (std::size_t i = 0; i < o.childCount(); ++i) CollectActive(*o.child(i), out);
}

}  // namespace

// Asks for the load (it happens at the end of the next frame); false for no such scene.
bool LoadSceneChecked(engine::World& world, int index) {
  // Checked before asking, so a wrong index leaves the world as it was and the caller can report
  // it.
  if (!world.hasScene(index)) return false;
  world.LoadScene(index);
  return true;
}

// The list of scenes is fixed text, not read from the world, so it has to be updated by hand when
// scenes change.
std::string NoSuchSceneMessage(int index) {
  return "there is no scene " + std::to_string(index) + " (0 consent, 1 menu, 2 gameplay, 10 test track)";
}

// The callbacks set here capture this, and each needs its counterpart in the destructor. They stay
// hooked while tracing is off and test trace_ on each call, so tracing can be switched in the
// middle of a run.
ScriptRunner::ScriptRunner(Runtime& runtime, std::ostream& out) : rt_(runtime), out_(out) {
  logListener_ = engine::log::AddListener([this](engine::log::Level, std::string_view line) {
    if (!trace_) return;
    if (std::this_thread::get_id() == mainThread_) {
      TraceLine("log", std::string(line));
      return;
    }
    // Only the text is queued here; writing to out_ and reading the world's clock are left to the
    // main thread.
    std::lock_guard lock(otherLinesMutex_);
    otherLines_.emplace_back(line);
  });
  rt_.analytics.onEvent = [this](const engine::RecordedEvent& e) {
    if (trace_) TraceLine("event", e.name);
  };
  if (rt_.audio) {
    audioListener_ = rt_.audio->AddClipStartListener([this](const engine::ClipStartEvent& e) {
      if (!trace_) return;
      bool music = e.source == "Music";
      out_ << Stamp(rt_.world.clock().time) << (music ? " music " : " sfx ")
           << JsonText(std::string(e.clip)) << " on " << JsonText(std::string(e.source))
           << '\n';
    });
  }
  if (rt_.ui) {
    driver_ = std::make_unique<engine::UiDriver>(*rt_.ui);
    engine::UiDriver& d = *driver_;
    d.framesPerAction = 0;  // each command runs its frames through Frame()
    widgets.readText = [&d](const std::string& p) { return d.ReadText(p); };
    widgets.tap = [this, &d](const std::string& p) {
      std::string err = d.Tap(p);
      // A tap that cannot reach its widget is what a player's would do (nothing), but a
      // script should say so, or a stuck panel reads as a dead button.
      if (err.empty())
        if (std::string miss = TapMiss(rt_.world, p, d.lastHit()); !miss.empty())
          out_ << Stamp(rt_.world.clock().time) << " note: tap " << p << ": " << miss << '\n';
      return err;
    };
    widgets.press = [&d](const std::string& p) { return d.Press(p); };
    widgets.release = [&d](const std::string& p) { return d.Release(p); };
    // Frames the driver asks for go through Frame too, so they count towards maxFrames and get
    // traces, watches and afterFrame.
    d.runFrame = [this] { Frame(); };
    widgets.drag = [this, &d](const std::string& p, float x0, float y0, float x1, float y1, int frames) {
      // Held: the finger comes down, then moves one even step per frame; the frame
      // after the loop takes the last step and the lift.
      d.framesPerDragStep = frames > 0 ? 1 : 0;
      // A held drag passes frames as its number of steps, so 10 means ten steps with one frame
      // each. With 0 the driver's own step count applies and no frame runs between steps.
      std::string err = frames > 0 ? d.Drag(p, {x0, y0}, {x1, y1}, frames) : d.Drag(p, {x0, y0}, {x1, y1});
      d.framesPerDragStep = 0;
      Frame();  // the widgets get the drag (or its last step)
      return err;
    };
  }
  rt_.world.onSceneLoaded = [this](int index) {
    if (trace_) TraceLine("scene", std::to_string(index) + " " + rt_.world.activeSceneName());
  };
}

ScriptRunner::~ScriptRunner() {
  // The listener goes before the last flush, so lines queued up to this point are still printed.
  engine::log::RemoveListener(logListener_);
  TraceOtherThreads();
  if (rt_.audio) rt_.audio->RemoveClipStartListener(audioListener_);
  rt_.analytics.onEvent = nullptr;
  rt_.world.onSceneLoaded = nullptr;
}

// Turning the trace off does not discard lines already queued by other threads; the next frame
// still prints them. The flag is atomic because the log listener reads it on those threads.
void ScriptRunner::SetTrace(bool on) { trace_ = on; }

void ScriptRunner::TraceLine(const std::string& kind, const std::string& text) {
  out_ << Stamp(rt_.world.clock().time) << ' ' << kind << ' ' << JsonText(text) << '\n';
}

void ScriptRunner::TraceOtherThreads() {
  // The lines are swapped out under the lock and printed after it is released, so a thread that
  // logs meanwhile does not wait for the output.
  std::vector<std::string> lines;
  {
    std::lock_guard lock(otherLinesMutex_);
    lines.swap(otherLines_);
  }
  for (const std::string& line : lines) TraceLine("log", line);
}

void ScriptRunner::Frame() {
  // Tested before the frame runs: with maxFrames 3, three frames run and the fourth call only sets
  // quit_. With 0 no frame runs at all.
  if (maxFrames >= 0 && framesRun_ >= maxFrames) {
    quit_ = true;
    return;
  }
  ++framesRun_;
  rt_.world.Frame(frameTime);
  if (rt_.devices->quitRequested()) quit_ = true;  // the game asked to end
  if (afterFrame) afterFrame();
  TraceOtherThreads();
  CheckWatches();
}

void ScriptRunner::CheckWatches() {
  // Watches print whether or not the trace is on, and at most once per label per frame; a value
  // that changes and returns within one frame goes unseen.
  if (!widgets.readText) return;
  for (auto& [path, last] : watches_) {
    auto now = widgets.readText(path);
    // The values are optionals, so a label that disappears differs from its last text, prints
    // "(gone)" once and then compares equal until it returns.
    if (now != last) {
      out_ << Stamp(rt_.world.clock().time) << " watch " << path << ' '
           << (now ? JsonText(*now) : std::string("(gone)")) << '\n';
      last = now;
    }
  }
}

void ScriptRunner::Dump() {
  nlohmann::json j;
  const auto& clock = rt_.world.clock();
  j["scene"] = rt_.world.activeSceneIndex();
  j["sceneName"] = rt_.world.activeSceneName();
  j["timeScale"] = clock.timeScale;
  j["gameTime"] = clock.time;
  j["realTime"] = clock.realTime;
  j["frame"] = clock.frame;
  // Made an array explicitly, as a default json value would print null when nothing is added; the
  // other collections below do the same for [] and {}.
  nlohmann::json objects = nlohmann::json::array();
  for (engine::Object* root : rt_.world.roots()) CollectActive(*root, objects);
  j["activeObjects"] = objects;
  nlohmann::json state = nlohmann::json::object();
  for (engine::Object* root : rt_.world.roots()) CollectState(*root, state);
  j["state"] = state;
  nlohmann::json labels = nlohmann::json::object();
  for (engine::Object* root : rt_.world.roots()) CollectLabels(*root, labels);
  j["labels"] = labels;
  if (rt_.audio) j["listenerVolume"] = rt_.audio->ListenerVolume();
  if (const engine::RenderScene* r = rt_.render) {
    // Widens before rounding to three decimals, so a float 0.7 prints as 0.7 and not
    // 0.699999988079071.
    auto round = [](float v) { return std::round(static_cast<double>(v) * 1000.0) / 1000.0; };
    j["render"] = {{"quality", r->quality.step},
                   {"scale", round(r->renderScale())},
                   {"dynamicResolution", r->dynamicResolution},
                   {"scaleBounds", {round(r->quality.minRenderScale), round(r->quality.renderScale)}},
                   {"scaleChanges", r->resolution().changes()}};
  }
  nlohmann::json mixers = nlohmann::json::object();
  for (const auto& mixer : {rt_.mixers.music, rt_.mixers.sfx})
    for (const std::string& p : mixer->ExposedParameters())
      if (float db = 0; mixer->GetFloat(p, db)) mixers[p] = db;
  j["mixers"] = mixers;
  nlohmann::json store = nlohmann::json::object();
  for (const auto& e : rt_.store->All()) store[e.key] = ValueJson(*rt_.store, e);
  j["store"] = store;
  nlohmann::json vehicles = nlohmann::json::array();
  std::vector<game::BikeControl*> bikes;
  for (engine::Object* root : rt_.world.roots()) root->GetComponentsInChildren(bikes);
  for (game::BikeControl* b : bikes) {
    glm::vec3 p = b->node().position();
    nlohmann::json v = {{"path", b->object().Path()}, {"position", {p.x, p.y, p.z}}, {"speed", b->speed},
                        {"gear", b->currentGear}, {"neutral", b->NeutralGear}, {"motorRPM", b->motorRPM},
                        {"powerShift", b->powerShift}, {"grounded", b->grounded}};
    nlohmann::json contacts = nlohmann::json::array();
    for (const auto& w : b->wheels) {
      engine::PhysicsWheel* pw = w.collider ? w.collider->wheel() : nullptr;
      // A wheel without a physics wheel adds null instead of being skipped, so positions in this
      // array match those in b->wheels.
      contacts.push_back(pw ? nlohmann::json{{"grounded", pw->IsGrounded()}, {"rpm", pw->Rpm()}} : nlohmann::json());
    }
    v["wheels"] = contacts;
    vehicles.push_back(v);
  }
  j["vehicles"] = vehicles;
  nlohmann::json events = nlohmann::json::array();
  for (const auto& e : rt_.analytics.events()) events.push_back({{"name", e.name}, {"t", e.gameTime}});
  j["events"] = events;
  // The runtime keeps the last events only; a long run says how many went before them.
  if (rt_.analytics.dropped() > 0) j["eventsDropped"] = rt_.analytics.dropped();
  j["log"] = engine::log::Tail(20);
  out_ << JsonText(j, 2) << '\n';
}

// Returns an error text, or "" on success. The words in a are indexed without counting them, so a
// command built by hand must carry as many as its verb uses.
std::string ScriptRunner::Execute(const ScriptCommand& c) {
  namespace n = script_numbers;
  const auto& a = c.args;
  auto& world = rt_.world;
  // The reader checked every number; reading one again cannot fail unless a caller built
  // commands by hand, which gets the same message instead of an exception.
  auto bad = [&](const std::string& word) { return "'" + word + "' is not a number this command takes"; };
  if (c.verb == "wait") {
    // "wait 2" means game time, while "wait real 2" names its kind first; the amount is the last
    // word in both forms.
    std::string kind = a.size() == 1 ? "game" : a[0];
    // Each wait ends: a frame always moves real time on, and a game-time wait stops with
    // an error once the game stands still or after kMaxWaitFrames frames.
    if (kind == "frames") {
      auto frames = n::WaitFrames(a.back());
      if (!frames) return bad(a.back());
      for (int i = 0; i < *frames && !quit_; ++i) Frame();
      return "";
    }
    auto amount = n::WaitSeconds(a.back());
    if (!amount) return bad(a.back());
    if (kind == "real") {
      // The small slack absorbs rounding: sixty steps of 1/60 may add up to just under 1, and
      // without it "wait real 1" could run a 61st frame.
      double until = world.clock().realTime + *amount - 1e-9;
      while (!quit_ && world.clock().realTime < until) Frame();
      return "";
    }
    double until = world.clock().time + *amount - 1e-9;
    // Game time moves by the scaled frame, so at time scale 0.5 a wait of 1 takes about 120
    // frames. The scale is tested before every frame because the game may change it during the
    // wait; frames == 0 tells a scale that was 0 from the start from one set on the way.
    for (long long frames = 0; !quit_ && world.clock().time < until; ++frames) {
      if (world.timeScale() <= 0.0)
        return frames == 0 ? "wait game cannot end: the time scale is 0 (use wait real)"
                           : "wait game cannot end: the game set the time scale to 0 at " +
                                 Stamp(world.clock().time) + " (use wait real)";
      if (frames >= n::kMaxWaitFrames)
        return "wait game did not end within " + std::to_string(n::kMaxWaitFrames) + " frames (time scale " +
               std::to_string(world.timeScale()) + ")";
      Frame();
    }
    return "";
  }
  if (c.verb == "key") {
    auto code = n::KeyCode(a[1]);
    if (!code) return bad(a[1]);
    if (a[0] == "down") rt_.input.KeyDown(*code);
    else if (a[0] == "up") rt_.input.KeyUp(*code);
    else {
      // The frame between down and up lets the game see the key held; without it both changes
      // would fall between two frames.
      rt_.input.KeyDown(*code);
      Frame();
      rt_.input.KeyUp(*code);
    }
    return "";
  }
  if (c.verb == "store") {
    auto& store = *rt_.store;
    if (a[0] == "set") {
      const std::string& key = a[2];
      if (a[1] == "int") {
        auto v = n::StoreInt(a[3]);
        if (!v) return bad(a[3]);
        store.SetInt(key, *v);
      } else if (a[1] == "float") {
        auto v = n::StoreFloat(a[3]);
        if (!v) return bad(a[3]);
        store.SetFloat(key, *v);
      } else {
        // The text may be missing, which stores an empty string.
        store.SetString(key, a.size() > 3 ? a[3] : "");
      }
      return "";
    }
    if (a[0] == "delete") {
      store.DeleteKey(a[1]);
      return "";
    }
    nlohmann::json j;
    j["key"] = a[1];
    // Stays null when no entry has this key, so a missing key is printed and does not stop the
    // script.
    j["value"] = nullptr;
    for (const auto& e : store.All())
      if (e.key == a[1]) j["value"] = ValueJson(store, e);
    out_ << JsonText(j) << '\n';
    return "";
  }
  if (c.verb == "clock") {
    auto s = n::ClockSeconds(a[1]);
    if (!s) return bad(a[1]);
    // The cast drops the fraction towards zero: 1.9 advances one second and -1.9 goes back one.
    // The range ClockSeconds allows fits a long long.
    rt_.deviceClock.Advance(std::chrono::seconds(static_cast<long long>(*s)));
    return "";
  }
  if (c.verb == "focus") {
    rt_.lifecycle.SetFocused(a[0] == "gained");
    return "";
  }
  if (c.verb == "dump") {
    Dump();
    return "";
  }
  if (c.verb == "trace") {
    SetTrace(a[0] == "on");
    return "";
  }
  if (c.verb == "watch") {
    if (!widgets.readText) return "watch needs the interface layer, which this build lacks";
    auto now = widgets.readText(a[0]);
    // The first value is stored as well as printed, so CheckWatches reports only later changes. A
    // label that does not exist yet can be watched and is reported once it appears.
    watches_[a[0]] = now;
    out_ << Stamp(world.clock().time) << " watch " << a[0] << ' '
         << (now ? JsonText(*now) : std::string("(no label here)")) << '\n';
    return "";
  }
  // Runs one frame after the call, even if it failed, so the widgets handle the input before the
  // next command. Drag does not use this, since its hook runs its own frames.
  auto widgetCall = [&](const std::function<std::string(const std::string&)>& fn) -> std::string {
    if (!fn) return c.verb + " needs the interface layer, which this build lacks";
    std::string err = fn(a[0]);
    Frame();
    return err;
  };
  if (c.verb == "tap") return widgetCall(widgets.tap);
  if (c.verb == "press") return widgetCall(widgets.press);
  if (c.verb == "release") return widgetCall(widgets.release);
  if (c.verb == "drag") {
    if (!widgets.drag) return "drag needs the interface layer, which this build lacks";
    float f[4];
    for (int i = 0; i < 4; ++i) {
      auto v = n::DragFraction(a[static_cast<std::size_t>(i) + 1]);
      if (!v) return bad(a[static_cast<std::size_t>(i) + 1]);
      f[i] = *v;
    }
    int frames = 0;
    // Six words are the path, four fractions and the frame count; with five, frames stays 0.
    if (a.size() == 6) {
      auto v = n::DragFrames(a[5]);
      if (!v) return bad(a[5]);
      frames = *v;
    }
    return widgets.drag(a[0], f[0], f[1], f[2], f[3], frames);
  }
  if (c.verb == "scene") {
    auto index = n::SceneIndex(a[0]);
    if (!index) return bad(a[0]);
    if (!LoadSceneChecked(world, *index)) return "there is no scene " + a[0];
    Frame();  // a load happens at the end of a frame
    return "";
  }
  if (c.verb == "timescale") {
    auto scale = n::TimeScale(a[0]);
    if (!scale) return bad(a[0]);
    world.SetTimeScale(*scale);
    return "";
  }
  if (c.verb == "echo") {
    out_ << (a.empty() ? "" : a[0]) << '\n';
    return "";
  }
  if (c.verb == "quit") {
    quit_ = true;
    return "";
  }
  // The game's verbs are looked up last, so a built-in verb of the same name wins. A verb with no
  // run function is accepted and does nothing.
  for (const engine::ScriptVerb& v : game::ScriptVerbs())
    if (v.name == c.verb) return v.run ? v.run(world, a, out_) : "";
  return "unknown command '" + c.verb + "'";
}

int ScriptRunner::Run(const std::vector<ScriptCommand>& commands) {
  if (waitForSounds) game::SoundClipsOf(rt_.world).Wait();
  for (const ScriptCommand& c : commands) {
    // Quitting is not a failure: the remaining commands are skipped and the result is still 0.
    if (quit_) break;
    if (std::string err = Execute(c); !err.empty()) {
      out_ << "script stopped at line " << c.line << ": " << err << '\n';
      engine::log::Error("script stopped at line " + std::to_string(c.line) + ": " + err);
      return 2;
    }
    // Flushed after each command, so a reader of the output sees a command's lines before the next
    // one starts.
    out_.flush();
  }
  return 0;
}

}  // namespace app
