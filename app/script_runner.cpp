#include "app/script_runner.h"

#include <chrono>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "app/runtime.h"
#include "engine/audio/audio_system.h"
#include "engine/core/inspectable.h"
#include "engine/core/log.h"
#include "engine/ui/ui_driver.h"
#include "engine/ui/ui_system.h"
#include "engine/physics/physics_wheel.h"
#include "game/scenes/script_verbs.h"
#include "game/vehicle/bike_control.h"
#include "engine/physics/physics_components.h"

namespace app {

namespace {

std::string Stamp(double t) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "t=%.3f", t);
  return buf;
}

// A stored value as JSON: floats from the store's shortest exact text, so 0.2 reads 0.2.
nlohmann::json ValueJson(const engine::SettingsStore& store, const engine::SettingsStore::Entry& e) {
  using T = engine::SettingsStore::ValueType;
  if (e.type == T::Int) return store.GetInt(e.key);
  if (e.type == T::Float) return std::stod(e.value);
  return store.GetString(e.key);
}

// Every Inspectable component on an active object, by its section name.
void CollectState(engine::Object& o, nlohmann::json& out) {
  if (!o.activeSelf() || o.destroying()) return;
  for (const auto& c : o.components()) {
    auto* inspectable = dynamic_cast<engine::Inspectable*>(c.get());
    if (!inspectable || !c->enabled()) continue;
    std::string name = inspectable->InspectName();
    std::string key = name;
    for (int n = 2; out.contains(key); ++n) key = name + "#" + std::to_string(n);
    nlohmann::json section = nlohmann::json::object();
    inspectable->Inspect(section);
    out[key] = std::move(section);
  }
  for (std::size_t i = 0; i < o.childCount(); ++i) CollectState(*o.child(i), out);
}

void CollectActive(engine::Object& o, nlohmann::json& out) {
  if (!o.activeSelf() || o.destroying()) return;
  out.push_back(o.Path());
  for (std::size_t i = 0; i < o.childCount(); ++i) CollectActive(*o.child(i), out);
}

}  // namespace

ScriptRunner::ScriptRunner(Runtime& runtime, std::ostream& out) : rt_(runtime), out_(out) {
  logListener_ = engine::log::AddListener([this](engine::log::Level, std::string_view line) {
    if (trace_) TraceLine("log", std::string(line));
  });
  rt_.analytics.onEvent = [this](const engine::RecordedEvent& e) {
    if (trace_) TraceLine("event", e.name);
  };
  if (rt_.audio) {
    audioListener_ = rt_.audio->AddClipStartListener([this](const engine::ClipStartEvent& e) {
      if (!trace_) return;
      bool music = e.source == "Music";
      out_ << Stamp(rt_.world.clock().time) << (music ? " music " : " sfx ")
           << nlohmann::json(std::string(e.clip)).dump() << " on " << nlohmann::json(std::string(e.source)).dump()
           << '\n';
    });
  }
  if (rt_.ui) {
    driver_ = std::make_unique<engine::UiDriver>(*rt_.ui);
    engine::UiDriver& d = *driver_;
    widgets.readText = [&d](const std::string& p) { return d.ReadText(p); };
    widgets.tap = [&d](const std::string& p) { return d.Tap(p); };
    widgets.press = [&d](const std::string& p) { return d.Press(p); };
    widgets.release = [&d](const std::string& p) { return d.Release(p); };
    widgets.drag = [&d](const std::string& p, float x0, float y0, float x1, float y1) {
      return d.Drag(p, {x0, y0}, {x1, y1});
    };
  }
  rt_.world.onSceneLoaded = [this](int index) {
    if (trace_) TraceLine("scene", std::to_string(index) + " " + rt_.world.activeSceneName());
  };
}

ScriptRunner::~ScriptRunner() {
  engine::log::RemoveListener(logListener_);
  if (rt_.audio) rt_.audio->RemoveClipStartListener(audioListener_);
  rt_.analytics.onEvent = nullptr;
  rt_.world.onSceneLoaded = nullptr;
}

void ScriptRunner::SetTrace(bool on) { trace_ = on; }

void ScriptRunner::TraceLine(const std::string& kind, const std::string& text) {
  out_ << Stamp(rt_.world.clock().time) << ' ' << kind << ' ' << nlohmann::json(text).dump() << '\n';
}

void ScriptRunner::Frame() {
  rt_.world.Frame(frameTime);
  if (rt_.devices->quitRequested()) quit_ = true;  // the game asked to end
  if (afterFrame) afterFrame();
  CheckWatches();
}

void ScriptRunner::CheckWatches() {
  if (!widgets.readText) return;
  for (auto& [path, last] : watches_) {
    auto now = widgets.readText(path);
    if (now != last) {
      out_ << Stamp(rt_.world.clock().time) << " watch " << path << ' '
           << (now ? nlohmann::json(*now).dump() : std::string("(gone)")) << '\n';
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
  nlohmann::json objects = nlohmann::json::array();
  for (engine::Object* root : rt_.world.roots()) CollectActive(*root, objects);
  j["activeObjects"] = objects;
  nlohmann::json state = nlohmann::json::object();
  for (engine::Object* root : rt_.world.roots()) CollectState(*root, state);
  j["state"] = state;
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
      contacts.push_back(pw ? nlohmann::json{{"grounded", pw->IsGrounded()}, {"rpm", pw->Rpm()}} : nlohmann::json());
    }
    v["wheels"] = contacts;
    vehicles.push_back(v);
  }
  j["vehicles"] = vehicles;
  nlohmann::json events = nlohmann::json::array();
  for (const auto& e : rt_.analytics.events()) events.push_back({{"name", e.name}, {"t", e.gameTime}});
  j["events"] = events;
  j["log"] = engine::log::Tail(20);
  out_ << j.dump(2) << '\n';
}

std::string ScriptRunner::Execute(const ScriptCommand& c) {
  const auto& a = c.args;
  auto& world = rt_.world;
  if (c.verb == "wait") {
    std::string kind = a.size() == 1 ? "game" : a[0];
    double amount = std::stod(a.back());
    if (kind == "frames") {
      for (int i = 0; i < static_cast<int>(amount) && !quit_; ++i) Frame();
    } else if (kind == "real") {
      double until = world.clock().realTime + amount - 1e-9;
      while (!quit_ && world.clock().realTime < until) Frame();
    } else {
      if (world.timeScale() <= 0.0 && amount > 0)
        return "wait game cannot end: the time scale is 0 (use wait real)";
      double until = world.clock().time + amount - 1e-9;
      while (!quit_ && world.clock().time < until) Frame();
    }
    return "";
  }
  if (c.verb == "key") {
    int code = std::stoi(a[1]);
    if (a[0] == "down") rt_.input.KeyDown(code);
    else if (a[0] == "up") rt_.input.KeyUp(code);
    else {
      rt_.input.KeyDown(code);
      Frame();
      rt_.input.KeyUp(code);
    }
    return "";
  }
  if (c.verb == "store") {
    auto& store = *rt_.store;
    if (a[0] == "set") {
      const std::string& key = a[2];
      if (a[1] == "int") store.SetInt(key, std::stoi(a[3]));
      else if (a[1] == "float") store.SetFloat(key, std::stof(a[3]));
      else store.SetString(key, a.size() > 3 ? a[3] : "");
      return "";
    }
    if (a[0] == "delete") {
      store.DeleteKey(a[1]);
      return "";
    }
    nlohmann::json j;
    j["key"] = a[1];
    j["value"] = nullptr;
    for (const auto& e : store.All())
      if (e.key == a[1]) j["value"] = ValueJson(store, e);
    out_ << j.dump() << '\n';
    return "";
  }
  if (c.verb == "clock") {
    rt_.deviceClock.Advance(std::chrono::seconds(static_cast<long long>(std::stod(a[1]))));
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
    watches_[a[0]] = now;
    out_ << Stamp(world.clock().time) << " watch " << a[0] << ' '
         << (now ? nlohmann::json(*now).dump() : std::string("(no label here)")) << '\n';
    return "";
  }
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
    return widgets.drag(a[0], std::stof(a[1]), std::stof(a[2]), std::stof(a[3]), std::stof(a[4]));
  }
  if (c.verb == "scene") {
    world.LoadScene(std::stoi(a[0]));
    return "";
  }
  if (c.verb == "timescale") {
    world.SetTimeScale(std::stod(a[0]));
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
  for (const engine::ScriptVerb& v : game::ScriptVerbs())
    if (v.name == c.verb) return v.run ? v.run(world, a, out_) : "";
  return "unknown command '" + c.verb + "'";
}

int ScriptRunner::Run(const std::vector<ScriptCommand>& commands) {
  for (const ScriptCommand& c : commands) {
    if (quit_) break;
    if (std::string err = Execute(c); !err.empty()) {
      out_ << "script stopped at line " << c.line << ": " << err << '\n';
      engine::log::Error("script stopped at line " + std::to_string(c.line) + ": " + err);
      return 2;
    }
    out_.flush();
  }
  return 0;
}

}  // namespace app
