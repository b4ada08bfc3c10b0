/*
 * Builds the menu scene in code: the showroom with its bikes and cameras, then the canvas with its
 * screens and windows. Each builder creates widgets, stores references to them in MenuHandler and
 * connects buttons either by command name or, for rewarded videos, through OffersVideo. Windows
 * are built hidden and shown later by MenuHandler's commands. Position in a list carries meaning
 * in two places: a vehicle's index is its id everywhere, and the canvas children added between two
 * points are the windows kept below the banner strip.
 */
#include <algorithm>
#include <array>

#include "engine/core/math.h"
#include "engine/core/world.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/camera.h"
#include "engine/render/camera_component.h"
#include "engine/render/light_component.h"
#include "engine/render/render_scene.h"
#include "engine/ui/canvas.h"
#include "engine/ui/fade_group.h"
#include "engine/ui/layout_participant.h"
#include "engine/ui/message_popup.h"
#include "engine/ui/slider.h"
#include "engine/ui/ui_factory.h"
#include "game/ads/ads_controller.h"
#include "game/ads/banner_strip.h"
#include "game/ads/watch_video.h"
#include "game/frontend/frontend_look.h"
#include "game/frontend/frontend_scenes.h"
#include "game/frontend/menu_handler.h"
#include "game/frontend/menu_scene_parts.h"
#include "game/frontend/safe_area.h"
#include "game/frontend/stand_placement.h"
#include "game/frontend/tip_text.h"
#include "game/frontend/ui_effects.h"
#include "game/frontend/video_reward.h"
#include "game/play/reward_relay.h"
#include "game/state/sound_manager.h"
#include "game/content/content_library.h"
#include "game/content/vehicle_builder.h"
#include "game/vehicle/bike_template.h"
#include "game/pieces/course_pieces.h"

namespace game {

using engine::UiAnchor;

// One entry per content slot, in the same order. A missing vehicle is replaced, not skipped,
// because the index is the vehicle id that the showroom, the garage and the stored CurrentCar
// share; dropping slot 2 would turn vehicle 3 into vehicle 2.
std::vector<GarageVehicle> GarageVehicles(engine::World& world) {
  // The content's vehicles; a stand-in for any the content lacks (the content's loader
  // has reported that file already).
  return [&world] {
    const GarageVehicle standIns[] = {
        {"Street Runner", 0, {0.35f, 0.4f, 0.6f, 0.3f}},   {"Dirt Hopper", 1500, {0.45f, 0.5f, 0.65f, 0.4f}},
        {"Blue Comet", 3000, {0.55f, 0.55f, 0.6f, 0.5f}},  {"Desert Fox", 4500, {0.6f, 0.65f, 0.7f, 0.55f}},
        {"Night Hawk", 6000, {0.7f, 0.7f, 0.65f, 0.65f}},  {"Thunder X", 8000, {0.8f, 0.8f, 0.75f, 0.8f}},
        {"Gold Phantom", 10000, {0.95f, 0.9f, 0.85f, 0.95f}},
    };
    const auto& vehicles = content::GameContent(world).vehicles;
    std::vector<GarageVehicle> out;
    for (std::size_t i = 0; i < vehicles.size(); ++i) {
      if (vehicles[i]) out.push_back({vehicles[i]->name, vehicles[i]->price, vehicles[i]->details});
      else out.push_back(standIns[i]);
    }
    return out;
  }();
}

// Connects one reward action to every way of earning it. `action` is copied into the button's
// VideoReward and into the ad hook, so it must stay callable after this function returns; callers
// capture a weak reference to the menu for that reason. An object without a Button gets no
// shortcut.
void OffersVideo(engine::Object& button, std::string name, std::function<void()> action) {
  auto& video = button.AddComponent<VideoReward>();
  video.reward.AddListener(action);
  // The ad hook shows a rewarded video and makes this the reward it pays.
  AddWatchVideo(button, action);
  // The shortcut beside the video ("reward fire", F9) pays the same action at once.
  if (auto* b = button.GetComponent<engine::Button>()) {
    engine::WeakRef<VideoReward> v(&video);
    // Binding happens on each click, so the relay holds the offer the player used last under that
    // name. The relay may keep the callback longer than the button lives, hence the weak reference
    // and the test before invoking.
    b->onClick.AddListener([v, name] {
      if (RewardRelay* relay = RewardRelay::instance.get())
        relay->Bind(name, [v] {
          if (v) v->reward.Invoke();
        });
    });
  }
}

// The pointer itself is captured, not a copy of the text, so `command` must outlive the button;
// string literals do. It must match a key of the command table exactly, because an unknown name is
// ignored without a message.
void SendsCommand(engine::Object& button, const char* command) {
  if (auto* b = button.GetComponent<engine::Button>())
    b->onClick.AddListener([command] {
      // The menu is looked up at the click, not captured, so a button that outlives the menu does
      // nothing.
      if (MenuHandler* m = MenuHandler::instance.get()) m->ButtonActions(command);
    });
}

namespace {

// Ground position of the stand; its cylinders are placed from the x and z here.
constexpr glm::vec3 kStand{0, 0, 0};
// Stand top at 0.3; the stand-in bike's wheels reach 0.9 below its origin.
constexpr float kStandTop = 0.3f;
constexpr glm::vec3 kOnStand{0, kStandTop + 0.9f - kStandRaise, 0};

// Colours for the built-in bike that replaces a missing content vehicle. There are seven sets and
// the index wraps, so vehicle 7 would reuse set 0 instead of reading past the array.
BikeLook LookFor(int i) {
  static const std::array<BikeLook, 7> looks = {{
      {{0.85f, 0.12f, 0.1f, 1}, {0.12f, 0.12f, 0.14f, 1}, {0.15f, 0.35f, 0.85f, 1}, {0.95f, 0.95f, 0.95f, 1}},
      {{0.95f, 0.55f, 0.08f, 1}, {0.15f, 0.15f, 0.15f, 1}, {0.2f, 0.2f, 0.25f, 1}, {0.95f, 0.75f, 0.1f, 1}},
      {{0.1f, 0.45f, 0.95f, 1}, {0.9f, 0.9f, 0.92f, 1}, {0.1f, 0.1f, 0.3f, 1}, {0.2f, 0.6f, 1.0f, 1}},
      {{0.85f, 0.7f, 0.4f, 1}, {0.3f, 0.22f, 0.15f, 1}, {0.45f, 0.35f, 0.2f, 1}, {0.9f, 0.85f, 0.7f, 1}},
      {{0.12f, 0.12f, 0.16f, 1}, {0.5f, 0.1f, 0.6f, 1}, {0.08f, 0.08f, 0.1f, 1}, {0.55f, 0.1f, 0.65f, 1}},
      {{0.2f, 0.85f, 0.3f, 1}, {0.1f, 0.1f, 0.1f, 1}, {0.9f, 0.9f, 0.9f, 1}, {0.1f, 0.7f, 0.2f, 1}},
      {{0.95f, 0.78f, 0.2f, 1}, {0.1f, 0.1f, 0.1f, 1}, {0.15f, 0.15f, 0.15f, 1}, {1.0f, 0.85f, 0.3f, 1}},
  }};
  return looks[static_cast<std::size_t>(i) % looks.size()];
}

// `at` and `lookAt` must differ, since their difference is the viewing direction. The camera is
// active when returned; the caller hides those that should not start in use.
engine::Object& Camera(engine::World& world, const char* name, glm::vec3 at, glm::vec3 lookAt, float fov) {
  return world.Build(name, [&](engine::Object& o) {
    o.AddComponent<engine::CameraComponent>().fieldOfView = fov;
    o.node().SetPosition(at);
    o.node().SetRotation(engine::LookRotation(lookAt - at));
  });
}

// Builds the window around one row helper, with positions measured from the card's top left
// corner. The sliders begin at a middle value that MenuHandler::OnStart replaces with the stored
// volumes.
void BuildSettings(engine::World& world, engine::Object& parent, MenuHandler& menu) {
  engine::Object& screen = look::ModalRoot(world, parent, "Settings");
  engine::UiImage& card = look::Card(world, screen, "Card", {UiAnchor::Center, {0, 0}, {640, 480}});
  engine::Object& c = card.object();
  look::Title(world, c, "Title", {UiAnchor::Top, {0, 24}, {560, 64}}, "SETTINGS", 46);
  auto row = [&](const char* name, const char* label, float y, engine::UiColor color) -> engine::Slider& {
    engine::CreateLabel(world, c, std::string(name) + "Label", {UiAnchor::TopLeft, {40, y}, {170, 48}}, label, 28,
                        {1, 1, 1, 1}, engine::FontStyle::Bold, engine::TextAlign::Left);
    // The slider is 40 high against the label's 48, so it sits 4 lower to share the label's centre
    // line: for y = 120 both centres are at 144.
    return engine::CreateSlider(world, c, name, {UiAnchor::TopLeft, {220, y + 4}, {370, 40}}, 0, 1, 0.5f, color);
  };
  engine::Slider& music = row("Music", "Music", 120, look::kGreen);
  engine::Slider& sfx = row("SFX", "Effects", 190, look::kBlue);
  engine::CreateLabel(world, c, "QualityLabel", {UiAnchor::TopLeft, {40, 262}, {170, 56}}, "Quality", 28, {1, 1, 1, 1},
                      engine::FontStyle::Bold, engine::TextAlign::Left);
  // The quality row ends where the sliders do: the last button runs from 526 to 590, and a slider
  // from 220 to 590.
  engine::Button& prev = look::MenuButton(world, c, "QualityPrev", {UiAnchor::TopLeft, {220, 262}, {64, 56}}, "<", look::kBlue, 30);
  engine::Text& quality = engine::CreateLabel(world, c, "Quality", {UiAnchor::TopLeft, {292, 262}, {226, 56}}, "", 30,
                                              {1, 1, 1, 1}, engine::FontStyle::Bold);
  engine::Button& next = look::MenuButton(world, c, "QualityNext", {UiAnchor::TopLeft, {526, 262}, {64, 56}}, ">", look::kBlue, 30);
  engine::Button& save = look::MenuButton(world, c, "Save", {UiAnchor::Bottom, {0, -36}, {280, 78}}, "SAVE", look::kGreen, 34);
  SendsCommand(save.object(), "SettingSave");

  // Attached to the card, inside the settings screen, so the search MenuHandler::OnStart makes
  // under that screen covers it.
  AddSoundSettings(c, music, sfx, &quality, &next, &prev).menu = true;
  menu.settingScreen = &screen;
  menu.musicSlider = &music;
  menu.sfxSlider = &sfx;
  // Hidden once all is connected; the "Setting" command shows it and "SettingSave" hides it again.
  screen.SetActive(false);
}

// Both answers go through the command table. "Yes" asks the device services to quit, while "No"
// also brings the menu screen back, which the "Exit" command hid.
void BuildExitQuestion(engine::World& world, engine::Object& parent, MenuHandler& menu) {
  engine::Object& screen = look::ModalRoot(world, parent, "ExitQuestion");
  engine::UiImage& card = look::Card(world, screen, "Card", {UiAnchor::Center, {0, 0}, {620, 340}});
  look::Title(world, card.object(), "Title", {UiAnchor::Top, {0, 40}, {560, 60}}, "LEAVING ALREADY?", 42);
  engine::CreateLabel(world, card.object(), "Question", {UiAnchor::Top, {0, 112}, {540, 60}},
                      "Do you really want to quit the game?", 28, {1, 1, 1, 0.9f});
  // The two buttons mirror each other around the card's centre: at 230 wide and 140 to either
  // side, they leave a gap of 50 between them.
  SendsCommand(look::MenuButton(world, card.object(), "Yes", {UiAnchor::Bottom, {-140, -40}, {230, 80}}, "YES", look::kRed, 34).object(), "Yes");
  SendsCommand(look::MenuButton(world, card.object(), "No", {UiAnchor::Bottom, {140, -40}, {230, 80}}, "NO", look::kGreen, 34).object(), "No");
  menu.exitScreen = &screen;
  screen.SetActive(false);
}

// Sets up the shop in its unselected state. The "ShopCoin" command finishes the job by changing
// the tab's picture and showing the coin panel, so both are handed to the menu here.
void BuildShop(engine::World& world, engine::Object& parent, MenuHandler& menu) {
  engine::Object& screen = look::ModalRoot(world, parent, "Shop");
  engine::UiImage& card = look::Card(world, screen, "Card", {UiAnchor::Center, {0, 0}, {700, 470}});
  engine::Object& c = card.object();
  look::Title(world, c, "Title", {UiAnchor::Top, {0, 22}, {560, 64}}, "SHOP", 48);
  engine::UiImage& tab = engine::CreatePanel(world, c, "CoinsTab", {UiAnchor::Top, {0, 100}, {240, 56}},
                                             {look::kGrey, {0.8f, 0.8f, 0.8f, 1}, 20, 0.3f, 6, {0, 3}});
  // White on top and bottom, so the grey panel style does not tint the tile picture set next.
  tab.color = {1, 1, 1, 1};
  tab.bottomTint = {1, 1, 1, 1};
  tab.sprite = look::Sprite(world, look::Picture::Tile);  // the highlight replaces it
  tab.sliceScale = 0.6f;
  look::Shadowed(engine::CreateLabel(world, tab.object(), "Label", {UiAnchor::Stretch, {0, 0}, {0, 0}}, "COINS", 28,
                                     {1, 1, 1, 1}, engine::FontStyle::Bold), 0.4f);
  // Kept on the menu rather than on the tab, because the command swaps it in when the shop opens.
  menu.shopHighlight = look::Sprite(world, look::Picture::TileCurrent);
  menu.coinBtn = &tab;
  engine::Object& panel = engine::CreateWidget(world, c, "CoinPanel", {UiAnchor::Top, {0, 180}, {620, 170}});
  engine::CreateImage(world, panel, "Coin", {UiAnchor::Left, {30, 0}, {110, 110}}, {1, 1, 1, 1}, look::CoinSprite(world))
      .raycastTarget = false;
  engine::CreateLabel(world, panel, "Offer", {UiAnchor::Left, {160, -34}, {430, 50}}, "+100 COINS", 38, look::kGold,
                      engine::FontStyle::Bold, engine::TextAlign::Left);
  engine::Button& video = look::IconButton(world, panel, "WatchVideo", {UiAnchor::Left, {160, 36}, {330, 72}}, "WATCH VIDEO",
                                           look::kPurple, look::Sprite(world, look::Picture::Video), 26);
  engine::WeakRef<MenuHandler> m(&menu);
  // The reward goes through a weak reference, so a video that pays out after the menu is gone does
  // nothing.
  OffersVideo(video.object(), "AddRewardCoins", [m] { if (m) m->AddRewardCoins(); });
  menu.coinPanel = &panel;
  // The panel is hidden separately from the screen. "ShopClose" hides only the screen, so after
  // the first opening the panel stays switched on inside it.
  panel.SetActive(false);
  SendsCommand(look::MenuButton(world, c, "Close", {UiAnchor::Bottom, {0, -30}, {240, 72}}, "CLOSE", look::kRed, 30).object(),
               "ShopClose");
  menu.shopScreen = &screen;
  screen.SetActive(false);
}

// The three game buttons skip the command table and send their own analytics events; they open no
// page. Only "CLOSE" is a command.
void BuildMoreGames(engine::World& world, engine::Object& parent, MenuHandler& menu) {
  engine::Object& screen = look::ModalRoot(world, parent, "MoreGames");
  engine::UiImage& card = look::Card(world, screen, "Card", {UiAnchor::Center, {0, 0}, {760, 440}});
  engine::Object& c = card.object();
  look::Title(world, c, "Title", {UiAnchor::Top, {0, 22}, {600, 64}}, "MORE GAMES", 46);
  const char* games[] = {"Canyon Rider", "Monster Leap", "Sky Ramps"};
  const engine::UiColor colors[] = {look::kOrange, look::kBlue, look::kPurple};
  engine::WeakRef<MenuHandler> m(&menu);
  for (int i = 0; i < 3; ++i) {
    // Offsets are -230, 0 and 230. With a width of 200 that leaves gaps of 30 and a row 660 wide,
    // inside the 760 card.
    engine::Button& g = look::MenuButton(world, c, "Game" + std::to_string(i + 1),
                                         {UiAnchor::Center, {static_cast<float>(i - 1) * 230, 0}, {200, 180}}, games[i],
                                         colors[i], 26);
    // Made fresh for each button and captured by copy, giving "MoreGames_1" to "MoreGames_3".
    // Capturing the loop's string by reference would leave the listener with a dead one.
    std::string event = "MoreGames_" + std::to_string(i + 1);
    g.onClick.AddListener([m, event] { if (m) m->CPAnalytics(event); });
  }
  SendsCommand(look::MenuButton(world, c, "Close", {UiAnchor::Bottom, {0, -30}, {240, 72}}, "CLOSE", look::kRed, 30).object(),
               "MoreGamesExit");
  menu.moreGamesPanel = &screen;
  screen.SetActive(false);
}

// Shown by the menu's load routine for the 2 s before the next scene. The hint starts with a fixed
// line, and the same label is handed to TipText along with the list of tips.
void BuildLoadingScreen(engine::World& world, engine::Object& parent, MenuHandler& menu) {
  engine::Object& screen = look::ModalRoot(world, parent, "LoadingScreen", 0.92f);
  look::Title(world, screen, "Title", {UiAnchor::Center, {0, -40}, {800, 100}}, "LOADING...", 72);
  engine::Text& hint = engine::CreateLabel(world, screen, "Hint", {UiAnchor::Center, {0, 50}, {900, 50}},
                                           "Get ready to ride!", 30, {1, 1, 1, 0.9f});
  // Tips differ in length, so a long one is shrunk to fit the 900 wide label.
  hint.overflow = engine::TextOverflow::Shrink;
  auto& tips = screen.AddComponent<TipText>();
  tips.msgs = LoadingTips();
  tips.tipText = &hint;
  menu.loadingScreen = &screen;
  screen.SetActive(false);
}

// The main screen, with nearly every button tied to a command. The exceptions are the free coins
// offer, which pays a reward, and "VIEW", which needs press and release separately. It is not
// hidden at the end like the windows, as it is the screen the menu starts on.
void BuildMenuScreen(engine::World& world, engine::Object& parent, MenuHandler& menu) {
  engine::Object& screen = engine::CreateStretched(world, parent, "Menu");
  look::Title(world, screen, "Title", {UiAnchor::TopLeft, {0, 0}, {520, 96}}, "STUNT BIKE", 80).alignment =
      engine::TextAlign::Left;
  engine::Text& sub = engine::CreateLabel(world, screen, "Subtitle", {UiAnchor::TopLeft, {4, 92}, {520, 36}},
                                          "EXTREME RAMPS", 26, {1, 1, 1, 0.85f}, engine::FontStyle::Bold,
                                          engine::TextAlign::Left);
  look::Shadowed(sub);
  auto cmd = [&](engine::Button& b, const char* c) { SendsCommand(b.object(), c); };
  cmd(look::IconButton(world, screen, "Play", {UiAnchor::Left, {0, -40}, {340, 100}}, "PLAY", look::kGreen,
                       look::Sprite(world, look::Picture::Play), 48), "Play");
  cmd(look::MenuButton(world, screen, "Garage", {UiAnchor::Left, {0, 70}, {340, 80}}, "GARAGE", look::kOrange, 34), "Garage");
  cmd(look::IconButton(world, screen, "DailyReward", {UiAnchor::Left, {0, 166}, {340, 80}}, "DAILY REWARD", look::kPurple,
                       look::Sprite(world, look::Picture::Gift), 28), "Reward");
  // Bottom row: small buttons.
  struct Small { const char* name; const char* label; const char* command; engine::UiColor color; };
  // Widget name, visible label and command are separate: the button named "Settings" sends
  // "Setting", and "Shop" sends "ShopCoin". Changing a label does not affect the command, except
  // that the width test below reads it.
  const Small smalls[] = {{"Settings", "SETTINGS", "Setting", look::kBlue}, {"Shop", "SHOP", "ShopCoin", look::kOrange},
                          {"RateUs", "RATE US", "RateUs", look::kGreen},    {"Privacy", "PRIVACY", "Privacy", look::kGrey},
                          {"MoreGames", "MORE GAMES", "MoreGames", look::kPurple}};
  float x = 0;
  for (const Small& s : smalls) {
    // Compared as a std::string because == on two char pointers would compare addresses, not text.
    float w = s.label == std::string("MORE GAMES") ? 200.0f : 160.0f;
    cmd(look::MenuButton(world, screen, s.name, {UiAnchor::BottomLeft, {x, 0}, {w, 64}}, s.label, s.color, 24), s.command);
    // Each button starts 14 after the previous one ends: 0, 174, 348, 522 and 696. Adding the
    // actual width keeps the spacing even after a wider button, so the order can change freely.
    x += w + 14;
  }
  cmd(look::MenuButton(world, screen, "Exit", {UiAnchor::BottomRight, {0, 0}, {150, 64}}, "EXIT", look::kRed, 26), "Exit");
  // The free-coins video offer under the coin counter.
  engine::Button& free = look::IconButton(world, screen, "FreeCoins", {UiAnchor::TopRight, {0, 84}, {260, 64}}, "+100 FREE",
                                          look::kPurple, look::Sprite(world, look::Picture::Video), 24);
  engine::WeakRef<MenuHandler> m(&menu);
  // Uses the same relay name as the shop's offer because both pay the same 100 coins; whichever
  // was clicked last holds the binding.
  OffersVideo(free.object(), "AddRewardCoins", [m] { if (m) m->AddRewardCoins(); });
  // Hold to hide the interface and look at the bike.
  engine::Button& view = look::MenuButton(world, screen, "View", {UiAnchor::BottomRight, {0, -84}, {150, 64}}, "VIEW",
                                          look::kGrey, 24);
  // Uses pressed and released, not onClick, because the interface has to stay hidden for as long
  // as the button is held.
  view.onPressed.AddListener([m] { if (m) m->OnBtnClickDown(); });
  view.onReleased.AddListener([m] { if (m) m->OnBtnClickUp(); });
  menu.menuScreen = &screen;
}

}  // namespace

// Fills the 3D part of the scene and the menu's vehicle and camera references. No piece here has a
// collider: bikes stay up because they are kinematic and placed by calculation, so changing the
// stand's height means changing kStandTop too.
void BuildShowroom(engine::World& world, MenuHandler& menu) {
  // A world without a render scene skips fog and sky but still gets every object.
  if (auto* render = engine::RenderOf(world)) {
    render->fog = {engine::FogMode::Linear, {0.55f, 0.65f, 0.8f}, 30.0f, 120.0f, 0.01f};
    render->sky = engine::Sky{};
  }
  engine::Object& sun = world.CreateObject("Sun");
  auto& light = sun.AddComponent<engine::LightComponent>();
  light.kind = engine::LightComponent::Kind::Directional;
  light.intensity = 1.15f;
  sun.node().SetRotation(engine::LookRotation(glm::vec3(-0.4f, -1.0f, 0.5f)));
  engine::Object& room = world.CreateObject("Showroom");
  // The floor is 0.1 thick and centred at -0.05, so its top lies at height 0, the level the stand
  // is built on.
  AddBox(world, &room, "Floor", {0, -0.05f, 0}, {60, 0.1f, 60}, {{0.35f, 0.4f, 0.5f, 1}, "checker", {12, 12}},
         PieceCollider::None);
  // Centred at 0.15 with a height of 0.3, so its top matches kStandTop. The rim below is lower and
  // 0.25 wider in radius, which leaves a visible ring around the foot.
  AddCylinder(world, &room, "Stand", {kStand.x, 0.15f, kStand.z}, 2.2f, 0.3f, {{0.5f, 0.53f, 0.6f, 1}},
              PieceCollider::None);
  AddCylinder(world, &room, "StandRim", {kStand.x, 0.05f, kStand.z}, 2.45f, 0.1f, {{0.95f, 0.6f, 0.1f, 1}},
              PieceCollider::None);

  const auto vehicles = GarageVehicles(world);
  for (std::size_t i = 0; i < vehicles.size(); ++i) {
    // Read with the same index as the list above, which has one entry per content slot. An empty
    // slot means the built-in bike and its fixed height are used.
    const auto& data = content::GameContent(world).vehicles[i];
    // Wheels resting on the stand once shown (showing raises the vehicle by kStandRaise).
    glm::vec3 onStand = kOnStand;
    // Takes the lower of the two wheels, so neither sinks into the stand. With wheel centres at
    // -0.5 and -0.45 and a radius of 0.3, the origin ends at 0.3 + 0.5 + 0.3 = 1.1 after the
    // raise, and the lower wheel's bottom at 1.1 - 0.8 = 0.3. Subtracting kStandRaise cancels the
    // lift added on showing.
    if (data) onStand.y = kStandTop + std::max(-data->wheelFront.y, -data->wheelBack.y) + data->wheelRadius - kStandRaise;
    engine::Object& bike = world.Instantiate(data ? content::VehicleTemplate(*data) : BikeTemplate(LookFor(static_cast<int>(i))),
                                             onStand, engine::math::Euler(0, 90, 0));
    bike.name = "Vehicle" + std::to_string(i);
    // A showroom model: held still, no controller.
    // (Its body is made when the bike is first shown, after this build.)
    if (auto* rb = bike.GetComponent<engine::Rigidbody>()) rb->isKinematic = true;
    // Stores the height before the raise, the same one the bike was created at, so both must come
    // from this one value.
    bike.AddComponent<StandPlacement>().standPosition = onStand;
    bike.AddComponent<Turntable>();
    // All bikes share one spot, so all start hidden; MenuHandler shows the stored one a second
    // after the start.
    bike.SetActive(false);
    // The position in this list becomes the vehicle id, so bikes must be added in slot order with
    // none left out.
    menu.allVehicles.push_back(&bike);
  }

  engine::Object& menuCam = Camera(world, "MenuCamera", {-2.6f, 2.6f, -5.8f}, {-1.3f, 1.1f, 0}, 50);
  engine::Object& garageCam = Camera(world, "GarageCamera", {1.0f, 2.3f, -5.0f}, {1.8f, 1.15f, 0}, 50);
  // Only the menu camera starts active; the garage pair waits for the "Play" or "Garage" command.
  garageCam.SetActive(false);
  engine::Object& blend = world.Build("GarageBlendCamera", [&](engine::Object& o) {
    auto& glide = o.AddComponent<CameraGlide>();
    glide.target = &garageCam;
    // The pose is copied now, while the garage camera still stands in its own place. "Play" later
    // moves that camera to the menu camera's pose, so reading the destination at that point would
    // give the wrong end of the glide.
    glide.toPosition = garageCam.node().position();
    glide.toRotation = garageCam.node().rotation();
    glide.seconds = 0.9f;
  });
  blend.SetActive(false);
  menu.menuCam = &menuCam;
  menu.garageCam = &garageCam;
  menu.garageBlendCam = &blend;
}

namespace {

// Stretches the modal windows over the canvas below the banner's strip, so their cards are
// centred in the area the banner leaves free.
class ModalsBelowBannerStrip : public engine::Component, public engine::LayoutParticipant {
public:
  // Plain pointers, valid because the windows are children of the canvas that carries this
  // component. A window destroyed earlier would have to be removed from the list.
  std::vector<engine::Object*> modals;
  void ArrangeChildren(glm::vec2 /*ownSize*/) override {
    // Read again at each layout pass rather than stored, so the windows follow the strip when its
    // height changes. A strip 90 high starts them 90 below the canvas top, and a height of 0 gives
    // them the whole canvas.
    const float covered = BannerStripHeight();
    for (engine::Object* o : modals)
      if (auto* rt = o->GetComponent<engine::RectTransform>()) rt->Stretch(0, covered, 0, 0);
  }
};

}  // namespace

// Entry point that assembles the scene. The showroom comes first, then the canvas with the coin
// counter, the three main screens, the windows and finally the loading screen. The order of the
// canvas children matters, as the windows are picked out by index further down.
void BuildMenuScene(engine::World& world) {
  // The relay is a separate object that video buttons find through RewardRelay::instance at the
  // click. Without it their ad hook still works, but the shortcut has nothing to bind to.
  world.Build("RewardRelay", [](engine::Object& o) { o.AddComponent<RewardRelay>(); });
  MenuHandler* menu = nullptr;
  world.Build("MenuInterface", [&](engine::Object& root) {
    // The builders below fill this component's references, so it is added before any of them is
    // called.
    menu = &root.AddComponent<MenuHandler>();
    const FrontendSettings settings = DefaultFrontendSettings(world);
    menu->privacy = settings.privacyPage;
    menu->rateUs = settings.storePage;
    BuildShowroom(world, *menu);

    engine::Object& canvas = engine::CreateCanvas(world, "Canvas");
    menu->canvas = &canvas.AddComponent<engine::FadeGroup>();
    engine::Object& safeRoot = engine::CreateStretched(world, canvas, "Safe");
    // A banner along the top covers a strip of the screen: the screens start below it.
    safeRoot.AddComponent<SafeArea>().coveredTop = BannerStripHeight;
    // Screens hang under this inner area, not directly on the canvas, so they follow the SafeArea
    // set on its parent. The windows are added to the canvas itself.
    engine::Object& safe = engine::CreateStretched(world, safeRoot, "Area");
    // Sits beside the screens instead of inside one, so the same counter stays visible when the
    // menu, garage and level screens switch. The "0" lasts until MenuHandler::OnStart writes the
    // stored total.
    menu->totalCoinText = &look::CoinCounter(world, safe, "Coins", {UiAnchor::TopRight, {0, 0}, {260, 68}}, "0");
    BuildMenuScreen(world, safe, *menu);
    BuildGarageScreen(world, safe, *menu);
    BuildLevelScreen(world, safe, *menu);
    // Modal screens cover the canvas below the banner's strip (their cards stay inside
    // the safe area).
    const std::size_t firstModal = canvas.childCount();
    // Windows start here. Anything added to the canvas between this call and the loop that fills
    // `modals` is treated as a window, so full-screen items belong after that loop.
    BuildSettings(world, canvas, *menu);
    BuildExitQuestion(world, canvas, *menu);
    BuildShop(world, canvas, *menu);
    BuildMoreGames(world, canvas, *menu);
    BuildDailyRewardWindow(world, canvas, *menu);
    engine::MessagePopupStyle popupStyle;
    popupStyle.okLabel = "OK";
    engine::MessagePopup& popup = engine::BuildMessagePopup(world, canvas, "PopUpMsg", popupStyle);
    popup.autoHideSeconds = 2.5f;  // or OK, whichever comes first
    // NotEnougCoins looks for its text at child 0 of child 0 of this object, so the popup's
    // structure has to keep that path.
    menu->notEnoughImg = &popup.object();
    menu->notEnoughImg->SetActive(false);
    auto& belowStrip = canvas.AddComponent<ModalsBelowBannerStrip>();
    // Runs from the child count taken before the first window up to the current one, which
    // includes the message popup but leaves out the safe area.
    for (std::size_t i = firstModal; i < canvas.childCount(); ++i) belowStrip.modals.push_back(canvas.child(i));
    // Added after the loop on purpose: it is not in the list, so it is not pushed below the banner
    // strip like the windows.
    BuildLoadingScreen(world, canvas, *menu);
  });
}

}  // namespace game
