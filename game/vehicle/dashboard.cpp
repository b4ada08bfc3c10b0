#include "game/vehicle/dashboard.h"

#include <cmath>
#include <string>

#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/ui/ui_factory.h"
#include "engine/ui/ui_system.h"

namespace game {

using engine::UiAnchor;
namespace m = engine::math;

namespace {

constexpr float kDial = 200;  // dial diameter, canvas units

// The camera turns the needle by -thisAngle, thisAngle rising from -175 (engine speed
// 0) to 90. The interface's y points down, so that turn reads counter-clockwise; the
// dial's inner frame is mirrored and turned by -50 degrees so the needle sweeps
// clockwise from the lower left (screen angle 135) over the top to the lower right.
constexpr float kFrameTurn = -50;

// Screen angle (clockwise from the right, y down) of an engine speed on the dial.
float DialAngle(float rpm) { return rpm / 20.0f + 135.0f; }

engine::Object& Pivot(engine::World& world, engine::Object& parent, const std::string& name, float degrees) {
  engine::Object& o = engine::CreateWidget(world, parent, name, {UiAnchor::Center, {0, 0}, {0, 0}});
  o.node().SetLocalRotation(m::Euler(0, 0, degrees));
  return o;
}

}  // namespace

BikeUIClass BuildDashboard(engine::World& world, engine::Object& parent, const engine::UiPlacement& place) {
  BikeUIClass ui;
  world.Build("Dashboard", [&](engine::Object& root) {
    engine::RectOf(root).Place(place.anchor, place.position, {kDial, kDial + 30});
    engine::UiSystem* sys = world.service<engine::UiSystem>();
    auto sprite = [sys](auto make) { return sys ? make(sys->sprites()) : engine::UiSprite{}; };

    engine::Object& dial = engine::CreateWidget(world, root, "Dial", {UiAnchor::Top, {0, 0}, {kDial, kDial}});
    engine::UiImage& face = engine::CreateImage(world, dial, "Face", {UiAnchor::Stretch, {0, 0}, {0, 0}},
                                                engine::Rgb(0x141A26, 0.86f),
                                                sprite([](engine::UiSprites& s) { return s.Disc(); }));
    face.bottomTint = {0.7f, 0.7f, 0.7f, 1};
    face.raycastTarget = false;
    engine::CreateImage(world, dial, "Rim", {UiAnchor::Stretch, {0, 0}, {0, 0}}, engine::Rgb(0x8FA3C0, 0.9f),
                        sprite([](engine::UiSprites& s) { return s.Ring(6); }))
        .raycastTarget = false;

    // Tick marks every 500, labelled every 1000; red from 4500.
    for (int rpm = 0; rpm <= 5000; rpm += 250) {
      bool major = rpm % 1000 == 0;
      bool minor = rpm % 500 != 0;
      engine::Object& arm = Pivot(world, dial, "Tick" + std::to_string(rpm), DialAngle(static_cast<float>(rpm)));
      float len = major ? 16.0f : (minor ? 6.0f : 10.0f);
      engine::UiColor c = rpm >= 4500 ? engine::Rgb(0xFF4030) : engine::UiColor{0.92f, 0.94f, 1, 0.95f};
      engine::CreateImage(world, arm, "Mark", {UiAnchor::Center, {kDial * 0.5f - 12 - len * 0.5f, 0},
                                               {len, major ? 4.0f : 2.5f}}, c)
          .raycastTarget = false;
      if (major) {
        float a = DialAngle(static_cast<float>(rpm)) * m::kDeg2Rad;
        float r = kDial * 0.5f - 44;
        engine::CreateLabel(world, dial, "Label" + std::to_string(rpm),
                            {UiAnchor::Center, {r * std::cos(a), r * std::sin(a)}, {30, 22}},
                            std::to_string(rpm / 1000), 17, c, engine::FontStyle::Bold);
      }
    }
    engine::Text& speed = engine::CreateLabel(world, dial, "Speed", {UiAnchor::Center, {0, 34}, {110, 48}}, "0", 36,
                                              {1, 1, 1, 1}, engine::FontStyle::Bold);
    speed.shadowColor = {0, 0, 0, 0.6f};
    engine::PanelLook gearLook;
    gearLook.color = engine::Rgb(0x05070C, 0.9f);
    gearLook.radius = 8;
    gearLook.shadowAlpha = 0;
    engine::UiImage& gearBox = engine::CreatePanel(world, dial, "GearBox", {UiAnchor::Center, {0, 74}, {38, 30}}, gearLook);
    gearBox.raycastTarget = false;
    engine::Text& gear = engine::CreateLabel(world, dial, "Gear", {UiAnchor::Center, {0, 74}, {38, 30}}, "N", 24,
                                             {1, 1, 1, 1}, engine::FontStyle::Bold);

    // The needle: mirrored frame (see kFrameTurn), the needle reaching out along -x of
    // its own frame from its pivot at the dial's centre.
    engine::Object& frame = Pivot(world, dial, "NeedleFrame", kFrameTurn);
    frame.node().SetLocalScale({-1, 1, 1});
    engine::UiImage& needle = engine::CreateImage(world, frame, "Needle", {UiAnchor::Center, {0, 0}, {kDial * 0.5f - 16, 5}},
                                                  engine::Rgb(0xFF5A2A));
    engine::RectOf(needle.object()).pivot = {1.0f, 0.5f};
    needle.raycastTarget = false;
    engine::CreateImage(world, dial, "Hub", {UiAnchor::Center, {0, 0}, {16, 16}}, engine::Rgb(0xDDE3EE),
                        sprite([](engine::UiSprites& s) { return s.Disc(); }))
        .raycastTarget = false;

    // Nitro bar under the dial: the fill's pivot is its left edge, so the camera's
    // scale empties it towards the left.
    engine::PanelLook track;
    track.color = engine::Rgb(0x141A26, 0.86f);
    track.radius = 7;
    track.shadowAlpha = 0;
    engine::UiImage& nitro = engine::CreatePanel(world, root, "Nitro", {UiAnchor::Bottom, {0, 0}, {180, 20}}, track);
    nitro.raycastTarget = false;
    engine::UiImage& bar = engine::CreateImage(world, nitro.object(), "Bar", {UiAnchor::Left, {3, 0}, {174, 14}},
                                               engine::Rgb(0x21A8FF));
    bar.bottomTint = {0.6f, 0.8f, 1, 1};
    bar.raycastTarget = false;
    engine::CreateLabel(world, nitro.object(), "Caption", {UiAnchor::Center, {0, 0}, {100, 16}}, "NITRO", 12,
                        {1, 1, 1, 0.9f}, engine::FontStyle::Bold);

    ui.tachometerNeedle = &needle;
    ui.barShiftGUI = &bar;
    ui.speedText = &speed;
    ui.GearText = &gear;
  }, &parent);
  return ui;
}

}  // namespace game
