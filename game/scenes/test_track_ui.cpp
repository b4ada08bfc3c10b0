/*
 * Puts together the test track's canvas: dashboard, driving controls and a hidden pause panel.
 * Driving input goes from the controls to the camera as their target, while a press on a held
 * button also makes TrackControls switch the bike to touch mode. Pausing starts from the camera's
 * pause action and ends with the resume button, both through SetPaused. The listeners hold weak
 * references, so they do nothing once TrackControls is gone.
 */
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
#include "game/vehicle/bike_control.h"
#include "game/vehicle/driving_controls.h"
#include "game/scenes/track_controls.h"
#include "game/vehicle/bike_camera.h"
#include "game/vehicle/dashboard.h"

namespace game {

namespace {

void BuildPausePanel(engine::World& world, engine::Object& canvas, TrackControls& controls) {
  using engine::UiAnchor;
  // Parent of both the dimming image and the settings card, so a single SetActive on it shows or
  // hides the whole pause display.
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
  // The 0.2 here and the 0.5 for effects are only starting values; the track director loads the
  // stored ones into the sliders when it starts.
  engine::Slider& music = engine::CreateSlider(world, settings, "Music", {UiAnchor::Top, {70, 130}, {360, 40}}, 0, 1, 0.2f);
  engine::CreateLabel(world, settings, "SFXLabel", {UiAnchor::Top, {-200, 200}, {160, 40}}, "Effects", 28,
                      {1, 1, 1, 1}, engine::FontStyle::Bold, engine::TextAlign::Left);
  engine::Slider& sfx = engine::CreateSlider(world, settings, "SFX", {UiAnchor::Top, {70, 200}, {360, 40}}, 0, 1, 0.5f);
  engine::ButtonLook small;
  small.fontSize = 30;
  small.face.color = {0.3f, 0.55f, 0.95f, 1};
  // The arrows are 70 wide and centred 170 from the middle, so their inner edges are at 135. The
  // label between them is 240 wide and ends at 120, which leaves a gap of 15 on each side.
  engine::Button& prev = engine::CreateButton(world, settings, "QualityPrev", {UiAnchor::Top, {-170, 275}, {70, 56}}, "<", small);
  engine::Text& quality = engine::CreateLabel(world, settings, "Quality", {UiAnchor::Top, {0, 275}, {240, 56}}, "", 30,
                                              {1, 1, 1, 1}, engine::FontStyle::Bold);
  engine::Button& next = engine::CreateButton(world, settings, "QualityNext", {UiAnchor::Top, {170, 275}, {70, 56}}, ">", small);
  engine::ButtonLook go;
  go.face.color = {0.25f, 0.75f, 0.35f, 1};
  engine::Button& resume = engine::CreateButton(world, settings, "Resume", {UiAnchor::Bottom, {0, -45}, {260, 76}}, "RESUME", go);

  // The next button goes before the previous one. Both have the same type, so swapping them would
  // still compile.
  AddSoundSettings(settings, music, sfx, &quality, &next, &prev);
  engine::WeakRef<TrackControls> c(&controls);
  resume.onClick.AddListener([c] { if (c) c->SetPaused(false); });
  controls.pausePanel = &panel;
  // Hidden directly and not through SetPaused, which would also set the world's time scale.
  panel.SetActive(false);
}

}  // namespace

void BuildTestTrackInterface(engine::World& world, BikeControl& bike, BikeCamera& camera) {
  world.Build("TrackInterface", [&](engine::Object& root) {
    // The name matters: BuildTestTrack looks the canvas up by it to find the sound settings for
    // the director.
    engine::Object& canvas = engine::CreateCanvas(world, "Canvas");
    auto& controls = root.AddComponent<TrackControls>();
    controls.bike = &bike;
    camera.BikeUI = BuildDashboard(world, canvas);
    DrivingControls& dc = BuildDrivingControls(world, canvas);
    dc.SetTarget(&camera, camera.lifeToken());
    if (engine::Text* health = dc.healthLabel.get()) health->object().SetActive(false);  // no health here
    engine::WeakRef<TrackControls> c(&controls);
    // A control that does not exist is skipped. The press only changes the input mode; the driving
    // itself goes through the camera.
    for (const auto& held : {dc.accelerate, dc.brake, dc.steerLeft, dc.steerRight, dc.nitro})
      if (engine::Button* b = held.get()) b->onPressed.AddListener([c] {
          if (c) c->UseTouch();
        });
    camera.pauseAction.AddListener([c] {
      if (c) c->SetPaused(true);
    });
    BuildPausePanel(world, canvas, controls);
  });
}

}  // namespace game
