#include "game/scenes/test_track_ui.h"

#include <cstdio>

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/input/input_rig.h"
#include "engine/ui/button.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_factory.h"
#include "game/state/sound_manager.h"
#include "game/state/sound_mixers.h"
#include "game/vehicle/bike_control.h"
#include "game/vehicle/driving_controls.h"
#include "game/vehicle/driving_controls_target.h"
#include "game/scenes/track_controls.h"

namespace game {

namespace {

void BuildPausePanel(engine::World& world, engine::Object& canvas, TrackControls& controls) {
  using engine::UiAnchor;
  engine::Object& panel = engine::CreateStretched(world, canvas, "PausePanel");
  engine::CreateImage(world, panel, "Dim", {UiAnchor::Stretch, {0, 0}, {0, 0}}, {0, 0, 0, 0.55f});
  engine::PanelLook card;
  card.color = {0.16f, 0.2f, 0.3f, 1};
  engine::UiImage& box = engine::CreatePanel(world, panel, "Settings", {UiAnchor::Center, {0, 0}, {620, 520}}, card);
  engine::Object& settings = box.object();
  engine::CreateLabel(world, settings, "Title", {UiAnchor::Top, {0, 50}, {560, 60}}, "PAUSED", 44,
                      {1, 0.85f, 0.25f, 1}, engine::FontStyle::Bold);
  engine::CreateLabel(world, settings, "MusicLabel", {UiAnchor::Top, {-200, 130}, {160, 40}}, "Music", 28, {1, 1, 1, 1},
                      engine::FontStyle::Bold, engine::TextAlign::Left);
  engine::Slider& music = engine::CreateSlider(world, settings, "Music", {UiAnchor::Top, {70, 130}, {360, 40}}, 0, 1, 0.2f);
  engine::CreateLabel(world, settings, "SFXLabel", {UiAnchor::Top, {-200, 200}, {160, 40}}, "Effects", 28,
                      {1, 1, 1, 1}, engine::FontStyle::Bold, engine::TextAlign::Left);
  engine::Slider& sfx = engine::CreateSlider(world, settings, "SFX", {UiAnchor::Top, {70, 200}, {360, 40}}, 0, 1, 0.5f);
  engine::ButtonLook small;
  small.fontSize = 30;
  small.face.color = {0.3f, 0.55f, 0.95f, 1};
  engine::Button& prev = engine::CreateButton(world, settings, "QualityPrev", {UiAnchor::Top, {-170, 275}, {70, 56}}, "<", small);
  engine::Text& quality = engine::CreateLabel(world, settings, "Quality", {UiAnchor::Top, {0, 275}, {240, 56}}, "", 30,
                                              {1, 1, 1, 1}, engine::FontStyle::Bold);
  engine::Button& next = engine::CreateButton(world, settings, "QualityNext", {UiAnchor::Top, {170, 275}, {70, 56}}, ">", small);
  engine::ButtonLook go;
  go.face.color = {0.25f, 0.75f, 0.35f, 1};
  engine::Button& resume = engine::CreateButton(world, settings, "Resume", {UiAnchor::Bottom, {0, -45}, {260, 76}}, "RESUME", go);

  auto& manager = settings.AddComponent<SoundManager>();
  if (auto* mixers = world.service<SoundMixers>()) {
    manager.musicMixer = mixers->music;
    manager.sfxMixer = mixers->sfx;
  }
  manager.musicSlider = &music;
  manager.sfxSlider = &sfx;
  manager.qualityText = &quality;
  engine::WeakRef<SoundManager> m(&manager);
  music.onValueChanged.AddListener([m](float) { if (m) m->SetMusic(); });
  sfx.onValueChanged.AddListener([m](float) { if (m) m->SetSFX(); });
  next.onClick.AddListener([m] { if (m) m->SetQualitySettings(0); });
  prev.onClick.AddListener([m] { if (m) m->SetQualitySettings(1); });
  engine::WeakRef<TrackControls> c(&controls);
  resume.onClick.AddListener([c] { if (c) c->SetPaused(false); });
  controls.pausePanel = &panel;
  panel.SetActive(false);
}

}  // namespace

void BuildTestTrackInterface(engine::World& world, BikeControl& bike) {
  using engine::UiAnchor;
  world.Build("TrackInterface", [&](engine::Object& root) {
    engine::Object& canvas = engine::CreateCanvas(world, "Canvas");
    auto& controls = root.AddComponent<TrackControls>();
    controls.bike = &bike;
    engine::Object& dash = engine::CreateWidget(world, canvas, "Dashboard", {UiAnchor::Bottom, {0, -40}, {220, 110}});
    engine::PanelLook look;
    look.color = {0.08f, 0.1f, 0.14f, 0.8f};
    engine::CreatePanel(world, dash, "Face", {UiAnchor::Stretch, {0, 0}, {0, 0}}, look);
    controls.speedText = &engine::CreateLabel(world, dash, "Speed", {UiAnchor::Center, {-30, -4}, {140, 70}}, "0", 56,
                                              {1, 1, 1, 1}, engine::FontStyle::Bold);
    controls.gearText = &engine::CreateLabel(world, dash, "Gear", {UiAnchor::Center, {70, -4}, {60, 70}}, "N", 40,
                                             {0.4f, 1, 0.5f, 1}, engine::FontStyle::Bold);
    BuildDrivingControls(world, canvas, &controls);
    if (auto* dc = canvas.GetComponentInChildren<DrivingControls>(true)) {
      dc->SetTarget(&controls, controls.lifeToken());
      if (engine::Text* health = dc->healthLabel.get()) health->object().SetActive(false);  // no health here
    }
    BuildPausePanel(world, canvas, controls);
  });
}

}  // namespace game
