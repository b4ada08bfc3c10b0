/*
 * Runs the garage screen, where the player steps through vehicles, unlocks them with coins or
 * videos and picks one to drive. vehicleID is the vehicle on show, and the handlers that change it
 * call UIDetails, which redraws the bars, price, model and buttons. Ownership is kept in the
 * settings store rather than in the screen, so an unlock is written there before the redraw.
 * Select saves the pick as CurrentCar, which OnStart reads back.
 */
#include "game/frontend/bus_selection.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_image.h"
#include "game/ads/ads_controller.h"
#include "game/ads/analytics_events.h"
#include "game/frontend/frontend_access.h"
#include "game/frontend/menu_handler.h"
#include "game/frontend/stand_placement.h"
#include "game/state/coins.h"
#include "game/state/store_access.h"

namespace game {

// Vehicles 1 to 4 can be unlocked by video and use rows 0 to 3, so vehicle 3 gets the "4thCarPref"
// row. Others get null, which callers must test. The table is static, so the pointer stays valid.
const VideoUnlock* VideoUnlockFor(int vehicle) {
  static const VideoUnlock table[] = {{"2ndCarPref", "Car002", events::WatchVideoFor2ndCar},
                                      {"3rdCarPref", "Car003", events::WatchVideoFor3rdCar},
                                      {"4thCarPref", "Car004", events::WatchVideoFor4thCar},
                                      {"5thCarPref", "Car005", events::WatchVideoFor5thCar}};
  if (vehicle < 1 || vehicle > 4) return nullptr;
  return &table[vehicle - 1];
}

void BusSelection::OnEnable() {
  UIDetails(vehicleID);
  ReplayDisplayEffect();
}

void BusSelection::OnStart() {
  int stored = Store(world()).GetInt("CurrentCar");
  // The stored number later serves as an index, so one outside the list is replaced by 0 for this
  // screen; the store itself is not corrected here.
  if (stored < 0 || stored > lastIndex()) {
    engine::log::Error("CurrentCar " + std::to_string(stored) + " is not a vehicle (0 to " +
                       std::to_string(lastIndex()) + "); the garage shows vehicle 0");
    stored = 0;
  }
  vehicleID = stored;
  UIDetails(vehicleID);
}

bool BusSelection::Owned(int id) const {
  return id >= 0 && id < static_cast<int>(prefs.size()) && Store(world()).GetInt(prefs[id]) == 1;
}

void BusSelection::ReplayDisplayEffect() {
  // Hidden first, so that showing it is a fresh activation even if it was already visible.
  SetShown(explosionParticle, false);
  SetShown(explosionParticle, true);
}

void BusSelection::Next() {
  // Wraps around at the end: with a last index of 4, vehicle 4 is followed by 0, and Previous goes
  // from 0 back to 4.
  vehicleID = vehicleID + 1 > lastIndex() ? 0 : vehicleID + 1;
  UIDetails(vehicleID);
  ReplayDisplayEffect();
  SetShown(celebrations, false);
}

void BusSelection::Previous() {
  vehicleID = vehicleID - 1 < 0 ? std::max(lastIndex(), 0) : vehicleID - 1;
  UIDetails(vehicleID);
  ReplayDisplayEffect();
  SetShown(celebrations, false);
}

void BusSelection::UIDetails(int id) {
  if (id < 0 || id > lastIndex()) return;
  const Players& p = players[id];
  // A bar without a matching detail value runs down to 0 instead of keeping the previous vehicle's
  // fill.
  for (std::size_t i = 0; i < detailImgs.size(); ++i)
    AnimateImageOverTime(detailImgs[i], 0.5f, i < p.details.size() ? p.details[i] : 0.0f);
  if (engine::Text* t = priceText.get()) t->text = std::to_string(p.price);
  if (MenuHandler* menu = MenuHandler::instance.get()) {
    // Every model is hidden before the chosen one is shown, so the stand never holds two.
    for (auto& v : menu->allVehicles) SetShown(v, false);
    if (id < static_cast<int>(menu->allVehicles.size()) && menu->allVehicles[id]) {
      menu->allVehicles[id]->SetActive(true);
      RaiseOnStand(*menu->allVehicles[id]);
    }
  }
  SetShown(watchVideo, false);
  bool owned = Owned(id);
  SetShown(buy, !owned);
  SetShown(lockIcon, !owned);
  SetShown(next, owned);
  const VideoUnlock* video = VideoUnlockFor(id);
  if (!video) return;
  engine::SettingsStore& store = Store(world());
  // One counted video is enough to own the vehicle, and this redraw writes that ownership if it is
  // not stored yet. The branches below override the buttons set from prefs above, so for a coin
  // purchase to show as owned, prefs and ownKey must name the same key.
  if (store.GetInt(video->countKey) >= 1) store.SetInt(video->ownKey, 1);
  if (store.GetInt(video->countKey) >= 1 || store.GetInt(video->ownKey) == 1) {
    SetShown(watchVideo, false);
    SetShown(next, true);
    SetShown(buy, false);
    SetShown(lockIcon, false);
  } else {
    SetShown(watchVideo, true);
    if (watchVideo) {
      if (engine::Object* c = watchVideo->child(0)) c->SetActive(true);
      // VideoCompleted switches this child off, so it has to be switched on again for the next
      // locked vehicle.
      if (engine::Object* c = watchVideo->child(1)) c->SetActive(true);
    }
    SetShown(next, false);
    SetShown(buy, true);
    SetShown(lockIcon, true);
  }
}

void BusSelection::AnimateImageOverTime(engine::WeakRef<engine::UiImage> sliderUI, float seconds, float value) {
  StartRoutine(FillBar(std::move(sliderUI), seconds, value));
}

// Each frame closes a growing share of the gap that is left, so the bar moves faster than
// linearly: from 0 to 1 over 0.5 s in frames of 0.1 s it reads 0.2, 0.52, 0.808. The weak
// reference is resolved again each frame because the image may be destroyed in between. A duration
// of 0 skips the loop and sets the value at once.
engine::Routine BusSelection::FillBar(engine::WeakRef<engine::UiImage> bar, float seconds, float value) {
  float a = 0;
  while (a < seconds) {
    engine::UiImage* img = bar.get();
    if (!img) co_return;
    a += static_cast<float>(world().clock().deltaTime);
    float k = seconds > 0 ? std::min(a / seconds, 1.0f) : 1.0f;
    img->fillAmount = img->fillAmount + (value - img->fillAmount) * k;
    co_await engine::NextFrame{};
  }
  if (engine::UiImage* img = bar.get()) img->fillAmount = value;
}

void BusSelection::Buy() { StartRoutine(BuyCar()); }

engine::Routine BusSelection::BuyCar() {
  if (vehicleID < 0 || vehicleID > lastIndex()) co_return;
  engine::SettingsStore& store = Store(world());
  int c = ReadCoins(store);
  int p = players[vehicleID].price;
  MenuHandler* menu = MenuHandler::instance.get();
  // Having exactly the price is enough to buy.
  if (c < p) {
    if (menu) menu->NotEnougCoins("NOT ENOUGH COINS");
    Vibrate();
    co_await engine::WaitSeconds{0.2};
    // Looked up again rather than reusing menu, which may have been destroyed during the wait.
    if (MenuHandler* m = MenuHandler::instance.get()) {
      SetShown(m->shopScreen, true);
      m->ButtonActions("ShopCoin");
    }
    PlaySFX(0);
    co_return;
  }
  {
    // The vehicle and its price are stored together: a kill between them gives neither.
    engine::SettingsStore::Batch purchase(store);
    // Must come before UIDetails, which reads ownership from the store to choose the buttons.
    store.SetInt(prefs[vehicleID], 1);
    SetShown(celebrations, true);
    UIDetails(vehicleID);
    if (menu) menu->DeductFromCoins(c, AddCoins(c, -static_cast<long long>(p)));
    PayCoins(store, -static_cast<long long>(p));
  }
  if (SoundHandler* s = SoundHandler::instance.get()) s->DailyReeward();
  if (menu) menu->NotEnougCoins("NEW CAR PURCHASED");
  Vibrate();
  PlaySFX(0);
}

// Credits the vehicle on show at the time of the call. The first video raises the count from 0 to
// 1 and unlocks it; the event is sent for every completed video.
void BusSelection::VideoCompleted() {
  const VideoUnlock* video = VideoUnlockFor(vehicleID);
  if (!video) return;
  engine::SettingsStore& store = Store(world());
  int count = store.GetInt(video->countKey) + 1;
  store.SetInt(video->countKey, count);
  if (count >= 1) {
    store.SetInt(video->ownKey, 1);
    SetShown(next, true);
    SetShown(buy, false);
    SetShown(lockIcon, false);
    SetShown(watchVideo, false);
    if (watchVideo)
      if (engine::Object* c = watchVideo->child(1)) c->SetActive(false);
    SetShown(celebrations, true);
    if (MenuHandler* menu = MenuHandler::instance.get()) menu->NotEnougCoins("NEW CAR UNLOCKED");
    if (SoundHandler* s = SoundHandler::instance.get()) s->DailyReeward();
    Vibrate();
  }
  SendEvent(video->event);
}

void BusSelection::Select() {
  // Started on the ads controller, so the routine belongs to it and not to the screen being left.
  if (AdsController* ads = AdsController::Existing()) ads->StartRoutine(ads->ShowDelayAd());
  Store(world()).SetInt("CurrentCar", vehicleID);
  if (GameStat* g = GameStat::instance.get()) g->vehicleId = vehicleID;
  if (MenuHandler* menu = MenuHandler::instance.get()) menu->ButtonActions("Selection");
  SendEvent(events::Garagenext);
}

void BusSelection::AnalyticsEvent(const std::string& msg) { SendEvent(msg); }

void BusSelection::PlaySFX(int id) { PlayEffect(id); }

void BusSelection::Vibrate() {
  if (engine::DeviceServices* d = Devices(world())) d->Vibrate();
}

void BusSelection::Inspect(nlohmann::json& out) const {
  out["vehicleID"] = vehicleID;
  out["price"] = priceText ? priceText->text : "";
  out["owned"] = Owned(vehicleID);
  out["buttons"] = {{"buy", Shown(buy)}, {"take", Shown(next)}, {"video", Shown(watchVideo)},
                    {"lock", Shown(lockIcon)}};
  nlohmann::json bars = nlohmann::json::array();
  // Reports the fill at this moment, so values read within half a second of a vehicle change may
  // be partway; a missing image counts as 0.
  for (const auto& b : detailImgs) bars.push_back(b ? b->fillAmount : 0.0f);
  out["bars"] = bars;
}

}  // namespace game
