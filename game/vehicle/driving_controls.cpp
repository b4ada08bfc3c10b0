/*
 * Builds the on-screen riding buttons and turns their presses, releases and clicks into calls on a
 * DrivingControlsTarget. BuildDrivingControls creates the widgets, wires their listeners and
 * stores references to them in the DrivingControls component it returns. Each listener reaches the
 * target through that component at the moment of the event, so the target can be set or replaced
 * after the build. Steering alone keeps state: held directions are stored in press order and
 * ApplySteer derives one value from them, while the other controls forward straight to the target.
 */
#include "game/vehicle/driving_controls.h"

#include <algorithm>
#include <string>

#include "engine/ui/ui_factory.h"
#include "engine/ui/ui_system.h"
#include "game/vehicle/hud_icons.h"

namespace game {

using namespace engine;

// Replaces target and token together, so leaving the token out drops the earlier one. Nothing is
// sent to the new target here: held_ and steer_ carry over, and it first hears of steering at the
// next change.
void DrivingControls::SetTarget(DrivingControlsTarget* target, std::shared_ptr<bool> lifeToken) {
  target_ = target;
  token_ = std::move(lifeToken);
}

DrivingControlsTarget* DrivingControls::target() const {
  // An empty token means the lifetime is not tracked and target_ is returned as it is. A token
  // holding false means the target is gone; sharing ownership of the flag keeps it readable after
  // that.
  if (token_ && !*token_) return nullptr;
  return target_;
}

void DrivingControls::SteerPressed(int direction) {
  // Erasing first keeps each direction in the list at most once, so a repeated press moves it to
  // the end and a single release removes it.
  std::erase(held_, direction);
  held_.push_back(direction);
  ApplySteer();
}

// Pressing left then right gives {-1, 1} and steers 1; releasing right leaves {-1} and steers -1;
// releasing left empties the list and steers 0. Releasing a direction that is not held changes
// nothing.
void DrivingControls::SteerReleased(int direction) {
  std::erase(held_, direction);
  ApplySteer();
}

void DrivingControls::ApplySteer() {
  float v = held_.empty() ? 0.0f : static_cast<float>(held_.back());
  // Sends only changes. The exact comparison works because both values come from small whole
  // numbers. steer_ is updated even when there is no target to tell.
  if (v == steer_) return;
  steer_ = v;
  if (auto* t = target()) t->BikeSteer(v);
}

void DrivingControls::SetHealth(int health) {
  if (Text* t = healthLabel.get()) t->text = std::to_string(health);
}

namespace {

constexpr int kSteerGroup = 1;
constexpr int kPedalGroup = 2;

struct Look {
  UiColor face;
  UiColor icon;
  float radius;
};

// The icon is sized from the button's shorter side: a 150 by 180 pedal at scale 0.5 gets a 75 unit
// icon. With a caption it also moves up by a tenth of the height, here 18, to leave room for the
// text.
Button& ControlButton(World& world, Object& parent, const std::string& name, const UiPlacement& place, const Look& look,
                      HudIcon icon, float iconScale, const std::string& caption = {}) {
  ButtonLook bl;
  bl.face = {look.face, {0.72f, 0.72f, 0.72f, 1}, look.radius, 0.28f, 10, {0, 5}};
  bl.pressedScale = 0.92f;
  Button& b = CreateButton(world, parent, name, place, "", bl);
  b.pressedColor = {1.25f, 1.25f, 1.25f, 1};  // presses light up
  UiSystem* ui = world.service<UiSystem>();
  float side = std::min(place.size.x, place.size.y) * iconScale;
  float lift = caption.empty() ? 0.0f : -place.size.y * 0.1f;
  UiImage& img = CreateImage(world, b.object(), "Icon", {UiAnchor::Center, {0, lift}, {side, side}}, look.icon,
                             ui ? HudIconSprite(*ui, icon) : UiSprite{});
  img.preserveAspect = true;
  // The icon covers part of the button, so it must not take the touches meant for it.
  img.raycastTarget = false;
  if (!caption.empty()) {
    Text& t = CreateLabel(world, b.object(), "Caption", {UiAnchor::StretchBottom, {0, -10}, {0, 28}}, caption, 20,
                          look.icon, FontStyle::Bold);
    t.overflow = TextOverflow::Shrink;
  }
  return b;
}

}  // namespace

DrivingControls& BuildDrivingControls(World& world, Object& canvas, DrivingControlsTarget* target,
                                      const DrivingControlsOptions& options) {
  // Assigned inside the Build callback and dereferenced at the end, so the callback has to run
  // before Build returns.
  DrivingControls* dc = nullptr;
  world.Build("DrivingControls", [&](Object& root) {
    root.AddComponent<RectTransform>().Stretch();
    dc = &root.AddComponent<DrivingControls>();
    // Set without a life token. A caller whose target may go first must call SetTarget again with
    // one.
    dc->SetTarget(target);
    const float m = options.margin;
    const Look glass{Rgb(0x1A2233, 0.62f), {1, 1, 1, 0.95f}, 30};
    const Look gas{Rgb(0x2FD46B, 0.9f), {1, 1, 1, 1}, 30};
    const Look stop{Rgb(0xF0503C, 0.9f), {1, 1, 1, 1}, 30};
    const Look boost{Rgb(0x21A8FF, 0.92f), Rgb(0xFFF06A), 62};
    const Look small{Rgb(0x1A2233, 0.62f), {1, 1, 1, 0.95f}, 20};
    const glm::vec2 arrow{150, 150}, pedal{150, 180}, brakeSize{140, 150}, round{124, 124}, top{84, 84};
    // Listeners hold this weak reference by value, so an event arriving after the component is
    // gone does nothing.
    WeakRef<DrivingControls> self(dc);

    Button& left = ControlButton(world, root, "SteerLeft", {UiAnchor::BottomLeft, {m, -m}, arrow}, glass,
                                 HudIcon::ArrowLeft, 0.62f);
    Button& right = ControlButton(world, root, "SteerRight", {UiAnchor::BottomLeft, {m + arrow.x + 24, -m}, arrow},
                                  glass, HudIcon::ArrowRight, 0.62f);
    for (auto [b, dir] : {std::pair{&left, -1}, std::pair{&right, 1}}) {
      b->slideGroup = kSteerGroup;
      b->onPressed.AddListener([self, d = dir] {
        if (self) self->SteerPressed(d);
      });
      b->onReleased.AddListener([self, d = dir] {
        if (self) self->SteerReleased(d);
      });
    }
    dc->steerLeft = &left;
    dc->steerRight = &right;

    Button& accel = ControlButton(world, root, "Accelerate", {UiAnchor::BottomRight, {-m, -m}, pedal}, gas,
                                  HudIcon::Accelerate, 0.5f, "GAS");
    Button& brk = ControlButton(world, root, "Brake", {UiAnchor::BottomRight, {-m - pedal.x - 24, -m}, brakeSize},
                                stop, HudIcon::Brake, 0.5f, "BRAKE");
    accel.slideGroup = brk.slideGroup = kPedalGroup;
    // Wraps a call so that the component and its target are both looked up at each event; with
    // either missing, the event is dropped.
    auto forward = [self](auto call) {
      return [self, call] {
        if (!self) return;
        if (auto* t = self->target()) call(*t);
      };
    };
    accel.onPressed.AddListener(forward([](DrivingControlsTarget& t) { t.BikeAccelForward(1); }));
    accel.onReleased.AddListener(forward([](DrivingControlsTarget& t) { t.BikeAccelForward(0); }));
    // Braking passes -1 while held, where the accelerator passes 1; both pass 0 on release.
    brk.onPressed.AddListener(forward([](DrivingControlsTarget& t) { t.BikeAccelBack(-1); }));
    brk.onReleased.AddListener(forward([](DrivingControlsTarget& t) { t.BikeAccelBack(0); }));
    dc->accelerate = &accel;
    dc->brake = &brk;

    // Nitro sits centred above accelerate.
    float nitroX = -m - (pedal.x - round.x) * 0.5f;
    // With the default margin nitroX is -36 - 13 = -49, which puts the round button's centre 111
    // from the right edge, the same as the pedal's (36 + 75).
    Button& nos = ControlButton(world, root, "Nitro", {UiAnchor::BottomRight, {nitroX, -m - pedal.y - 28}, round},
                                boost, HudIcon::Nitro, 0.62f);
    nos.onPressed.AddListener(forward([](DrivingControlsTarget& t) { t.BikeShift(true); }));
    nos.onReleased.AddListener(forward([](DrivingControlsTarget& t) { t.BikeShift(false); }));
    dc->nitro = &nos;

    if (options.handBrakeButton) {
      float hbX = -m - pedal.x - 24 - (brakeSize.x - round.x) * 0.5f;
      // Centred over the brake in the same way: hbX is -218 by default, so both centres lie 280
      // from the right edge. Without the option, dc->handBrake stays empty.
      Button& hb = ControlButton(world, root, "HandBrake", {UiAnchor::BottomRight, {hbX, -m - brakeSize.y - 28}, round},
                                 stop, HudIcon::HandBrake, 0.6f);
      hb.onPressed.AddListener(forward([](DrivingControlsTarget& t) { t.BikeHandBrake(true); }));
      hb.onReleased.AddListener(forward([](DrivingControlsTarget& t) { t.BikeHandBrake(false); }));
      dc->handBrake = &hb;
    }

    // Top right, from the corner inwards: pause, camera, reposition.
    float tm = 24, gap = 20;
    Button& pauseB = ControlButton(world, root, "Pause", {UiAnchor::TopRight, {-tm, tm}, top}, small, HudIcon::Pause,
                                   0.56f);
    Button& cam = ControlButton(world, root, "Camera", {UiAnchor::TopRight, {-tm - top.x - gap, tm}, top}, small,
                                HudIcon::Camera, 0.6f);
    // Reposition: its first child is the health label (a small badge), then the icon.
    ButtonLook rl;
    rl.face = {small.face, {0.72f, 0.72f, 0.72f, 1}, small.radius, 0.28f, 10, {0, 5}};
    rl.pressedScale = 0.92f;
    // Made directly because ControlButton adds its icon at once, which would put it ahead of the
    // health badge among the children.
    Button& repos = CreateButton(world, root, "Reposition", {UiAnchor::TopRight, {-tm - 2 * (top.x + gap), tm}, top},
                                 "", rl);
    repos.pressedColor = {1.25f, 1.25f, 1.25f, 1};
    // A round badge on the corner: the badge picture and the number on one object.
    UiImage& badge = CreatePanel(world, repos.object(), "Health", {UiAnchor::BottomRight, {14, 14}, {36, 36}},
                                 {Rgb(0xF0503C), {0.8f, 0.8f, 0.8f, 1}, 18, 0.3f, 4, {0, 2}});
    badge.raycastTarget = false;
    // No number is written here; SetHealth fills it in through healthLabel.
    Text& health = badge.object().AddComponent<Text>();
    health.fontSize = 22;
    health.style = FontStyle::Bold;
    health.overflow = TextOverflow::Shrink;
    UiSystem* ui = world.service<UiSystem>();
    UiImage& icon = CreateImage(world, repos.object(), "Icon", {UiAnchor::Center, {0, 0}, {46, 46}}, small.icon,
                                ui ? HudIconSprite(*ui, HudIcon::Reposition) : UiSprite{});
    icon.preserveAspect = true;
    icon.raycastTarget = false;
    // These three act once per click, unlike the hold controls, which need both press and release.
    pauseB.onClick.AddListener(forward([](DrivingControlsTarget& t) { t.Pause(); }));
    cam.onClick.AddListener(forward([](DrivingControlsTarget& t) { t.CameraSwitch(); }));
    repos.onClick.AddListener(forward([](DrivingControlsTarget& t) { t.RestBike(); }));
    dc->pause = &pauseB;
    dc->cameraSwitch = &cam;
    dc->reposition = &repos;
    dc->healthLabel = &health;
  }, &canvas);
  return *dc;
}

}  // namespace game
