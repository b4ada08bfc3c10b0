/*
 * Builds demo interface screens filled with fixed sample content. BuildScreen creates a canvas and
 * puts either the riding display or the menu on it, the latter with a message popup that is shown
 * on request. Menu buttons and sliders only write log lines, and LoggingTarget does the same for
 * the driving controls when it is passed in as their target. Small helpers give labels, buttons
 * and coin counters a common look, while the star and padlock pictures are painted in code and
 * kept in the interface's sprite cache.
 */
#include "demo_screens.h"

#include <cmath>

#include "engine/core/log.h"
#include "engine/ui/canvas.h"
#include "engine/ui/fade_group.h"
#include "engine/ui/message_popup.h"
#include "engine/ui/sprite_painter.h"
#include "engine/ui/ui_factory.h"
#include "game/vehicle/driving_controls.h"
#include "game/vehicle/hud_icons.h"

namespace uidemo {

using namespace engine;

// Each control call becomes one log line. std::to_string prints six decimals, so full throttle
// reads "BikeAccelForward 1.000000".
void LoggingTarget::BikeAccelForward(float a) { log::Info("BikeAccelForward " + std::to_string(a)); }
void LoggingTarget::BikeAccelBack(float a) { log::Info("BikeAccelBack " + std::to_string(a)); }
void LoggingTarget::BikeSteer(float a) { log::Info("BikeSteer " + std::to_string(a)); }
void LoggingTarget::BikeHandBrake(bool on) { log::Info(std::string("BikeHandBrake ") + (on ? "on" : "off")); }
void LoggingTarget::BikeShift(bool on) { log::Info(std::string("BikeShift ") + (on ? "on" : "off")); }
void LoggingTarget::RestBike() { log::Info("RestBike"); }
void LoggingTarget::CameraSwitch() { log::Info("CameraSwitch"); }
void LoggingTarget::Pause() { log::Info("Pause"); }

namespace {

// Gold marks headings and lit stars. Ink is the base of the dark panels, whose alpha is lowered
// after each one is created.
const UiColor kGold = Rgb(0xFFD34D);
const UiColor kInk = Rgb(0x1A2233);

// A small padlock, white, for locked level tiles.
UiSprite LockSprite(UiSystem& ui) {
  // The name is the cache key, so another picture needs a name of its own.
  return ui.sprites().Cached("demo-lock", [] {
    SpritePainter p(64, 64);
    // The shape functions give distances that are negative inside. Adding 100 where y is above 28
    // pushes that part of the ring far outside the shape, leaving just the arch; y grows
    // downwards, so the body painted next sits below it.
    p.Fill([](glm::vec2 q) { return SpritePainter::Ring(q, {32, 26}, 13, 4.5f) + (q.y > 28 ? 100.0f : 0.0f); },
           UiColor{1, 1, 1, 1});
    p.Fill([](glm::vec2 q) { return SpritePainter::RoundedBox(q, {32, 42}, {19, 15}, 4); }, UiColor{1, 1, 1, 1});
    // The keyhole is cut out last, because filling the body after it would cover the hole again.
    p.Erase([](glm::vec2 q) { return SpritePainter::Capsule(q, {32, 38}, {32, 46}, 3.5f); });
    return p.ToTexture();
  });
}

UiSprite StarSprite(UiSystem& ui) {
  return ui.sprites().Cached("demo-star", [] {
    SpritePainter p(64, 64);
    std::vector<glm::vec2> star;
    // Ten corners 36 degrees apart, alternating between the tips at radius 29 and the notches at
    // 12.5. Sine for x and minus cosine for y start at the top and go clockwise: corner 0 is (32,
    // 5), corner 1 about (39.3, 23.9). The lower tips reach only 29 * cos 36° = 23.5 below the
    // centre, so a centre at y = 34 leaves similar room above and below.
    for (int i = 0; i < 10; ++i) {
      float a = static_cast<float>(i) * 36.0f * 3.14159265f / 180.0f;
      float r = i % 2 == 0 ? 29.0f : 12.5f;
      star.push_back({32 + std::sin(a) * r, 34 - std::cos(a) * r});
    }
    // Taking 1.5 off the distance moves the edge out by 1.5 pixels and rounds the tips.
    p.Fill([star](glm::vec2 q) { return SpritePainter::Polygon(q, star) - 1.5f; }, UiColor{1, 1, 1, 1});
    return p.ToTexture();
  });
}

// Returns the same label, so a caller can go on to change it, as the menu title does with a deeper
// offset.
Text& Shadowed(Text& t, float alpha = 0.45f) {
  t.shadowColor = {0, 0, 0, alpha};
  t.shadowOffset = {0, 3};
  return t;
}

// The coin counter: a pill with the coin picture and the amount.
void CoinCounter(World& world, UiSystem& ui, Object& parent, const UiPlacement& place, const std::string& amount) {
  // A corner radius of half the height gives round ends: 32 for a pill 64 high. The icon is 12
  // smaller than the pill and stands 6 in from the left, so it has the same margin on three sides.
  UiImage& pill = CreatePanel(world, parent, "Coins", place, {kInk, {0.8f, 0.8f, 0.8f, 1}, place.size.y * 0.5f, 0.3f, 8, {0, 4}});
  pill.color.a = 0.78f;
  CreateImage(world, pill.object(), "CoinIcon", {UiAnchor::Left, {6, 0}, {place.size.y - 12, place.size.y - 12}},
              {1, 1, 1, 1}, game::HudIconSprite(ui, game::HudIcon::Coin))
      .raycastTarget = false;
  Text& t = CreateLabel(world, pill.object(), "Amount", {UiAnchor::Stretch, {0, 0}, {0, 0}}, amount, 32, {1, 1, 1, 1},
                        FontStyle::Bold, TextAlign::Center);
  // Replaces the placement given just above. The left inset equals the pill's height, which keeps
  // the amount clear of the icon and centres it in the space that is left.
  RectOf(t.object()).Stretch(place.size.y, 0, 16, 0);
  // A long amount gets smaller instead of running out of the pill.
  t.overflow = TextOverflow::Shrink;
  Shadowed(t, 0.3f);
}

Button& MenuButton(World& world, Object& parent, const std::string& name, const UiPlacement& place,
                   const std::string& label, UiColor color, float fontSize) {
  ButtonLook look;
  look.face = {color, {0.68f, 0.68f, 0.68f, 1}, 24, 0.4f, 12, {0, 6}};
  look.fontSize = fontSize;
  Button& b = CreateButton(world, parent, name, place, label, look);
  // The name is captured by value: callers pass literals, so the string behind the reference is a
  // temporary that is gone long before a tap.
  b.onClick.AddListener([name] { log::Info("tap " + name); });
  return b;
}

void BuildMenu(World& world, UiSystem& ui, Object& canvas) {
  // A wash over the 3D scene so the menu reads clearly.
  UiImage& wash = CreateImage(world, canvas, "Wash", {UiAnchor::Stretch, {0, 0}, {0, 0}}, Rgb(0x0B1630, 0.55f));
  wash.bottomTint = {0.4f, 0.5f, 0.9f, 1.4f};
  // The wash covers the whole screen; if it took hits, it would catch the taps that land beside
  // the buttons.
  wash.raycastTarget = false;
  Object& menu = CreateStretched(world, canvas, "Menu");

  Text& title = CreateLabel(world, menu, "Title", {UiAnchor::Top, {0, 26}, {760, 92}}, "STUNT BIKE", 78, kGold,
                            FontStyle::Bold);
  Shadowed(title, 0.6f).shadowOffset = {0, 5};
  Text& sub = CreateLabel(world, menu, "Subtitle", {UiAnchor::Top, {0, 114}, {760, 36}}, "EXTREME RAMPS", 26,
                          {1, 1, 1, 0.85f}, FontStyle::Bold);
  Shadowed(sub);
  CoinCounter(world, ui, menu, {UiAnchor::TopRight, {-28, 28}, {236, 64}}, "12350");

  // The buttons form one column 330 wide with 16 between rows. Shop and Exit share the last row:
  // 158 + 14 + 158 = 330, so Exit starts at 64 + 158 + 14 = 236. Changing one width means changing
  // the others.
  MenuButton(world, menu, "Play", {UiAnchor::TopLeft, {64, 168}, {330, 96}}, "PLAY", Rgb(0x2FD46B), 48);
  MenuButton(world, menu, "Garage", {UiAnchor::TopLeft, {64, 280}, {330, 76}}, "GARAGE", Rgb(0xFF9F1C), 34);
  MenuButton(world, menu, "Shop", {UiAnchor::TopLeft, {64, 372}, {158, 62}}, "SHOP", Rgb(0x21A8FF), 28);
  MenuButton(world, menu, "Exit", {UiAnchor::TopLeft, {236, 372}, {158, 62}}, "EXIT", Rgb(0xF0503C), 28);

  // Settings card with the two volume sliders.
  UiImage& card = CreatePanel(world, menu, "Settings", {UiAnchor::TopRight, {-64, 168}, {420, 236}},
                              {Rgb(0x263449), {0.78f, 0.8f, 0.86f, 1}, 26, 0.45f, 16, {0, 8}});
  card.color.a = 0.94f;
  Shadowed(CreateLabel(world, card.object(), "Heading", {UiAnchor::StretchTop, {0, 16}, {-48, 40}}, "SETTINGS", 30,
                       kGold, FontStyle::Bold, TextAlign::Left));
  const char* rows[] = {"Music", "Sound"};
  const float values[] = {0.7f, 0.45f};
  for (int i = 0; i < 2; ++i) {
    // The rows start at y = 82 and 152. The slider is 40 high beside a label of 48, so it sits 4
    // lower to share the label's middle, and it ends at 136 + 260 = 396, leaving the same 24 on
    // the right as on the left.
    float y = 82 + 70 * static_cast<float>(i);
    CreateLabel(world, card.object(), std::string(rows[i]) + "Label", {UiAnchor::TopLeft, {24, y}, {110, 48}},
                rows[i], 26, {1, 1, 1, 0.92f}, FontStyle::Bold, TextAlign::Left);
    Slider& s = CreateSlider(world, card.object(), std::string(rows[i]) + "Slider", {UiAnchor::TopLeft, {136, y + 4}, {260, 40}},
                             0, 1, values[i], i == 0 ? Rgb(0x2FD46B) : Rgb(0x21A8FF));
    // The listener outlives this function, so it owns a copy of the row's name.
    s.onValueChanged.AddListener([n = std::string(rows[i])](float v) { log::Info(n + " " + std::to_string(v)); });
  }

  // Level tiles in a horizontal scroll along the bottom.
  Shadowed(CreateLabel(world, menu, "LevelsHeading", {UiAnchor::BottomLeft, {64, -222}, {400, 40}}, "SELECT LEVEL", 30,
                       {1, 1, 1, 1}, FontStyle::Bold, TextAlign::Left));
  UiImage& strip = CreatePanel(world, menu, "LevelStrip", {UiAnchor::StretchBottom, {0, -24}, {-96, 196}},
                               {kInk, {1, 1, 1, 1}, 26, 0, 0, {0, 0}});
  strip.color.a = 0.55f;
  // The strip is only a backdrop; touches are meant for the scroll view inside it.
  strip.raycastTarget = false;
  ScrollView& levels = CreateScrollView(world, strip.object(), "Levels", {UiAnchor::Stretch, {0, 0}, {-16, -16}}, 18, 14);
  RectTransform* contentRect = levels.content.get();
  // Without a content rectangle there is nothing to put the tiles in, so the menu is left without
  // them.
  if (!contentRect) return;
  Object& content = contentRect->object();
  for (int i = 0; i < 20; ++i) {
    // Levels 1 to 6 are open and cycle through orange, blue and violet; the other fourteen are
    // grey and have no number.
    bool open = i < 6;
    UiColor c = open ? (i % 3 == 0 ? Rgb(0xFF9F1C) : i % 3 == 1 ? Rgb(0x21A8FF) : Rgb(0x9B5DE5)) : Rgb(0x4A5568);
    ButtonLook look;
    look.face = {c, {0.7f, 0.7f, 0.7f, 1}, 20, 0.35f, 8, {0, 5}};
    look.fontSize = 52;
    std::string name = "Level" + std::to_string(i + 1);
    Button& tile = CreateButton(world, content, name, {UiAnchor::TopLeft, {0, 0}, {150, 150}},
                                open ? std::to_string(i + 1) : "", look);
    tile.onClick.AddListener([name] { log::Info("tap " + name); });
    if (open) {
      // The large bottom inset lifts the number to make room for the stars.
      if (Object* label = tile.object().Find("Label")) RectOf(*label).Stretch(8, 6, 8, 40);
      for (int k = 0; k < 3; ++k) {
        // Levels 1 to 5 show 1, 2, 3, 1 and 2 lit stars. Level 6 is open but has none lit, like a
        // level not yet finished.
        bool lit = k < (i % 3) + 1 && i < 5;
        // The offsets are -36, 0 and 36, so stars 32 wide stand 4 apart around the middle.
        UiImage& st = CreateImage(world, tile.object(), "Star" + std::to_string(k),
                                  {UiAnchor::Bottom, {static_cast<float>(k - 1) * 36, -12}, {32, 32}},
                                  lit ? kGold : UiColor{0, 0, 0, 0.3f}, StarSprite(ui));
        // Lets a tap on a star reach the tile.
        st.raycastTarget = false;
      }
    } else {
      tile.interactable = false;
      // White as the disabled colour leaves the grey face as it is, rather than dimming it a
      // second time.
      tile.disabledColor = {1, 1, 1, 1};
      UiImage& lock = CreateImage(world, tile.object(), "Lock", {UiAnchor::Center, {0, 0}, {64, 64}},
                                  {1, 1, 1, 0.7f}, LockSprite(ui));
      lock.raycastTarget = false;
    }
  }
}

// Lays out the riding display with fixed readings; nothing here updates them later. The target is
// handed on by pointer, so it must outlive the controls.
void BuildPlay(World& world, UiSystem& ui, Object& canvas, game::DrivingControlsTarget& target) {
  Object& hud = CreateStretched(world, canvas, "Hud");
  // Level label and coins, top left.
  UiImage& level = CreatePanel(world, hud, "LevelNo", {UiAnchor::TopLeft, {24, 24}, {176, 64}},
                               {kInk, {0.8f, 0.8f, 0.8f, 1}, 32, 0.3f, 8, {0, 4}});
  level.color.a = 0.78f;
  Shadowed(CreateLabel(world, level.object(), "Text", {UiAnchor::Stretch, {0, 0}, {-24, 0}}, "Level: 3", 30,
                       {1, 1, 1, 1}, FontStyle::Bold), 0.3f);
  CoinCounter(world, ui, hud, {UiAnchor::TopLeft, {216, 24}, {200, 64}}, "1450");

  // Nitro gauge: a bar that drains, top centre.
  UiImage& gauge = CreatePanel(world, hud, "Nitro", {UiAnchor::Top, {0, 30}, {320, 34}},
                               {kInk, {1, 1, 1, 1}, 17, 0.3f, 6, {0, 3}});
  gauge.color.a = 0.78f;
  UiImage& fill = CreateImage(world, gauge.object(), "Fill", {UiAnchor::Stretch, {0, 0}, {-10, -10}}, Rgb(0x21A8FF));
  // A filled image shows only part of itself: the bar is 320 - 10 = 310 wide, and 0.72 of that is
  // about 223.
  fill.type = ImageType::Filled;
  fill.fillMethod = FillMethod::Horizontal;
  fill.fillAmount = 0.72f;
  fill.bottomTint = {0.6f, 0.7f, 1.0f, 1};
  fill.raycastTarget = false;
  Shadowed(CreateLabel(world, gauge.object(), "Label", {UiAnchor::Stretch, {0, 0}, {0, 0}}, "NITRO", 20,
                       {1, 1, 1, 1}, FontStyle::Bold), 0.5f);

  // Dashboard: speed and gear, bottom centre, with a radial tachometer ring.
  UiImage& dash = CreatePanel(world, hud, "Dashboard", {UiAnchor::Bottom, {0, -30}, {236, 128}},
                              {kInk, {0.8f, 0.8f, 0.8f, 1}, 30, 0.35f, 10, {0, 5}});
  dash.color.a = 0.8f;
  UiImage& ringBack = CreateImage(world, dash.object(), "Rpm", {UiAnchor::Left, {12, 0}, {104, 104}},
                                  {1, 1, 1, 0.15f}, ui.sprites().Ring(14));
  ringBack.raycastTarget = false;
  // The same ring picture lies over its faint copy, so the two line up exactly. The radial fill
  // begins at the bottom and covers 0.62 of the circle, about 223 degrees.
  UiImage& ring = CreateImage(world, ringBack.object(), "Fill", {UiAnchor::Stretch, {0, 0}, {0, 0}}, Rgb(0xFF9F1C),
                              ui.sprites().Ring(14));
  ring.type = ImageType::Filled;
  ring.fillMethod = FillMethod::Radial360;
  ring.fillOrigin = FillOrigin::Bottom;
  ring.fillAmount = 0.62f;
  ring.raycastTarget = false;
  // A child of the ring stretched over it, so the gear number stays in its middle wherever the
  // dashboard is moved.
  Shadowed(CreateLabel(world, ringBack.object(), "Gear", {UiAnchor::Stretch, {0, 0}, {0, 0}}, "3", 44, Rgb(0x3DDC84),
                       FontStyle::Bold));
  Shadowed(CreateLabel(world, dash.object(), "Speed", {UiAnchor::TopRight, {-16, 14}, {104, 64}}, "87", 54,
                       {1, 1, 1, 1}, FontStyle::Bold, TextAlign::Right));
  CreateLabel(world, dash.object(), "Unit", {UiAnchor::BottomRight, {-16, -16}, {104, 30}}, "km/h", 22,
              {1, 1, 1, 0.7f}, FontStyle::Regular, TextAlign::Right);

  game::DrivingControls& dc = game::BuildDrivingControls(world, hud, &target);
  dc.SetHealth(3);
}

}  // namespace

// Adds a new canvas on each call and removes none, so clearing an earlier screen is up to the
// caller. The target is used only for the Play screen.
void BuildScreen(World& world, UiSystem& ui, Screen screen, game::DrivingControlsTarget& target) {
  Object& canvas = CreateCanvas(world, "Canvas");
  if (screen == Screen::Play) {
    BuildPlay(world, ui, canvas, target);
    return;
  }
  BuildMenu(world, ui, canvas);
  MessagePopupStyle style;
  style.title = "OOPS!";
  // The popup is also built for the plain menu but only the Popup screen calls Show. It hangs on
  // the canvas, beside the menu and not inside it.
  MessagePopup& popup = BuildMessagePopup(world, canvas, "PopUpMsg", style);
  if (screen == Screen::Popup) popup.Show("NOT ENOUGH COINS");
}

}  // namespace uidemo
