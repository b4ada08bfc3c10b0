/*
 * Runs the menu scene from a table of named commands: a button passes a name to ButtonActions,
 * which looks up the row, switches screens and cameras, then plays the sound and sends the event.
 * Anything that takes time, such as the label counting, the interface fade, the delayed stand and
 * the scene load, is a routine that resumes across frames. OnCreate publishes the instance other
 * front end code reaches the menu through, and OnStart fills sliders and labels from the store.
 * The store holds the real coin total; the label only animates towards it.
 */
#include "game/frontend/menu_handler.h"

#include <algorithm>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/ui/fade_group.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_image.h"
#include "game/ads/analytics_events.h"
#include "game/frontend/bus_selection.h"
#include "game/frontend/frontend_access.h"
#include "game/frontend/stand_placement.h"
#include "game/state/coins.h"
#include "game/state/sound_manager.h"
#include "game/state/store_access.h"

namespace game {

// Set in OnCreate and cleared in OnDestroy, so users outside the menu's lifetime must test it for
// null.
engine::WorldInstance<MenuHandler> MenuHandler::instance;

namespace {

constexpr int kCoinSpentSound = -1;  // the sound column's "coin-spent sound"

// One row of the command table. A sound of 0 or more is an effect id, kCoinSpentSound plays the
// coin sound, and any other negative number plays nothing here.
struct MenuCommand {
  std::function<void(MenuHandler&)> steps;
  int sound;                 // effect id, or kCoinSpentSound
  const char* event;         // nullptr: none
  bool eventBeforeSound = false;
};

void Show(const engine::WeakRef<engine::Object>& o) { SetShown(o, true); }
void Hide(const engine::WeakRef<engine::Object>& o) { SetShown(o, false); }

// Every menu command: screen steps, then the sound, then the event (unless the row
// says the event comes first).
const std::map<std::string, MenuCommand, std::less<>>& Commands() {
  // Built once, on first use. The steps capture nothing and receive the menu as an argument, so
  // the one table serves the menu of any world.
  static const std::map<std::string, MenuCommand, std::less<>> table = {
      {"Play", {[](MenuHandler& m) {
                  Hide(m.menuScreen);
                  Show(m.garageScreen);
                  Hide(m.menuCam);
                  // Starts the garage camera from the menu camera's pose, so the blend camera set
                  // up in the menu scene can glide it to its own place. The pose is copied before
                  // either garage camera is shown. "Garage" below skips both the copy and the
                  // blend camera.
                  if (m.garageCam && m.menuCam) {
                    m.garageCam->node().SetPosition(m.menuCam->node().position());
                    m.garageCam->node().SetRotation(m.menuCam->node().rotation());
                  }
                  Show(m.garageBlendCam);
                  Show(m.garageCam);
                }, 2, nullptr}},
      {"Garage", {[](MenuHandler& m) {
                    Hide(m.menuCam);
                    Hide(m.menuScreen);
                    Show(m.garageScreen);
                    Show(m.garageCam);
                  }, 2, nullptr}},
      {"SelectionExit", {[](MenuHandler& m) {
                           // The vehicle the garage showed last stays on the stand.
                           if (m.garageScreen)
                             if (auto* garage = m.garageScreen->GetComponent<BusSelection>()) {
                               // The garage's id indexes allVehicles, so it is range checked
                               // first, and an empty slot is skipped. The cameras and screens
                               // switch back either way.
                               int id = garage->vehicleID;
                               if (id >= 0 && id < static_cast<int>(m.allVehicles.size()) && m.allVehicles[id])
                                 RaiseOnStand(*m.allVehicles[id]);
                             }
                           Hide(m.garageScreen);
                           Hide(m.garageBlendCam);
                           Hide(m.garageCam);
                           Show(m.menuScreen);
                           Show(m.menuCam);
                         }, 1, nullptr}},
      {"Selection", {[](MenuHandler& m) {
                       Hide(m.garageScreen);
                       Show(m.missionScreen);
                     }, 2, nullptr}},
      {"LevelsExit", {[](MenuHandler& m) {
                        Hide(m.missionScreen);
                        Show(m.garageScreen);
                      }, 1, nullptr}},
      {"Setting", {[](MenuHandler& m) { Show(m.settingScreen); }, 3, events::Settings}},
      {"SettingSave", {[](MenuHandler& m) { Hide(m.settingScreen); }, 3, nullptr}},
      {"Exit", {[](MenuHandler& m) {
                  // Unlike the settings, the exit question replaces the menu screen, so "No" has
                  // to show it again.
                  Hide(m.menuScreen);
                  Show(m.exitScreen);
                }, 1, events::Exit, true}},
      {"No", {[](MenuHandler& m) {
                Show(m.menuScreen);
                Hide(m.exitScreen);
              }, 3, events::ExitNo}},
      {"Yes", {[](MenuHandler& m) {
                 if (auto* d = Devices(m.world())) d->Quit();
               }, 1, events::ExitYes}},
      {"RateUs", {[](MenuHandler& m) { m.GoToURL(m.rateUs); }, -2, events::RateUs}},
      {"Privacy", {[](MenuHandler& m) { m.GoToURL(m.privacy); }, -2, events::PrivacyPolicyMenu}},
      {"MoreGames", {[](MenuHandler& m) { Show(m.moreGamesPanel); }, 3, events::MoreGames}},
      {"MoreGamesExit", {[](MenuHandler& m) { Hide(m.moreGamesPanel); }, 1, nullptr}},
      {"ShopCoin", {[](MenuHandler& m) {
                      Show(m.shopScreen);
                      // Opening the shop also selects the coin tab: it gets the highlight picture
                      // and its panel is shown, as the scene builds that panel hidden.
                      if (m.coinBtn) m.coinBtn->sprite = m.shopHighlight;
                      Show(m.coinPanel);
                    }, 3, events::ShopCoins}},
      {"ShopClose", {[](MenuHandler& m) { Hide(m.shopScreen); }, 1, nullptr}},
      {"Reward", {[](MenuHandler& m) {
                    Show(m.dailyReward);
                    Show(m.rewardCanvas);
                    Hide(m.menuScreen);
                    // The reward window has its own coin label, refreshed from the store on each
                    // opening rather than copied from the main label, which may still be counting.
                    if (m.rewardCoins) m.rewardCoins->text = std::to_string(ReadCoins(Store(m.world())));
                  }, kCoinSpentSound, events::DailyRewardIcon}},
      {"RewardClaim", {[](MenuHandler& m) { Show(m.menuScreen); }, kCoinSpentSound, events::DailyRewardClaim}},
      {"RewardBack", {[](MenuHandler& m) { Show(m.menuScreen); }, 1, nullptr}},
  };
  return table;
}

}  // namespace

void MenuHandler::OnCreate() {
  // The waits in this class run on game time. A time scale of 0 carried into the menu would keep
  // them, the scene load included, from finishing.
  world().SetTimeScale(1.0);
  instance.Set(world(), this);
  FirstTimeCheck();
}

// A FirstLoad of 0 marks the first start and is then stored as 1. Later starts also hide the
// reward canvas, which the first start leaves as the scene set it. Both paths show the menu
// screen.
void MenuHandler::FirstTimeCheck() {
  engine::SettingsStore& store = Store(world());
  if (store.GetInt("FirstLoad") != 0) {
    SetShown(rewardCanvas, false);
    SetShown(menuScreen, true);
    SetShown(dailyReward, true);
  } else {
    SetShown(dailyReward, true);
    SetShown(menuScreen, true);
    store.SetInt("FirstLoad", 1);
  }
}

void MenuHandler::OnDestroy() {
  // Clears the entry only if it still points here, so a menu that has already registered in this
  // world is not wiped out by the old one's destruction.
  if (instance.in(world()) == this) instance.Set(world(), nullptr);
}

void MenuHandler::OnStart() {
  engine::SettingsStore& store = Store(world());
  // Loaded before the mixers are written below, so the sliders already show the stored volumes by
  // then.
  if (engine::Slider* s = musicSlider.get()) s->SetValue(store.GetFloat("MusicPrefs"));
  if (engine::Slider* s = sfxSlider.get()) s->SetValue(store.GetFloat("SFXPrefs"));
  // A slider already at the stored value fires no change: the mixers are written once
  // here, so the menu does not play at full volume until the settings are opened.
  if (engine::Object* panel = settingScreen.get())
    if (auto* sound = panel->GetComponentInChildren<SoundManager>(true)) {
      sound->SetMusic();
      sound->SetSFX();
    }
  if (engine::Text* t = totalCoinText.get()) t->text = std::to_string(ReadCoins(store));
  StartRoutine(ShowStandLater());
  if (SoundHandler* sound = SoundHandler::instance.get()) {
    if (sound->bgSource) sound->bgSource->SetVolume(1.0f);
    sound->PlayBGSource(0, true);
  }
  SendEvent(events::MainMenu);
}

engine::Routine MenuHandler::ShowStandLater() {
  // The stand stays empty for the first second, since the scene builds every showroom vehicle
  // hidden.
  co_await engine::WaitSeconds{1.0};
  ActiveCurrentPlayer();
}

void MenuHandler::ButtonActions(const std::string& name) {
  const auto& table = Commands();
  auto it = table.find(name);
  if (it == table.end()) return;  // not a command: nothing happens
  const MenuCommand& c = it->second;
  // Steps run before sound and event. "Exit" is the row that asks for its event ahead of the
  // sound; the two tests of eventBeforeSound make sure an event is sent once.
  c.steps(*this);
  if (c.event && c.eventBeforeSound) SendEvent(c.event);
  if (c.sound == kCoinSpentSound) {
    if (SoundHandler* s = SoundHandler::instance.get()) s->CoinsSpent();
  } else if (c.sound >= 0) {
    PlaySFX(c.sound);
  }  // -2: the link opener plays its own effect
  if (c.event && !c.eventBeforeSound) SendEvent(c.event);
}

void MenuHandler::NotEnougCoins(const std::string& msg) {
  engine::Object* popup = notEnoughImg.get();
  if (!popup) return;
  // Switching the popup off and on again makes a repeated message count as a new showing. The text
  // is changed while it is off.
  popup->SetActive(false);
  engine::Object* panel = popup->child(0);
  engine::Object* label = panel ? panel->child(0) : nullptr;
  if (engine::Text* t = label ? label->GetComponent<engine::Text>() : nullptr) {
    t->text.clear();
    t->text = msg;
  }
  popup->SetActive(true);
  // Recorded only when a popup exists, even if its label is missing. Inspect reports it, and it
  // stays after the popup closes.
  lastMessage_ = msg;
}

void MenuHandler::AddRewardCoins() {
  engine::SettingsStore& store = Store(world());
  // The old total has to be read before PayCoins, as it is where the count starts. From 250 coins
  // the label climbs to 350 in 10 steps, about 0.3 s.
  int c = ReadCoins(store);
  ShopCoinsUpdater(c, PayCoins(store, 100));
  NotEnougCoins("100 Coins Added.");
  SendEvent(events::WatchVideoCoinsAdded);
}

void MenuHandler::ShopCoinsUpdater(int cointStart, int rewards) { StartRoutine(CountUp(cointStart, rewards)); }
void MenuHandler::DeductFromCoins(int cointStart, int rewards) { StartRoutine(CountDown(cointStart, rewards)); }

// `shown` is this routine's own copy of the number on the label; the store is not touched. The end
// test comes after the wait, so a count with nothing to do still takes one wait before it ends.
engine::Routine MenuHandler::CountUp(int shown, int target) {
  for (;;) {
    if (shown < target) {
      shown = AddCoins(shown, 10);  // a purse near the int maximum must not wrap the label
      if (engine::Text* t = totalCoinText.get()) t->text = std::to_string(shown);
      if (SoundHandler* s = SoundHandler::instance.get()) s->PlayCoinSFX();
    }
    co_await engine::WaitSeconds{0.03};
    if (shown >= target) co_return;
  }
}

// Counts in larger steps because purchases are larger than rewards: 1800 down to 300 takes 15
// steps, about 0.45 s.
engine::Routine MenuHandler::CountDown(int shown, int target) {
  for (;;) {
    if (shown > target) {
      shown -= 100;
      if (engine::Text* t = totalCoinText.get()) t->text = std::to_string(shown);
      if (SoundHandler* s = SoundHandler::instance.get()) s->PlayCoinSFX();
    }
    co_await engine::WaitSeconds{0.03};
    if (shown <= target) co_return;
  }
}

void MenuHandler::LoadAsynchornouslly(int index) { StartRoutine(LoadAfterLoadingScreen(index)); }

engine::Routine MenuHandler::LoadAfterLoadingScreen(int index) {
  // The loading screen goes up before the wait so it covers the whole delay. Nothing cancels the
  // load once it has started.
  SetShown(loadingScreen, true);
  co_await engine::WaitSeconds{2.0};
  world().LoadScene(index);
}

void MenuHandler::ActiveCurrentPlayer() {
  int id = Store(world()).GetInt("CurrentCar");
  // The stored id may not match the showroom. The bounds are tested before the slot is read, and
  // the stand is left alone on failure.
  if (id < 0 || id >= static_cast<int>(allVehicles.size()) || !allVehicles[id]) {
    engine::log::Error("CurrentCar " + std::to_string(id) + " names no showroom vehicle (there are " +
                       std::to_string(allVehicles.size()) + "); the stand stays empty");
    return;
  }
  // Shown first, then raised: the scene builder notes that a vehicle's body is made when it is
  // first shown.
  allVehicles[id]->SetActive(true);
  RaiseOnStand(*allVehicles[id]);
}

void MenuHandler::PlaySFX(int id) {
  if (SoundHandler* s = SoundHandler::instance.get()) s->PlaySFX(id);
}

void MenuHandler::PlayBGSource(int id, bool loop) {
  if (SoundHandler* s = SoundHandler::instance.get()) s->PlayBGSource(id, loop);
}

void MenuHandler::GoToURL(const std::string& URL) {
  OpenAddress(URL);
  PlaySFX(3);
}

void MenuHandler::OpenAddress(const std::string& address) {
  engine::DeviceServices* d = Devices(world());
  // Only addresses the device accepted are remembered, so the "opened" list in Inspect holds no
  // failed attempts.
  if (d && d->OpenURL(address)) openedAddresses_.push_back(address);
}

void MenuHandler::CPAnalytics(const std::string& link) { SendEvent(link); }

// The number is raised at the call, not inside the routine, so a press followed by a quick release
// ends the first fade on its next frame.
void MenuHandler::OnBtnClickDown() { StartRoutine(Fade(1.0f, 0.0f, ++fadeGeneration_)); }
void MenuHandler::OnBtnClickUp() { StartRoutine(Fade(0.0f, 1.0f, ++fadeGeneration_)); }

engine::Routine MenuHandler::Fade(float from, float to, int generation) {
  constexpr double kBlend = 0.3, kLength = 1.0;
  double a = 0;
  while (a < kLength) {
    if (generation != fadeGeneration_) co_return;  // the other fade took over
    a += world().clock().deltaTime;
    // The blend takes 0.3 s and the final value is then rewritten until 1 s has passed. Fading
    // out, 0.15 s gives k = 0.5 and an alpha of 0.5; from 0.3 s on k stays at 1 and alpha at 0.
    float k = static_cast<float>(std::min(a / kBlend, 1.0));
    if (engine::FadeGroup* g = canvas.get()) g->alpha = from + (to - from) * k;
    co_await engine::NextFrame{};
  }
}

void MenuHandler::Inspect(nlohmann::json& out) const {
  auto shown = [](const engine::WeakRef<engine::Object>& o) { return Shown(o); };
  nlohmann::json screens = nlohmann::json::object();
  // Holds pointers to the references, so building the list copies none of them. The "message"
  // entry here says whether the popup is visible, while the one below holds its last text.
  const std::pair<const char*, const engine::WeakRef<engine::Object>*> list[] = {
      {"menu", &menuScreen},       {"garage", &garageScreen},   {"levels", &missionScreen},
      {"exit", &exitScreen},       {"settings", &settingScreen}, {"shop", &shopScreen},
      {"moreGames", &moreGamesPanel}, {"loading", &loadingScreen}, {"dailyReward", &rewardCanvas},
      {"message", &notEnoughImg}};
  for (const auto& [name, ref] : list) screens[name] = shown(*ref);
  out["screens"] = screens;
  out["coinLabel"] = totalCoinText ? totalCoinText->text : "";
  out["message"] = lastMessage_;
  out["opened"] = openedAddresses_;
  out["canvasAlpha"] = canvas ? canvas->alpha : 1.0f;
}

}  // namespace game
