/*
 * Runs the daily-reward window on top of the DailyRewards timer: it shows which day is open,
 * counts down to the next one and pays out a claim. A click on claim goes to the timer, which
 * calls back into OnClaimPrize to show the prize and pay the coins before it stores the claim;
 * UpdateUI then redraws everything. Between claims the countdown checks the time each frame and
 * calls UpdateUI when the wait is over. The timer decides what can be claimed, while the stored
 * "Dayz" count only drives the claimed marks.
 */
#include "game/frontend/daily_rewards_interface.h"

#include <chrono>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_image.h"
#include "game/frontend/daily_reward_ui.h"
#include "game/frontend/daily_rewards.h"
#include "game/frontend/frontend_access.h"
#include "game/frontend/menu_handler.h"
#include "game/frontend/ui_effects.h"
#include "game/state/coins.h"
#include "game/state/store_access.h"

namespace game {

// Coins paid for a 1-based day: day 3 reads coins[2] and gives 500. A day outside 1 to 7 gives 0,
// which ClaimPrize takes as nothing to pay.
int DailyRewardCoins(int day) {
  static const int coins[] = {200, 350, 500, 750, 800, 950, 1000};
  return day >= 1 && day <= 7 ? coins[day - 1] : 0;
}

namespace {
// Child positions inside each frame; they must match the order in which BuildDailyRewardWindow
// creates the frame's children.
constexpr int kHighlightChild = 2;
constexpr int kClaimedChild = 5;

// Pads to two digits, so 7 becomes "07"; longer numbers are not cut. The longest long long takes
// 20 characters, which fits the buffer with its terminator.
std::string TwoDigits(long long v) {
  char buf[24];
  std::snprintf(buf, sizeof buf, "%02lld", v);
  return buf;
}
}  // namespace

// Keeps the window hidden until OnTimeReady decides whether to open it.
void DailyRewardsInterface::OnCreate() {
  SetShown(canvas, false);
  dailyRewards = object().GetComponent<DailyRewards>();
}

void DailyRewardsInterface::OnEnable() {
  // The callback captures this directly, so the subscription must be removed when the component is
  // disabled; otherwise the timer would go on calling it, and enabling again would add a second
  // payment per claim.
  if (DailyRewards* timer = dailyRewards.get())
    claimSubscription_ = timer->SubscribeClaim([this](int day) { OnClaimPrize(day); });
}

void DailyRewardsInterface::OnDisable() {
  if (object().destroying()) return;  // the timer goes with it
  if (DailyRewards* timer = dailyRewards.get()) timer->UnsubscribeClaim(claimSubscription_);
  // The timer numbers its subscribers from 1, so 0 stands for no subscription.
  claimSubscription_ = 0;
}

// Switches only the shine component; UpdateUI makes the highlight object itself active. A tile
// without either part is left alone.
void DailyRewardsInterface::SetHighlight(engine::Object& tile, bool on) {
  if (engine::Object* h = tile.child(kHighlightChild))
    if (auto* shine = h->GetComponent<ShineEffect>()) shine->SetEnabled(on);
}

void DailyRewardsInterface::ShowClaimedMarks() {
  engine::SettingsStore& store = Store(world());
  // Days claimed in the current cycle. With 3 stored, the frames at index 0 to 2 get their mark
  // and the other four lose theirs.
  int dayz = store.GetInt("Dayz");
  if (dayz < 1 || store.GetInt("FirestTimeCheckReward") != 1) dayz = 0;
  // A mark for each claimed day of this cycle, and none past them (a cycle that started
  // over after a missed day clears the old marks).
  for (int i = 0; i < static_cast<int>(rewards.size()); ++i) {
    engine::Object* tile = rewards[static_cast<std::size_t>(i)].get();
    if (!tile) continue;
    if (engine::Object* mark = tile->child(kClaimedChild)) mark->SetActive(i < dayz);
    if (i < dayz)
      if (auto* b = tile->GetComponent<engine::Button>()) b->interactable = true;
  }
}

// Prepares the frames, generates the tiles and binds the buttons before the first UpdateUI, which
// needs the tiles in place to give them a state.
void DailyRewardsInterface::OnStart() {
  for (auto& t : rewards)
    if (t)
      if (auto* image = t->GetComponent<engine::UiImage>()) image->sprite = normal;
  ShowClaimedMarks();
  DailyRewards* timer = dailyRewards.get();
  dailyRewardsUI.clear();
  if (timer && dayTemplate && dailyRewardsGroup) {
    for (std::size_t i = 0; i < timer->rewards.size(); ++i) {
      DailyRewardUI& tile = dayTemplate(*dailyRewardsGroup);
      tile.node().SetLocalScale({1, 1, 1});
      // Day and reward must be set before Initialize, which writes them into the tile's labels and
      // picture.
      tile.day = static_cast<int>(i) + 1;
      tile.reward = timer->rewards[i];
      tile.Initialize();
      dailyRewardsUI.push_back(&tile);
    }
  }
  if (buttonClose) buttonClose->object().SetActive(false);
  engine::WeakRef<DailyRewardsInterface> self(this);
  if (engine::Button* b = buttonClaim.get())
    b->onClick.AddListener([self] {
      if (!self) return;
      // The payment happens inside this call, through the claim subscription. By the time UpdateUI
      // runs, the claim is stored and the timer reports the new state.
      if (DailyRewards* t = self->dailyRewards.get()) t->ClaimPrize();
      self->readyToClaim = false;
      self->UpdateUI();
    });
  if (engine::Button* b = buttonCloseReward.get())
    b->onClick.AddListener([self] {
      if (!self) return;
      SetShown(self->panelReward, false);
      // Collecting closes the prize panel and, unless the timer is set to keep it open, the whole
      // window with it.
      bool keep = self->dailyRewards && self->dailyRewards->keepOpen;
      SetShown(self->canvas, keep);
    });
  for (engine::Button* b : {buttonClose.get(), buttonCloseWindow.get()})
    if (b)
      b->onClick.AddListener([self] {
        if (self) SetShown(self->canvas, false);
      });
  UpdateUI();
  started_ = true;
  if (!timer) return;
  // With the device clock the timer reports from its own OnStart, possibly before this one ran.
  // The callback would then never come, so a state that is already settled is handled at once and
  // only a waiting timer gets the callback.
  if (timer->timeState() != DailyRewards::TimeState::Waiting) OnTimeReady(timer->timeState() == DailyRewards::TimeState::Ready);
  else timer->onTimeReady = [self](bool ok) {
    if (self) self->OnTimeReady(ok);
  };
}

void DailyRewardsInterface::OnTimeReady(bool ok) {
  if (!ok) return;  // no time: the window stays hidden
  UpdateUI();
  DailyRewards* timer = dailyRewards.get();
  bool available = timer && timer->availableReward > 0;
  SetShown(canvas, (timer && timer->keepOpen) || available);
  // Writes the remaining time straight away instead of leaving the label empty until the
  // countdown's first frame.
  CheckTimeDifference();
  StartRoutine(Countdown());
}

engine::Routine DailyRewardsInterface::Countdown() {
  for (;;) {
    co_await engine::NextFrame{};
    // Brings the time up to date before comparing. While a reward waits, the check returns at once
    // and the label stays as it is.
    if (DailyRewards* timer = dailyRewards.get()) timer->TickTime();
    CheckTimeDifference();
  }
}

void DailyRewardsInterface::UpdateUI() {
  DailyRewards* timer = dailyRewards.get();
  if (!timer) return;
  // Must come first: the tile states, highlight and buttons below all follow from the day and last
  // claim it works out.
  timer->CheckRewards();
  engine::SettingsStore& store = Store(world());
  // The cycle starts over (after day 7 or a missed day): no day of it is claimed yet.
  if (timer->availableReward == 1 && timer->lastReward == 0 && store.GetInt("Dayz") != 0) store.SetInt("Dayz", 0);
  // True only on the first run on this device. The flag also has to be set before
  // ShowClaimedMarks, which shows no marks without it.
  if (store.GetInt("FirestTimeCheckReward") == 0) {
    for (auto& t : tutorial) SetShown(t, true);
    store.SetInt("FirestTimeCheckReward", 1);
  }
  const int available = timer->availableReward;
  for (auto& ref : dailyRewardsUI) {
    DailyRewardUI* tile = ref.get();
    if (!tile) continue;
    // With day 2 claimed last and day 3 open, days 1 and 2 come out claimed, 3 available and 4 to
    // 7 unavailable. Right after claiming day 3 nothing is available, and days 1 to 3 are claimed.
    if (tile->day == available) tile->state = DailyRewardUI::RewardState::UNCLAIMED_AVAILABLE;
    else if (tile->day <= timer->lastReward) tile->state = DailyRewardUI::RewardState::CLAIMED;
    else tile->state = DailyRewardUI::RewardState::UNCLAIMED_UNAVAILABLE;
    tile->Refresh();
  }
  if (available > 0) {
    // The timer's list could be longer than the row of frames, so the index is checked first.
    if (available <= static_cast<int>(rewards.size()))
      if (engine::Object* tile = rewards[static_cast<std::size_t>(available - 1)].get()) {
        SetHighlight(*tile, true);
        if (engine::Object* h = tile->child(kHighlightChild)) h->SetActive(true);
        if (auto* b = tile->GetComponent<engine::Button>()) b->interactable = true;
        if (auto* image = tile->GetComponent<engine::UiImage>()) image->sprite = highlighter;
      }
  } else {
    for (auto& t : rewards)
      if (t) SetHighlight(*t, false);
  }
  // Runs after the possible reset of "Dayz" above, so a new cycle starts without the old marks.
  ShowClaimedMarks();
  if (buttonClaim) buttonClaim->object().SetActive(available > 0);
  if (buttonClose) buttonClose->object().SetActive(available <= 0);
  if (available > 0)
    if (engine::Text* t = textTimeDue.get()) t->text = "Claim your reward!!";
  // While this is set, CheckTimeDifference leaves the claim text in the label alone.
  readyToClaim = available > 0;
}

void DailyRewardsInterface::CheckTimeDifference() {
  if (readyToClaim) return;
  DailyRewards* timer = dailyRewards.get();
  if (!timer || timer->timeState() != DailyRewards::TimeState::Ready) return;
  auto left = timer->GetTimeDifference();
  if (left > std::chrono::seconds(0)) {
    // Whole seconds, fractions dropped. For example 18187 s gives 5 hours, 3 minutes and 7
    // seconds, shown as "05:03:07".
    auto secs = std::chrono::duration_cast<std::chrono::seconds>(left).count();
    std::string shown = TwoDigits(secs / 3600 % 24) + ":" + TwoDigits(secs / 60 % 60) + ":" + TwoDigits(secs % 60);
    if (engine::Text* t = textTimeDue.get()) t->text = "Come back in " + shown + " for your next reward";
  } else {
    readyToClaim = true;
    // The 24 hours are over, so the timer is asked again; UpdateUI then sets readyToClaim from
    // what it answers.
    UpdateUI();
  }
}

// Called by the timer in the middle of its claim, inside the store batch, so the coins paid here
// are saved together with the claim itself.
void DailyRewardsInterface::OnClaimPrize(int day) {
  SetShown(panelReward, true);
  DailyRewards* timer = dailyRewards.get();
  const Reward* r = timer ? timer->GetReward(day) : nullptr;
  if (r) {
    if (engine::UiImage* image = imageReward.get())
      if (r->sprite.valid()) image->sprite = r->sprite;
    // An amount of 350 with the unit "Coins" reads "You got 350 Coins!"; a prize with no amount
    // shows just its unit.
    if (engine::Text* t = textReward.get())
      t->text = r->reward >= 1 ? "You got " + std::to_string(r->reward) + " " + r->unit + "!" : "You got " + r->unit + "!";
  }
  ClaimPrize(day);
}

void DailyRewardsInterface::ClaimPrize(int day) {
  int coins = DailyRewardCoins(day);
  if (coins == 0) return;
  engine::SettingsStore& store = Store(world());
  // Day 7 ends the cycle, so the count of claimed days goes back to zero.
  if (day == 7) store.SetInt("Dayz", 0);
  int total = PayCoins(store, coins);
  if (MenuHandler* menu = MenuHandler::instance.get())
    if (menu->totalCoinText) menu->totalCoinText->text = std::to_string(total);
  TotalScoreUpdater(coins);
  // Only the upper bound needs a check: a day below 1 has no coins and has already returned.
  if (day <= static_cast<int>(rewards.size()))
    if (engine::Object* tile = rewards[static_cast<std::size_t>(day - 1)].get()) {
      SetHighlight(*tile, false);
      if (auto* b = tile->GetComponent<engine::Button>()) b->interactable = true;
      if (engine::Object* mark = tile->child(kClaimedChild)) mark->SetActive(true);
    }
  if (!tutorial.empty()) SetShown(tutorial.front(), false);
}

void DailyRewardsInterface::TotalScoreUpdater(int target) { StartRoutine(CountCoins(target)); }

// Runs the prize label up by 10 every 0.05 s or so: from 0 to 200 takes 20 steps, about a second,
// and to 1000 about five. The table's amounts are multiples of 10, so the count ends exactly on
// them; 205 would end on 210.
engine::Routine DailyRewardsInterface::CountCoins(int target) {
  SetShown(img, true);
  while (totalDisplayScore < target) {
    co_await engine::WaitSeconds{0.05};
    totalDisplayScore += 10;
    if (engine::Text* t = totalRewardTextWin.get()) t->text = std::to_string(totalDisplayScore);
    if (SoundHandler* s = SoundHandler::instance.get()) s->PlayCoinSFX();
  }
  SetShown(img, false);
}

// Counts one more claimed day for the marks, wrapping at the end of the cycle: 2 becomes 3, and 6
// becomes 7 and is stored as 0.
void DailyRewardsInterface::RewardClaimedPrefs() {
  engine::SettingsStore& store = Store(world());
  int dayz = store.GetInt("Dayz") + 1;
  store.SetInt("Dayz", dayz >= 7 ? 0 : dayz);
}

void DailyRewardsInterface::Inspect(nlohmann::json& out) const {
  out["open"] = Shown(canvas);
  out["readyToClaim"] = readyToClaim;
  // This is the label's whole text, so it holds the claim wording when a day is open.
  out["countdown"] = textTimeDue ? textTimeDue->text : "";
  out["claimButton"] = buttonClaim && buttonClaim->object().activeSelf();
  out["prize"] = Shown(panelReward) && textReward ? textReward->text : "";
  nlohmann::json days = nlohmann::json::array();
  for (const auto& t : dailyRewardsUI)
    if (t) days.push_back(static_cast<int>(t->state));
  out["tiles"] = days;
}

}  // namespace game
