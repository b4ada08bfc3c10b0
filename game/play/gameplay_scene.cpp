#include "game/play/gameplay_scene.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/store/settings_store.h"
#include "engine/render/camera_component.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_scene.h"
#include "engine/ui/layout_participant.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_factory.h"
#include "engine/ui/ui_system.h"
#include <nlohmann/json.hpp>

#include "engine/anim/animator.h"
#include "engine/core/inspectable.h"
#include "engine/ui/ui_image.h"
#include "engine/audio/audio_system.h"
#include "game/ads/banner_disable.h"
#include "game/ads/banner_strip.h"
#include "game/ads/social_media_sharing.h"
#include "game/play/revive_game.h"
#include "game/sound_library/sound_library.h"
#include "game/state/sound_mixers.h"
#include "game/vehicle/light_bar.h"
#include "game/vehicle/performing_stunt.h"
#include "game/world/player_camera_masking.h"
#include "game/ads/show_ads_on_pannels.h"
#include "game/ads/watch_video.h"
#include "game/content/content_library.h"
#include "game/content/level_builder.h"
#include "game/play/builtin_level.h"
#include "game/play/content_level.h"
#include "game/play/game_manager.h"
#include "game/play/reward_relay.h"
#include "game/play/play_controls.h"
#include "game/state/game_stat.h"
#include "game/state/sound_manager.h"
#include "game/state/sound_mixers.h"
#include "game/vehicle/bike_camera.h"
#include "game/vehicle/dashboard.h"
#include "game/world/finish_obj_script.h"
#include "game/world/total_distance.h"
#include "game/vehicle/driving_controls.h"
#include "game/vehicle/hud_icons.h"
#include "game/pieces/course_pieces.h"

namespace game {

namespace m = engine::math;
using engine::UiAnchor;

namespace {

// The message popup's own animation: it shows for two seconds each time it is shown.
class PopupLife : public engine::Component {
public:
  float seconds = 2.0f;
  // Refills the time on enabling, so a popup that hid itself gets its full two seconds when it is
  // shown again.
  void OnEnable() override { left_ = seconds; }
  void OnFrame() override {
    left_ -= static_cast<float>(world().clock().deltaTime);
    // Deactivates the whole popup object, not just this component, so the box and its label go
    // with it.
    if (left_ <= 0) object().SetActive(false);
  }

private:
  float left_ = 0;
};

// Sets the two mixers from the stored slider values when the scene starts (the mixers
// keep no levels of their own across runs).
class MixerLevels : public engine::Component {
public:
  void OnStart() override {
    auto* mixers = world().service<SoundMixers>();
    auto* store = world().service<engine::SettingsStore>();
    // Without the mixers or the store there is nothing to apply, and the mixers stay as they are.
    if (!mixers || !store) return;
    // The sliders run from 0 to 1 while the mixers take decibels, so the stored value is converted
    // on the way.
    mixers->music->SetFloat("MusicVol", SliderToDecibels(store->GetFloat("MusicPrefs")));
    mixers->sfx->SetFloat("SFXVol", SliderToDecibels(store->GetFloat("SFXPrefs")));
  }
};

// The fade image over the opening cutscene: shown at the cutscene's "PlayEvent" marker it
// darkens to black over `seconds` of game time; the cutscene's end lifts it again.
class CutsceneFade : public engine::Component, public engine::Inspectable {
public:
  float seconds = 0.5f;
  void OnEnable() override {
    t_ = 0;
    Set(0);
    fading_ = true;
  }
  void OnFrame() override {
    if (!fading_) return;
    t_ += static_cast<float>(world().clock().deltaTime);
    Set(std::min(t_ / std::max(seconds, 1e-3f), 1.0f));
    if (t_ >= seconds) fading_ = false;  // from here the gameplay controller's fade-in lifts it
  }
  std::string InspectName() const override { return "CutsceneFade"; }
  void Inspect(nlohmann::json& out) const override {
    if (auto* img = object().GetComponent<engine::UiImage>()) out["alpha"] = img->color.a;
  }

private:
  void Set(float a) {
    if (auto* img = object().GetComponent<engine::UiImage>()) img->color.a = a;
  }
  float t_ = 0;
  bool fading_ = false;
};

// Gives the camera's occlusion rule the vehicle the follow camera targets (set when the
// vehicle is spawned); on the camera's object between the follow camera and the rule.
class MaskTheFollowedVehicle : public engine::Component {
public:
  engine::WeakRef<BikeCamera> follow;
  engine::WeakRef<PlayerCameraMasking> masking;
  void OnLateFrame() override {
    if (BikeCamera* f = follow.get())
      if (PlayerCameraMasking* m = masking.get()) m->player = f->target;
  }
};

// Writes the vehicle's whole turns into the level-complete panel's "turns" line each
// time the panel is shown.
class TurnsLine : public engine::Component {
public:
  engine::WeakRef<engine::Text> label;
  void OnEnable() override {
    GameManager* gm = GameManager::instance.get();
    engine::Object* bike = gm ? gm->playerObject() : nullptr;
    CountRotation* count = bike ? bike->GetComponent<CountRotation>() : nullptr;
    if (engine::Text* t = label.get()) t->text = std::to_string(count ? std::abs(count->nrOfRotations()) : 0);
  }
};

// Shows the light-bar control while the driving controls are up and the vehicle carries
// a light bar (vehicles 4 and 6).
class LightBarControl : public engine::Component {
public:
  engine::WeakRef<engine::Object> button, controls;
  void OnFrame() override {
    GameManager* gm = GameManager::instance.get();
    engine::Object* bike = gm ? gm->playerObject() : nullptr;
    const bool bar = bike && bike->GetComponentInChildren<LightBar>(true);
    const bool shown = bar && controls && controls->activeSelf();
    if (engine::Object* b = button.get(); b && b->activeSelf() != shown) b->SetActive(shown);
  }
};

// Plays a clip each time its object is shown (the finish's celebration voice).
class VoiceOnShow : public engine::Component {
public:
  engine::AudioSourcePtr source;
  engine::AudioClipPtr clip;
  void OnEnable() override {
    if (source && clip) source->PlayOneShot(clip);
  }
};

// The celebrating figure on the finish podium: arms up and waving for "Victory" 1, a
// jump with the arms thrown up for 2.
std::shared_ptr<engine::AnimatorController> VictoryController() {
  auto c = std::make_shared<engine::AnimatorController>();
  c->AddInt("Victory");
  auto idle = std::make_shared<engine::AnimClip>();
  idle->name = "Stand";
  idle->loop = true;
  idle->length = 1;
  idle->RotKeyDeg("ArmL", 0, {0, 0, -10});
  idle->RotKeyDeg("ArmR", 0, {0, 0, 10});
  auto wave = std::make_shared<engine::AnimClip>();
  wave->name = "Victory1";
  wave->loop = true;
  wave->length = 0.8f;
  for (float t : {0.0f, 0.4f, 0.8f}) {
    const float swing = t == 0.4f ? 35.0f : 5.0f;
    wave->RotKeyDeg("ArmL", t, {0, 0, -150 - swing});
    wave->RotKeyDeg("ArmR", t, {0, 0, 150 + swing});
  }
  auto jump = std::make_shared<engine::AnimClip>();
  jump->name = "Victory2";
  jump->loop = true;
  jump->length = 0.7f;
  for (float t : {0.0f, 0.35f, 0.7f}) {
    jump->PosKey("", t, {0, t == 0.35f ? 0.6f : 0.0f, 0});
    jump->RotKeyDeg("ArmL", t, {0, 0, t == 0.35f ? -170.0f : -120.0f});
    jump->RotKeyDeg("ArmR", t, {0, 0, t == 0.35f ? 170.0f : 120.0f});
  }
  c->AddState("Stand", idle);
  c->AddState("Victory1", wave);
  c->AddState("Victory2", jump);
  c->defaultState = "Stand";
  for (int v : {1, 2}) {
    auto& tr = c->AddTransition("*", v == 1 ? "Victory1" : "Victory2");
    tr.conditions.push_back({"Victory", engine::CondMode::Equals, static_cast<float>(v)});
    tr.duration = 0.15f;
  }
  return c;
}

// The finish's own animation, switched on at the finish: the confetti turns and sinks.
std::shared_ptr<engine::AnimatorController> ConfettiController() {
  auto c = std::make_shared<engine::AnimatorController>();
  auto fall = std::make_shared<engine::AnimClip>();
  fall->name = "Confetti";
  fall->loop = true;
  fall->length = 2.0f;
  for (int i = 0; i <= 4; ++i) {
    const float t = 0.5f * static_cast<float>(i);
    fall->RotKeyDeg("", t, {0, 90.0f * static_cast<float>(i), 0});
    fall->PosKey("", t, {0, -0.6f * static_cast<float>(i), 0});
  }
  c->AddState("Confetti", fall);
  c->defaultState = "Confetti";
  return c;
}

const engine::UiColor kGold{1, 0.82f, 0.2f, 1};
const engine::UiColor kWhite{1, 1, 1, 1};

engine::ButtonLook ButtonColour(engine::UiColor c, float fontSize = 30) {
  engine::ButtonLook look;
  look.face.color = c;
  look.fontSize = fontSize;
  return look;
}

engine::UiSprite Sprite(engine::World& world, HudIcon icon) {
  auto* ui = world.service<engine::UiSystem>();
  // Without a UI system the caller gets an empty sprite, so building the scene does not depend on
  // the icons.
  return ui ? HudIconSprite(*ui, icon) : engine::UiSprite{};
}

// Keeps a panel's card clear of every banner on screen (the top strip, the CP banner
// along the bottom, the medium rectangle in the bottom-left corner), so that a tap on
// its buttons never lands on an advert: centred in the larger free area (above the
// bottom banners, or beside the corner box), scaled down when it does not fit there.
class CardClearOfBanners : public engine::Component, public engine::LayoutParticipant {
public:
  static constexpr float kMargin = 16;
  void ArrangeChildren(glm::vec2 ownSize) override {
    engine::Object* card = object().Find("Card");
    auto* rt = card ? card->GetComponent<engine::RectTransform>() : nullptr;
    if (!rt || rt->sizeDelta.x <= 0 || rt->sizeDelta.y <= 0) return;
    const BannerCover cover = CoveredByBanners();
    struct Area {
      float left, top, right, bottom;
    };
    auto scaleIn = [&](const Area& a) {
      float w = a.right - a.left - 2 * kMargin, h = a.bottom - a.top - 2 * kMargin;
      if (w <= 0 || h <= 0) return 0.0f;
      return std::min({1.0f, w / rt->sizeDelta.x, h / rt->sizeDelta.y});
    };
    Area best{0, cover.top, ownSize.x, ownSize.y - std::max(cover.bottom, cover.bottomLeft.y)};
    float scale = scaleIn(best);
    if (cover.bottomLeft.x > 0) {
      Area beside{cover.bottomLeft.x, cover.top, ownSize.x, ownSize.y - cover.bottom};
      if (float s = scaleIn(beside); s > scale) {
        best = beside;
        scale = s;
      }
    }
    if (scale <= 0) scale = 1;  // no room anywhere: leave it whole in the middle
    rt->anchoredPosition = {(best.left + best.right - ownSize.x) * 0.5f, (best.top + best.bottom - ownSize.y) * 0.5f};
    card->node().SetLocalScale({scale, scale, 1});
  }
};

// A full-screen panel with a dimmed backdrop and a card in the middle; hidden.
engine::Object& Panel(engine::World& world, engine::Object& canvas, const std::string& name, glm::vec2 size,
                      engine::UiColor card, const std::string& title, engine::UiColor titleColour) {
  engine::Object& panel = engine::CreateStretched(world, canvas, name);
  engine::CreateImage(world, panel, "Dim", {UiAnchor::Stretch, {0, 0}, {0, 0}}, {0, 0, 0, 0.55f});
  engine::PanelLook look;
  look.color = card;
  engine::Object& box = engine::CreatePanel(world, panel, "Card", {UiAnchor::Center, {0, 0}, size}, look).object();
  panel.AddComponent<CardClearOfBanners>();
  engine::CreateLabel(world, box, "Title", {UiAnchor::Top, {0, 48}, {size.x - 40, 64}}, title, 46, titleColour,
                      engine::FontStyle::Bold);
  panel.SetActive(false);
  return panel;
}

// Whether the interface names keyboard keys (the desktop builds) or only the touch
// controls (the phones).
bool KeyboardHints() {
#if defined(__ANDROID__)
  return false;
#else
  return true;
#endif
}

// A short card of the controls: the keys on a keyboard, or what each on-screen control
// does on a phone. One row per control, the key in gold and what it does beside it.
void BuildControlsCard(engine::World& world, engine::Object& parent, const engine::UiPlacement& rect) {
  engine::PanelLook look;
  look.color = {0.1f, 0.13f, 0.2f, 1};
  look.radius = 14;
  engine::Object& box = engine::CreatePanel(world, parent, "Controls", rect, look).object();
  engine::CreateLabel(world, box, "Title", {UiAnchor::StretchTop, {0, 8}, {-24, 34}}, "CONTROLS", 24, kGold,
                      engine::FontStyle::Bold);
  struct Row {
    const char* key;
    const char* does;
  };
  static const Row kKeys[] = {{"Up / W", "gas"},          {"Down / S", "brake, reverse"}, {"Left Right", "steer"},
                              {"Space", "hand brake"},    {"X / Shift", "nitro"},         {"C", "camera view"},
                              {"Esc", "pause"},           {"R", "restart level"}};
  static const Row kTouch[] = {{"GAS", "right pedal"},    {"BRAKE", "left pedal"},       {"< >", "steer"},
                               {"NITRO", "hold for boost"}, {"CAMERA", "camera view"},   {"||", "pause"}};
  const bool keys = KeyboardHints();
  const Row* rows = keys ? kKeys : kTouch;
  const std::size_t count = keys ? std::size(kKeys) : std::size(kTouch);
  const std::size_t perColumn = (count + 1) / 2;  // two columns, the first one fuller
  for (std::size_t i = 0; i < count; ++i) {
    float x = 24 + 320 * static_cast<float>(i / perColumn);
    float y = 44 + 30 * static_cast<float>(i % perColumn);
    std::string n = std::to_string(i);
    engine::CreateLabel(world, box, "Key" + n, {UiAnchor::TopLeft, {x, y}, {130, 30}}, rows[i].key, 21, kGold,
                        engine::FontStyle::Bold, engine::TextAlign::Left);
    engine::Text& does = engine::CreateLabel(world, box, "Does" + n, {UiAnchor::TopLeft, {x + 134, y}, {170, 30}},
                                             rows[i].does, 21, kWhite, engine::FontStyle::Regular, engine::TextAlign::Left);
    does.overflow = engine::TextOverflow::Shrink;
    does.wrap = false;
  }
}

// "Caption ...... value" on a card; returns the value label.
engine::Text& RewardRow(engine::World& world, engine::Object& card, const std::string& name,
                        const std::string& caption, float y) {
  engine::CreateLabel(world, card, name + "Caption", {UiAnchor::Top, {-120, y}, {300, 44}}, caption, 30, kWhite,
                      engine::FontStyle::Bold, engine::TextAlign::Left);
  engine::CreateImage(world, card, name + "Coin", {UiAnchor::Top, {90, y}, {34, 34}}, {1, 1, 1, 1},
                      Sprite(world, HudIcon::Coin))
      .preserveAspect = true;
  // The value takes the plain row name, while the caption and coin add a suffix to it, so the
  // names stay distinct within one card. It reads "0" until the game manager writes to it.
  return engine::CreateLabel(world, card, name, {UiAnchor::Top, {190, y}, {150, 44}}, "0", 34, kGold,
                             engine::FontStyle::Bold, engine::TextAlign::Left);
}

// A full-screen tint at the edges (boost effects, the blur flash): drawn, never hit. Each
// side is a row of bands whose alpha falls toward the centre, so the tint fades out
// instead of ending at a hard edge. Band i shows what i + 1 layers of the tint would
// (kBands - i nested bands, each covering from the edge), but covers each pixel once:
// stacked, the frame blended six times the pixels.
engine::Object& EdgeGlow(engine::World& world, engine::Object& canvas, const std::string& name, engine::UiColor c,
                         float width) {
  constexpr int kBands = 12;
  // For a tint alpha of 0.35 one layer is 0.35 * 1.6 / 12, about 0.047.
  const float layer = c.a * 1.6f / kBands;  // one layer's alpha
  engine::Object& fx = engine::CreateStretched(world, canvas, name);
  // across picks the axis: true for the top and bottom bands, which stack downward or upward, and
  // false for the sides. inward is the sign of the step away from the edge, 1 from the left and
  // top and -1 from the right and bottom.
  auto side = [&](const char* sideName, UiAnchor anchor, bool across, float inward, float depth) {
    engine::Object& holder = engine::CreateStretched(world, fx, sideName);
    for (int i = 0; i < kBands; ++i) {
      // From depth * i / kBands to depth * (i + 1) / kBands in from the edge, under
      // kBands - i layers.
      const float from = depth * static_cast<float>(i) / kBands;
      const float to = depth * static_cast<float>(i + 1) / kBands;
      engine::UiColor band = c;
      // Stacked layers let through (1 - layer) to the power of their number. With a layer of
      // 0.047, band 0 stands for 12 layers and gets about 0.44, and band 11 stands for one and
      // gets 0.047.
      band.a = 1.0f - std::pow(1.0f - layer, static_cast<float>(kBands - i));
      const glm::vec2 position = across ? glm::vec2{0, inward * from} : glm::vec2{inward * from, 0};
      // The 0 is along the stretched axis, where the anchor already gives the full length; the
      // other axis carries the band's thickness.
      const glm::vec2 size = across ? glm::vec2{0, to - from} : glm::vec2{to - from, 0};
      auto& img = engine::CreateImage(world, holder, "Band" + std::to_string(i), {anchor, position, size}, band);
      // The glow covers the controls' area, so its bands must not take the touches meant for them.
      img.raycastTarget = false;
    }
  };
  side("Left", UiAnchor::StretchLeft, false, 1, width);
  side("Right", UiAnchor::StretchRight, false, -1, width);
  // Top and bottom reach half as far in as the sides: 45 against 90 for the boost glow.
  side("Top", UiAnchor::StretchTop, true, 1, width * 0.5f);
  side("Bottom", UiAnchor::StretchBottom, true, -1, width * 0.5f);
  fx.SetActive(false);
  return fx;
}

// What BuildCourseObjects hands back for the manager's records. The pointers refer to objects the
// world created, and the struct does not free them.
struct Course {
  engine::Object* startPos = nullptr;
  engine::Object* startGate = nullptr;
  engine::Object* finish = nullptr;
  // Indexed by vehicle id; FinishSequence uses GameStat's vehicleId as the index, so the order
  // must follow the garage's.
  std::vector<ObjectRef> finishBikes;
};

Course BuildCourseObjects(engine::World& world, glm::vec3 start, glm::quat heading) {
  Course c;
  c.startPos = &world.CreateObject("StartPos");
  c.startPos->node().SetPosition(start);
  c.startPos->node().SetRotation(heading);
  // The start gate.
  c.startGate = &world.CreateObject("StartGate");
  const PieceLook red{{0.9f, 0.15f, 0.12f, 1}, "stripes", {6, 1}};
  for (float x : {-4.5f, 4.5f})
    AddCylinder(world, c.startGate, x < 0 ? "PostL" : "PostR", {x, 2, 4}, 0.18f, 4, {{0.95f, 0.95f, 0.95f, 1}},
                PieceCollider::None);
  AddBox(world, c.startGate, "Banner", {0, 4.1f, 4}, {9.4f, 0.7f, 0.2f}, red, PieceCollider::None);
  c.startGate->node().SetPosition(start - glm::vec3(0, start.y, 0));
  c.startGate->node().SetRotation(heading);
  c.startGate->SetActive(false);
  // The finish: an arch with the "Finish" volume, its celebration and the podium bike.
  // The finish record with its celebration and the podium bikes; the level brings the
  // finish gate and line, and its root hands the gate's parts to the record.
  c.finish = &world.Build("Finish", [&](engine::Object& f) {
    auto& record = f.AddComponent<FinishObjScript>();
    engine::Material gold = MaterialFor(world, {{1.0f, 0.82f, 0.15f, 1}});
    gold.emissive = {0.35f, 0.25f, 0.0f};
    record.mats = {gold};
    record.completePos = &f;
    engine::Object& confetti = world.CreateObject("Confetti", &f);
    for (int i = 0; i < 10; ++i) {
      float a = static_cast<float>(i) * 0.628f;
      glm::vec4 col = i % 3 == 0 ? glm::vec4{1, 0.3f, 0.3f, 1} : i % 3 == 1 ? glm::vec4{0.3f, 0.8f, 1, 1}
                                                                            : glm::vec4{1, 0.85f, 0.2f, 1};
      AddBox(world, &confetti, "Bit" + std::to_string(i), {std::cos(a) * 3.5f, 5.8f + 0.3f * (i % 2), std::sin(a) * 1.2f},
             {0.35f, 0.35f, 0.05f}, {col, "", {1, 1}, true}, PieceCollider::None, m::Euler(0, 36.0f * i, 20));
    }
    // The finish's own animation: off until the finish switches it on.
    auto& spin = confetti.AddComponent<engine::Animator>();
    spin.controller = ConfettiController();
    spin.SetEnabled(false);
    record.finishObjMat = &spin;
    confetti.SetActive(false);
    record.particle = &confetti;
    // The celebrating figure beside the podium ("Victory" 1 waves, 2 jumps).
    engine::Object& stand = world.CreateObject("VictoryStand", &f);
    stand.node().SetLocalPosition({2.6f, 0.95f, 34});
    stand.node().SetLocalRotation(m::Euler(0, 180, 0));
    engine::Object& figure = world.CreateObject("VictoryFigure", &stand);
    const PieceLook suit{{0.95f, 0.75f, 0.15f, 1}};
    AddCapsule(world, &figure, "Body", {0, 0, 0}, 0.28f, 1.1f, suit);
    AddSphere(world, &figure, "Head", {0, 0.8f, 0}, 0.22f, {{0.95f, 0.8f, 0.65f, 1}});
    for (float side : {-1.0f, 1.0f}) {
      engine::Object& arm = world.CreateObject(side < 0 ? "ArmL" : "ArmR", &figure);
      arm.node().SetLocalPosition({0.3f * side, 0.4f, 0});
      AddCapsule(world, &arm, "Sleeve", {0, -0.3f, 0}, 0.08f, 0.6f, suit);
    }
    auto& victory = figure.AddComponent<engine::Animator>();
    victory.controller = VictoryController();
    record.player = &victory;
    engine::Object& fireworks = world.CreateObject("Celebration", &f);
    fireworks.node().SetLocalPosition({0, 0, 34});
    for (int i = 0; i < 8; ++i) {
      float a = static_cast<float>(i) * 0.785f;
      AddSphere(world, &fireworks, "Star" + std::to_string(i), {std::cos(a) * 4, 7 + std::sin(a * 2), std::sin(a) * 4},
                0.3f, {{1, 0.9f - 0.1f * (i % 3), 0.3f + 0.2f * (i % 2), 1}, "", {1, 1}, true});
    }
    fireworks.SetActive(false);
    record.celebration = &fireworks;
    // One podium model per garage vehicle, in the colours of the garage's line-up.
    const glm::vec4 colours[] = {{0.85f, 0.12f, 0.1f, 1}, {0.1f, 0.45f, 0.9f, 1}, {0.15f, 0.7f, 0.25f, 1},
                                 {0.95f, 0.6f, 0.1f, 1},  {0.55f, 0.2f, 0.75f, 1}, {0.9f, 0.9f, 0.9f, 1},
                                 {0.15f, 0.15f, 0.15f, 1}};
    for (int v = 0; v < 7; ++v) {
      engine::Object& bike = world.CreateObject("FinishBike" + std::to_string(v), &f);
      bike.node().SetLocalPosition({0, 0, 34});
      AddBox(world, &bike, "Podium", {0, 0.3f, 0}, {3, 0.6f, 3}, {{0.95f, 0.8f, 0.25f, 1}}, PieceCollider::None);
      AddBox(world, &bike, "Body", {0, 1.15f, 0}, {0.4f, 0.4f, 1.3f}, {colours[v]}, PieceCollider::None);
      for (float z : {-0.65f, 0.65f})
        AddCylinder(world, &bike, z < 0 ? "WheelB" : "WheelF", {0, 0.93f, z}, 0.33f, 0.14f, {{0.12f, 0.12f, 0.14f, 1}},
                    PieceCollider::None, m::Euler(0, 0, 90));
      bike.SetActive(false);
      c.finishBikes.push_back(&bike);
    }
  });
  c.finish->SetActive(false);
  return c;
}

}  // namespace

int GameplayLevelCount(const content::ContentSet& content) {
  return content.levels.empty() ? 1 : static_cast<int>(content.levels.size());
}
int GameplayVehicleCount(const content::ContentSet& content) { return content.levels.empty() ? 1 : 7; }

namespace {
// -1 means no choice was made for that value, and a whole struct of them means nothing is pending.
struct StartChoice {
  int levelId = -1, vehicleId = -1;
};

// The game state while the scene is built: the one that survived from an earlier scene,
// or, in the first scene of a run, the one just built (its creation step, which makes
// it the instance, runs once the whole scene is built).
GameStat* SceneGameStat(engine::World& world) {
  if (GameStat* stat = GameStat::instance.in(world)) return stat;
  // Falls back to a lookup by name, so the object holding the state must be called "GameStat" in
  // the first scene.
  engine::Object* o = world.Find("GameStat");
  return o ? o->GetComponent<GameStat>() : nullptr;
}

// Hands a pending command-line choice to the game state, once.
void ApplyStartChoice(engine::World& world) {
  auto* choice = world.service<StartChoice>();
  GameStat* stat = SceneGameStat(world);
  // Returning here keeps the choice pending: with no game state to receive it, it is not reset and
  // can still be applied by a later build.
  if (!choice || !stat) return;
  // Level and vehicle are applied separately, so a choice of level 3 and vehicle -1 changes the
  // level and keeps the current vehicle.
  if (choice->levelId >= 0) stat->levelId = choice->levelId;
  if (choice->vehicleId >= 0) stat->vehicleId = choice->vehicleId;
  *choice = {};
}
}  // namespace

void ChooseLevelAndVehicle(engine::World& world, int levelId, int vehicleId) {
  auto* choice = world.service<StartChoice>();
  // The choice lives in the world as a service, installed on first use. A second call before the
  // build replaces both values, including with -1.
  if (!choice) choice = &world.Install<StartChoice>();
  *choice = {levelId, vehicleId};
}

void BuildGameplayScene(engine::World& world, const GameplaySceneOptions& options) {
  ApplyStartChoice(world);
  // The levels and vehicles: the game's content, or the built-in level and bike when
  // there is none (or the options ask for them).
  const content::ContentSet& content = content::GameContent(world);
  const bool fromContent = !options.builtInCourse && !content.levels.empty();
  std::vector<engine::Template> levels;
  std::vector<engine::Template> vehicles;
  if (fromContent) {
    for (const content::LevelData& l : content.levels) levels.push_back(GameplayLevel(l));
    for (const auto& v : content.vehicles) vehicles.push_back(v ? GameplayVehicle(*v) : engine::Template{});
  } else {
    levels = {BuiltInLevel()};
    vehicles = {BuiltInVehicle()};
  }
  GameStat* stat = SceneGameStat(world);
  const int levelId = stat ? stat->levelId : 0;
  glm::vec3 start = kBuiltInStart;
  glm::quat heading{1, 0, 0, 0};
  const bool levelKnown = levelId >= 0 && static_cast<std::size_t>(levelId) < levels.size();
  bool levelHasCutscene = false;  // the chosen level's data decides whether the fly-by plays
  if (fromContent && levelKnown) {
    const content::LevelData& l = content.levels[static_cast<std::size_t>(levelId)];
    levelHasCutscene = l.cutscene.has_value();
    start = l.start;
    heading = m::Euler(0, l.startHeading, 0);
    content::BuildEnvironment(world, l);
  } else {
    AddDaylight(world, 70.0f, 340.0f);
  }

  Course course = BuildCourseObjects(world, start, heading);

  // Cameras: the follow camera (with the finish camera as its child 2) and the
  // starting camera that watches the bike during the countdown.
  PlayControls* controlsRelay = nullptr;
  BikeCamera* bikeCamera = nullptr;
  engine::Object& followCam = world.Build("Main Camera", [&](engine::Object& cam) {
    cam.AddComponent<engine::CameraComponent>().fieldOfView = 60.0f;
    bikeCamera = &cam.AddComponent<BikeCamera>();
    controlsRelay = &cam.AddComponent<PlayControls>();
    controlsRelay->camera = bikeCamera;
    world.CreateObject("View0", &cam);
    world.CreateObject("View1", &cam);
    engine::Object& finishCam = world.CreateObject("FinishCamera", &cam);
    finishCam.node().SetLocalPosition({4, 1.5f, -2});
    finishCam.node().SetLocalRotation(engine::LookRotation(glm::vec3(-0.5f, -0.1f, 1)));
    finishCam.AddComponent<engine::CameraComponent>().fieldOfView = 50.0f;
    finishCam.SetActive(false);
    // The view pulls in in front of scenery between the vehicle and the camera: every
    // layer blocks; the vehicle's own colliders and trigger volumes never do.
    bikeCamera->lineOfSightMask = 0xFFFFFFFFu;
    auto& handover = cam.AddComponent<MaskTheFollowedVehicle>();
    auto& masking = cam.AddComponent<PlayerCameraMasking>();
    handover.follow = bikeCamera;
    handover.masking = &masking;
  });
  followCam.node().SetPosition(start + heading * glm::vec3(0, 2.2f, -6));
  engine::Object& camList = world.CreateObject("CameraList");
  engine::Object& startCam = world.Build("StartingCamera", [&](engine::Object& cam) {
    cam.AddComponent<engine::CameraComponent>().fieldOfView = 50.0f;
  }, &camList);
  glm::vec3 camAt = start + heading * glm::vec3(-2.6f, 0.7f, 7.5f);  // in front, through the start gate
  startCam.node().SetPosition(camAt);
  startCam.node().SetRotation(engine::LookRotation(start + glm::vec3(0, 0.2f, 0) - camAt));
  camList.SetActive(false);

  world.Build("RewardRelay", [](engine::Object& o) { o.AddComponent<RewardRelay>(); });
  world.Build("MixerLevels", [](engine::Object& o) { o.AddComponent<MixerLevels>(); });

  // The interface.
  engine::Object& canvas = engine::CreateCanvas(world, "Canvas");
  UIPortion ui;
  PlayerBikeData bikeData;

  // The banner's strip along the top: the top row of the interface sits below it.
  canvas.AddComponent<BelowBannerStrip>();
  engine::Object& hud = engine::CreateStretched(world, canvas, "HUD");
  hud.AddComponent<BelowBannerStrip>();
  engine::Slider* progressSlider = nullptr;
  {
    engine::PanelLook back;
    back.color = {0.08f, 0.1f, 0.14f, 0.75f};
    engine::Object& gauge = engine::CreatePanel(world, hud, "NitroGauge", {UiAnchor::TopLeft, {36, 104}, {240, 30}}, back)
                                .object();
    auto& fill = engine::CreateImage(world, gauge, "Fill", {UiAnchor::Stretch, {0, 0}, {0, 0}}, {0.3f, 0.75f, 1, 1});
    fill.type = engine::ImageType::Filled;
    fill.fillMethod = engine::FillMethod::Horizontal;
    fill.fillAmount = 1;
    fill.raycastTarget = false;
    engine::CreateLabel(world, gauge, "Caption", {UiAnchor::Stretch, {0, 0}, {0, 0}}, "NITRO", 18, kWhite,
                        engine::FontStyle::Bold);
    if (KeyboardHints()) {
      // The key beside the gauge, as a keycap.
      engine::PanelLook cap;
      cap.color = {0.92f, 0.94f, 0.98f, 0.95f};
      cap.radius = 6;
      engine::Object& key = engine::CreatePanel(world, gauge, "Key", {UiAnchor::Right, {50, 0}, {40, 30}}, cap).object();
      engine::CreateLabel(world, key, "Label", {UiAnchor::Stretch, {0, 0}, {0, 0}}, "X", 20, {0.1f, 0.12f, 0.18f, 1},
                          engine::FontStyle::Bold);
    }
    // The dashboard the follow camera fills (tachometer, speed, gear, nitro bar), under
    // the nitro gauge: the bike rides low in the middle of the view.
    bikeCamera->BikeUI = BuildDashboard(world, hud, {UiAnchor::TopLeft, {36, 150}, {}});
    // One nitro meter on screen: the gauge above shows the ride's nitro; the dashboard's
    // own bar (the bike's shift charge) stays built but hidden.
    if (engine::Object* bar = hud.Find("Dashboard/Nitro")) bar->SetActive(false);
    // The way to the finish, top centre under the level label.
    engine::Slider& progress = engine::CreateSlider(world, hud, "Progress", {UiAnchor::Top, {0, 96}, {360, 18}}, 0, 1, 0,
                                                    {1, 0.82f, 0.2f, 1});
    progress.interactable = false;
    progressSlider = &progress;
    ui.game_Ui = &hud;
    hud.SetActive(false);
    ui.objsToOffOnComplete.push_back(&hud);
  }
  engine::UiImage* nitroFill = hud.Find("NitroGauge/Fill")->GetComponent<engine::UiImage>();

  engine::Object& levelNo = engine::CreateWidget(world, canvas, "LevelNo", {UiAnchor::Top, {0, 40}, {300, 56}});
  {
    engine::CreateLabel(world, levelNo, "Label", {UiAnchor::Stretch, {0, 0}, {0, 0}}, "Level: 1", 36, kWhite,
                        engine::FontStyle::Bold)
        .shadowColor = {0, 0, 0, 0.6f};
    ui.levelNo = &levelNo;
    levelNo.SetActive(false);
  }

  DrivingControls& controls = BuildDrivingControls(world, canvas, controlsRelay);
  controls.object().AddComponent<BelowBannerStrip>();
  controls.SetTarget(controlsRelay, controlsRelay->lifeToken());
  {
    engine::Object& root = controls.object();
    for (const char* name : {"SteerLeft", "SteerRight", "Pause", "Brake", "Accelerate", "Nitro", "Camera"})
      if (engine::Object* o = root.Find(name)) {
        bikeData.bikeObjs.push_back(o);
        o->SetActive(false);
      }
    ui.rePos = root.Find("Reposition");
    if (ui.rePos) ui.rePos->SetActive(false);
    ui.objsToOffOnComplete.push_back(ui.rePos);
  }

  engine::Object& countdown = engine::CreateWidget(world, canvas, "Countdown", {UiAnchor::Center, {0, -90}, {300, 200}});
  for (const char* step : {"Three", "Two", "One"}) {
    std::string digit = step[0] == 'T' && step[1] == 'h' ? "3" : step[0] == 'T' ? "2" : "1";
    auto& t = engine::CreateLabel(world, countdown, step, {UiAnchor::Stretch, {0, 0}, {0, 0}}, digit, 160, kGold,
                                  engine::FontStyle::Bold);
    t.shadowColor = {0, 0, 0, 0.7f};
    t.shadowOffset = {0, 6};
    t.object().SetActive(false);
  }
  countdown.SetActive(false);
  bikeData.counting_mesh = &countdown;

  engine::Object& popup = engine::CreateWidget(world, canvas, "PopUp", {UiAnchor::Top, {0, 130}, {420, 64}});
  {
    engine::PanelLook look;
    look.color = {0.1f, 0.55f, 0.25f, 0.92f};
    engine::Object& box = engine::CreatePanel(world, popup, "Box", {UiAnchor::Stretch, {0, 0}, {0, 0}}, look).object();
    engine::CreateLabel(world, box, "Label", {UiAnchor::Stretch, {0, 0}, {0, 0}}, "", 30, kWhite, engine::FontStyle::Bold);
    popup.AddComponent<PopupLife>();
    popup.SetActive(false);
    ui.popUpMsg = &popup;
    ui.objsToOffOnComplete.push_back(&popup);
  }

  engine::Button& skip = engine::CreateButton(world, canvas, "Skip", {UiAnchor::BottomRight, {-40, -40}, {200, 70}},
                                              "SKIP", ButtonColour({0.25f, 0.3f, 0.4f, 0.9f}));
  skip.object().SetActive(false);
  ui.skip = &skip.object();

  engine::Object& boost1 = EdgeGlow(world, canvas, "BoostFX", {1, 0.6f, 0.1f, 0.35f}, 90);
  engine::Object& boost2 = EdgeGlow(world, canvas, "NitroFX", {0.3f, 0.7f, 1, 0.35f}, 120);
  bikeData.boostParticle1 = &boost1;
  bikeData.boostParticle2 = &boost2;

  auto& fade = engine::CreateImage(world, canvas, "Fade", {UiAnchor::Stretch, {0, 0}, {0, 0}}, {0, 0, 0, 0});
  fade.raycastTarget = false;
  ui.cutsceneFade = &fade;
  fade.object().AddComponent<CutsceneFade>();
  fade.object().SetActive(false);  // shown at the cutscene's "PlayEvent" marker

  // The pause panel: the coins and the sound and quality settings in one column whose
  // captions, icons and values line up, and the controls card under it.
  constexpr float kPauseLeft = 0;  // the settings column's centre on the card
  engine::Object& pause = Panel(world, canvas, "PausePanel", {700, 690}, {0.16f, 0.2f, 0.3f, 1}, "PAUSED", kGold);
  {
    engine::Object& card = *pause.Find("Card");
    auto at = [&](float x, float y) { return glm::vec2(kPauseLeft + x, y); };
    engine::CreateLabel(world, card, "CoinsCaption", {UiAnchor::Top, at(-200, 100), {160, 44}}, "Coins", 28, kWhite,
                        engine::FontStyle::Bold, engine::TextAlign::Left);
    engine::CreateImage(world, card, "CoinsCoin", {UiAnchor::Top, at(-90, 100), {34, 34}}, {1, 1, 1, 1},
                        Sprite(world, HudIcon::Coin))
        .preserveAspect = true;
    ui.totalRewardTextPause = &engine::CreateLabel(world, card, "Coins", {UiAnchor::Top, at(20, 100), {160, 44}}, "0",
                                                   34, kGold, engine::FontStyle::Bold, engine::TextAlign::Left);
    engine::CreateLabel(world, card, "MusicLabel", {UiAnchor::Top, at(-200, 150), {160, 40}}, "Music", 28, kWhite,
                        engine::FontStyle::Bold, engine::TextAlign::Left);
    engine::Slider& music = engine::CreateSlider(world, card, "Music", {UiAnchor::Top, at(70, 150), {360, 40}}, 0, 1, 0.2f);
    engine::CreateLabel(world, card, "SFXLabel", {UiAnchor::Top, at(-200, 200), {160, 40}}, "Effects", 28, kWhite,
                        engine::FontStyle::Bold, engine::TextAlign::Left);
    engine::Slider& sfx = engine::CreateSlider(world, card, "SFX", {UiAnchor::Top, at(70, 200), {360, 40}}, 0, 1, 0.5f);
    ui.musicSlider = &music;
    ui.sfxSlider = &sfx;
    SoundManager& manager = AddSoundSettings(card, music, sfx, nullptr, nullptr, nullptr);
    engine::WeakRef<SoundManager> sm(&manager);
    // The quality step, wrapping both ways.
    engine::CreateLabel(world, card, "QualityLabel", {UiAnchor::Top, at(-200, 250), {160, 52}}, "Quality", 28, kWhite,
                        engine::FontStyle::Bold, engine::TextAlign::Left);
    engine::ButtonLook small = ButtonColour({0.3f, 0.55f, 0.95f, 1});
    engine::Button& prev = engine::CreateButton(world, card, "QualityPrev", {UiAnchor::Top, at(-78, 250), {64, 52}}, "<", small);
    manager.qualityText = &engine::CreateLabel(world, card, "Quality", {UiAnchor::Top, at(70, 250), {200, 52}}, "", 28,
                                               kWhite, engine::FontStyle::Bold);
    engine::Button& next = engine::CreateButton(world, card, "QualityNext", {UiAnchor::Top, at(218, 250), {64, 52}}, ">", small);
    next.onClick.AddListener([sm] { if (sm) sm->SetQualitySettings(0); });
    prev.onClick.AddListener([sm] { if (sm) sm->SetQualitySettings(1); });
    BuildControlsCard(world, card, {UiAnchor::Top, {0, 318}, {650, 166}});
  }
  ui.pauseScreen = &pause;

  engine::Object& complete = Panel(world, canvas, "LevelComplete", {680, 580}, {0.12f, 0.3f, 0.2f, 1}, "LEVEL COMPLETE",
                                   kGold);
  {
    engine::Object& card = *complete.Find("Card");
    ui.stuntRewardText = &RewardRow(world, card, "StuntReward", "Stunts", 112);
    ui.rewardText = &RewardRow(world, card, "Reward", "Level", 157);
    ui.totalRewardText = &RewardRow(world, card, "Total", "Total", 202);
    // The vehicle's whole turns about the vertical axis over the run.
    engine::CreateLabel(world, card, "TurnsCaption", {UiAnchor::Top, {-120, 247}, {300, 44}}, "Turns", 30, kWhite,
                        engine::FontStyle::Bold, engine::TextAlign::Left);
    engine::Text& turns = engine::CreateLabel(world, card, "Turns", {UiAnchor::Top, {190, 247}, {150, 44}}, "0", 34,
                                              kGold, engine::FontStyle::Bold, engine::TextAlign::Left);
    complete.AddComponent<TurnsLine>().label = &turns;
    // This run's time with its medal, and the best time with this run's difference.
    engine::CreateLabel(world, card, "TimeCaption", {UiAnchor::Top, {-120, 292}, {300, 44}}, "Time", 30, kWhite,
                        engine::FontStyle::Bold, engine::TextAlign::Left);
    ui.rideTimeText = &engine::CreateLabel(world, card, "Time", {UiAnchor::Top, {150, 292}, {230, 44}}, "-", 34, kGold,
                                           engine::FontStyle::Bold, engine::TextAlign::Left);
    ui.medalText = &engine::CreateLabel(world, card, "Medal", {UiAnchor::Top, {275, 292}, {110, 44}}, "-", 28,
                                        kWhite, engine::FontStyle::Bold, engine::TextAlign::Left);
    engine::CreateLabel(world, card, "BestCaption", {UiAnchor::Top, {-120, 337}, {300, 44}}, "Best", 30, kWhite,
                        engine::FontStyle::Bold, engine::TextAlign::Left);
    engine::Text& best = engine::CreateLabel(world, card, "Best", {UiAnchor::Top, {150, 337}, {340, 44}}, "-", 30,
                                             kGold, engine::FontStyle::Bold, engine::TextAlign::Left);
    best.overflow = engine::TextOverflow::Shrink;
    best.wrap = false;
    ui.bestTimeText = &best;
  }
  ui.levelComplete = &complete;

  engine::Object& fail = Panel(world, canvas, "LevelFail", {680, 520}, {0.32f, 0.12f, 0.12f, 1}, "LEVEL FAILED",
                               {1, 0.5f, 0.45f, 1});
  {
    engine::Object& card = *fail.Find("Card");
    ui.stuntRewardText2 = &RewardRow(world, card, "StuntReward", "Stunts", 130);
    ui.rewardText2 = &RewardRow(world, card, "Reward", "Level", 190);
    ui.totalRewardText2 = &RewardRow(world, card, "Total", "Total", 250);
  }
  ui.levelFail = &fail;

  engine::Object& revive = Panel(world, canvas, "RevivePanel", {560, 520}, {0.18f, 0.16f, 0.3f, 1}, "REVIVE?", kGold);
  {
    engine::Object& card = *revive.Find("Card");
    auto* uiSys = world.service<engine::UiSystem>();
    auto& ringBack = engine::CreateImage(world, card, "RingBack", {UiAnchor::Top, {0, 210}, {190, 190}},
                                         {1, 1, 1, 0.15f}, uiSys ? uiSys->sprites().Ring(14) : engine::UiSprite{});
    ringBack.raycastTarget = false;
    auto& ring = engine::CreateImage(world, card, "Ring", {UiAnchor::Top, {0, 210}, {190, 190}}, kGold,
                                     uiSys ? uiSys->sprites().Ring(14) : engine::UiSprite{});
    ring.type = engine::ImageType::Filled;
    ring.fillMethod = engine::FillMethod::Radial360;
    ring.fillOrigin = engine::FillOrigin::Top;
    ring.raycastTarget = false;
    ui.reviveFiller = &ring;
    ui.reviveText = &engine::CreateLabel(world, card, "Seconds", {UiAnchor::Top, {0, 210}, {150, 110}}, "5", 84, kWhite,
                                         engine::FontStyle::Bold);
    // The stand-alone countdown, under the panel with its own ring and label: hiding the
    // panel (a revival) stops it.
    engine::Object& own = engine::CreateWidget(world, card, "ReviveGame", {UiAnchor::Top, {0, 120}, {280, 24}});
    auto& ownRing = engine::CreateImage(world, own, "Bar", {UiAnchor::Stretch, {0, 0}, {0, 0}}, {1, 0.82f, 0.2f, 0.5f});
    ownRing.type = engine::ImageType::Filled;
    ownRing.fillMethod = engine::FillMethod::Horizontal;
    ownRing.raycastTarget = false;
    auto& ownText = engine::CreateLabel(world, own, "Seconds", {UiAnchor::Stretch, {0, 0}, {0, 0}}, "5", 20, kWhite,
                                        engine::FontStyle::Bold);
    auto& countdownOwn = own.AddComponent<ReviveGame>();
    countdownOwn.reviveText = &ownText;
    countdownOwn.reviveFiller = &ownRing;
  }
  ui.revivePanel = &revive;
  // No banner over the revive offer; the failed panel after it wants the medium rectangle.
  revive.AddComponent<bannerDisable>();

  // The coin balance above the result panels, so their counting shows.
  engine::Object& coinBar = engine::CreateWidget(world, canvas, "CoinBar", {UiAnchor::TopLeft, {36, 36}, {240, 56}});
  {
    engine::PanelLook back;
    back.color = {0.08f, 0.1f, 0.14f, 0.75f};
    back.radius = 28;
    engine::CreatePanel(world, coinBar, "Back", {UiAnchor::Stretch, {0, 0}, {0, 0}}, back);
    engine::CreateImage(world, coinBar, "Coin", {UiAnchor::Left, {30, 0}, {42, 42}}, {1, 1, 1, 1},
                        Sprite(world, HudIcon::Coin))
        .preserveAspect = true;
    ui.totalCoinText = &engine::CreateLabel(world, coinBar, "Coins", {UiAnchor::Stretch, {0, 0}, {0, 0}}, "0", 34,
                                            kGold, engine::FontStyle::Bold, engine::TextAlign::Right);
    // Between the coin and the bar's right end; a long balance shrinks to fit.
    engine::RectOf(ui.totalCoinText->object()).Stretch(64, 4, 18, 4);
    ui.totalCoinText->overflow = engine::TextOverflow::Shrink;
    ui.totalCoinText->wrap = false;
    auto& spark = engine::CreateImage(world, coinBar, "CoinSpark", {UiAnchor::Right, {64, 0}, {70, 70}}, {1, 0.9f, 0.4f, 0.8f},
                                      Sprite(world, HudIcon::Coin));
    spark.preserveAspect = true;
    spark.raycastTarget = false;
    ui.coinImg1 = &spark.object();
    spark.object().SetActive(false);
  }

  engine::Object& loading = Panel(world, canvas, "LoadingPanel", {560, 260}, {0.1f, 0.12f, 0.16f, 1}, "LOADING...",
                                  kWhite);
  {
    engine::Object& card = *loading.Find("Card");
    engine::PanelLook back;
    back.color = {0.25f, 0.28f, 0.34f, 1};
    back.radius = 12;
    engine::Object& track = engine::CreatePanel(world, card, "BarBack", {UiAnchor::Top, {0, 160}, {440, 34}}, back).object();
    auto& bar = engine::CreateImage(world, track, "Bar", {UiAnchor::Stretch, {0, 0}, {0, 0}}, {0.3f, 0.8f, 0.4f, 1});
    bar.type = engine::ImageType::Filled;
    bar.fillAmount = 0;
    ui.loadingBar = &bar;
  }
  ui.loadingScreen = &loading;

  bikeData.startPos = course.startPos;
  bikeData.bikePrafabs = vehicles;
  bikeData.finishBikes = course.finishBikes;
  bikeData.bikeCamera = &followCam;
  bikeData.celebtarionVO = &world.CreateObject("CelebrationVO");
  {
    // The finish's voice line and its confetti burst.
    engine::Object& vo = *bikeData.celebtarionVO;
    auto& voice = vo.AddComponent<VoiceOnShow>();
    if (auto* audio = world.service<engine::AudioSystem>()) {
      voice.source = audio->CreateSource("CelebrationVO");
      if (auto* mixers = world.service<SoundMixers>()) voice.source->SetOutputMixer(mixers->sfx);
      voice.clip = SoundClipsOf(world).Find("celebrationVO");
    }
  }
  bikeData.celebtarionVO->SetActive(false);
  bikeData.starting_cam = &startCam;
  bikeData.cam_list = &camList;

  engine::Object& distanceObj = world.Build("TotalDistance", [&](engine::Object& o) {
    auto& d = o.AddComponent<TotalDistanceHandler>();
    d.finishPoint = course.finish;
    d.distanceSlider = progressSlider;
    d.SetEnabled(false);  // switched on when the vehicle is placed
  });
  engine::Object& gmObject = world.Build("GameManager", [&](engine::Object& o) {
    auto& gm = o.AddComponent<GameManager>();
    gm.levels = levels;
    gm.startObj = course.startGate;
    gm.finishObj = course.finish;
    gm.lastCheckPoint = course.startPos;
    gm.showCutscene = options.showCutscene || levelHasCutscene;
    gm.nosImg = nitroFill;
    gm.totalDistance = distanceObj.GetComponent<TotalDistanceHandler>();
    gm.ui = ui;
    gm.playerBikeData = bikeData;
  });
  GameManager* gm = gmObject.GetComponent<GameManager>();
  engine::WeakRef<GameManager> g(gm);

  // Button bindings, as a scene file would list them.
  auto bind = [&](engine::Object& panel, const char* button, const char* label, engine::UiColor colour, glm::vec2 at,
                  std::function<void()> action) {
    engine::Object& card = *panel.Find("Card");
    engine::Button& b = engine::CreateButton(world, card, button, {UiAnchor::Bottom, at, {190, 70}}, label,
                                             ButtonColour(colour, 28));
    b.onClick.AddListener(std::move(action));
    return &b;
  };
  auto command = [g](const char* name) {
    return [g, name] {
      if (g) g->ButtonActions(name);
    };
  };
  const engine::UiColor green{0.25f, 0.72f, 0.35f, 1}, blue{0.3f, 0.55f, 0.95f, 1}, grey{0.4f, 0.44f, 0.5f, 1},
      gold{0.95f, 0.62f, 0.1f, 1};
  bind(pause, "Resume", "RESUME", green, {kPauseLeft, -40}, command("Resume"));
  bind(pause, "Restart", "RESTART", blue, {kPauseLeft - 205, -40}, command("Restart"));
  bind(pause, "Menu", "MENU", grey, {kPauseLeft + 205, -40}, command("Menu"));
  // Back to the menu's vehicle selection, and a new draw of the ride's music.
  bind(pause, "Garage", "GARAGE", grey, {kPauseLeft - 105, -130}, command("MenuSelection"));
  bind(pause, "Song", "NEXT SONG", blue, {kPauseLeft + 105, -130}, [g] {
    if (g) g->PlayBgSong(true);
  });
  engine::Button* next = bind(complete, "Next", "NEXT", green, {0, -40}, command("Next"));
  engine::Button* again = bind(complete, "Restart", "RESTART", blue, {-205, -40}, command("Restart"));
  engine::Button* menu = bind(complete, "Menu", "MENU", grey, {205, -40}, command("Menu"));
  // Share the game (a phone's share sheet; on the desktop the text goes to the clipboard).
  engine::Button* share = bind(complete, "Share", "SHARE", blue, {-205, -130}, [] {});
  {
    auto& sharing = share->object().AddComponent<SocialMedia_Sharing>();
    sharing.name = "Stunt Bike: I finished level " + std::to_string(levelId + 1) + "!";
    const content::ContentSet& set = content::GameContent(world);
    sharing.AppstoreLink = set.settings && !set.settings->storeUrl.empty() ? set.settings->storeUrl : "";
    engine::WeakRef<SocialMedia_Sharing> sh(&sharing);
    share->onClick.AddListener([sh] {
      if (sh) sh->ShareOnAllAppsInstalled();
    });
  }
  engine::Button* failAgain = bind(fail, "Restart", "RESTART", blue, {-105, -40}, command("Restart"));
  engine::Button* failMenu = bind(fail, "Menu", "MENU", grey, {105, -40}, command("Menu"));
  // The watch-video buttons carry the ad hook with their reward action; the relay keeps
  // the same action for the 'reward fire' command and F9.
  auto doubleReward = [g] {
    if (g) g->ButtonActions("DoubleReward");
  };
  auto revival = [g] {
    if (g) g->ReviveVideoCompleted();
  };
  engine::Button* x2 = bind(complete, "DoubleReward", "x2 VIDEO", gold, {0, -130}, [doubleReward] {
    if (RewardRelay* relay = RewardRelay::instance.get()) relay->Bind("DoubleReward", doubleReward);
  });
  AddWatchVideo(x2->object(), doubleReward);
  engine::Button* watch = bind(revive, "WatchVideo", "WATCH VIDEO", gold, {0, -40}, [revival] {
    if (RewardRelay* relay = RewardRelay::instance.get()) relay->Bind("ReviveVideoCompleted", revival);
  });
  AddWatchVideo(watch->object(), revival);
  // The result panels carry the panel ad hook: buttons locked, an interstitial, the CP
  // banner, then the buttons again.
  complete.AddComponent<ShowAdsOnPannels>()._buttons = {next, again, menu, x2, share};
  fail.AddComponent<ShowAdsOnPannels>()._buttons = {failAgain, failMenu};
  // The light-bar control: the follow camera's light switch, for a vehicle with a bar.
  {
    engine::Button& lights = engine::CreateButton(world, controls.object(), "Lights",
                                                  {UiAnchor::TopRight, {-60, 165}, {150, 64}}, "LIGHTS",
                                                  ButtonColour({0.2f, 0.3f, 0.85f, 0.9f}, 26));
    engine::WeakRef<BikeCamera> cam(bikeCamera);
    lights.onClick.AddListener([cam] {
      if (cam) cam->PoliceLightSwitch();
    });
    lights.object().SetActive(false);
    auto& shown = controls.object().AddComponent<LightBarControl>();
    shown.button = &lights.object();
    if (!bikeData.bikeObjs.empty()) shown.controls = bikeData.bikeObjs.front();
  }
  skip.onClick.AddListener([g] {
    if (g) g->CutsceneCompleted();
  });
}

}  // namespace game
