/*
 * Derives the whole level list from one stored number, the index of the furthest open level under
 * currentModePref. OnEnable sizes four parallel vectors, one slot per button, then locks every
 * tile and reopens those up to the stored index. LoadLevel moves the highlight and passes the
 * choice to the menu through GameStat's levelId, while WatchVideoCompled raises the stored number
 * and repaints. Scrolling runs beside this as a routine that gives way to any newer one. Code that
 * indexes the vectors relies on CurrentIndex, which clamps, and on a separate check for an empty
 * list.
 */
#include "game/frontend/level_selection.h"

#include <algorithm>
#include <optional>
#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/ui/button.h"
#include "engine/ui/scroll_view.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_image.h"
#include "game/ads/analytics_events.h"
#include "game/frontend/frontend_access.h"
#include "game/frontend/menu_handler.h"
#include "game/content/content_library.h"
#include "game/frontend/ui_effects.h"
#include "game/state/best_times.h"
#include "game/state/store_access.h"

namespace game {

// Raw value, not clamped: it can be negative or past the last button, so it must not be used as an
// index. CurrentIndex is the form for that.
int LevelSelection::StoredProgress() const { return Store(world()).GetInt(currentModePref); }

int LevelSelection::CurrentIndex() const {
  int count = static_cast<int>(totalLevels.size());
  // The inner max keeps the upper bound at 0 or more, because std::clamp is undefined when the
  // upper bound is below the lower. With 20 buttons a stored 25 gives 19. An empty list gives 0,
  // which is no valid index, so callers test for emptiness themselves.
  return std::clamp(StoredProgress(), 0, std::max(count - 1, 0));
}

// With 20 buttons this turns true at a stored 19. An empty list compares against -1, so a stored 0
// counts as all open and the video offer stays hidden.
bool LevelSelection::AllOpen() const { return StoredProgress() >= static_cast<int>(totalLevels.size()) - 1; }

void LevelSelection::OnEnable() {
  engine::Object* parent = levels.get();
  std::size_t count = parent ? parent->childCount() : 0;
  // Sizing comes first because CurrentIndex and AllOpen measure totalLevels. Assigning nulls also
  // drops references from the previous opening, and a button without some label keeps a null in
  // that slot.
  totalLevels.assign(count, nullptr);
  levelCounter.assign(count, nullptr);
  levelStatusText.assign(count, nullptr);
  levelBestText.assign(count, nullptr);
  // The key must be set before the first StoredProgress call below, which reads the store under
  // it.
  if (GameStat* g = GameStat::instance.get()) currentModePref = g->mode1Pref;
  int p = StoredProgress();
  if (p < 0 || p >= static_cast<int>(count)) {
    engine::log::Error("level progress " + std::to_string(p) + " under \"" + currentModePref + "\" is outside 0 to " +
                       std::to_string(static_cast<int>(count) - 1) + "; the list shows level " +
                       std::to_string(CurrentIndex() + 1) + " as the current one");
  }
  // Needs only the list's size, so it can start before the tiles are collected.
  Move(CurrentIndex());
  for (std::size_t i = 0; i < count; ++i) {
    engine::Object* b = parent->child(i);
    totalLevels[i] = b;
    if (engine::Object* c = b->child(1)) levelCounter[i] = c->GetComponent<engine::Text>();
    if (engine::Object* c = b->child(2)) levelStatusText[i] = c->GetComponent<engine::Text>();
    if (engine::Object* c = b->child(3)) levelBestText[i] = c->GetComponent<engine::Text>();
  }
  // Lock everything first, then open: ActivateCuttentLevel touches only tiles up to the current
  // one and relies on the rest being locked already.
  SetAllLevelsFalse();
  // Preselects the current level, so LoadScene has a valid levelId even when no tile has been
  // clicked.
  if (GameStat* g = GameStat::instance.get()) g->levelId = CurrentIndex();
  ActivateCuttentLevel();
  SetShown(watchVideo, !AllOpen());
}

void LevelSelection::SetEffects(int i, bool on) {
  engine::Object* b = totalLevels[i].get();
  if (!b) return;
  if (auto* pulse = b->GetComponent<PulseAnimation>()) pulse->SetEnabled(on);
  if (auto* shine = b->GetComponent<ShineEffect>()) shine->SetEnabled(on);
}

// Each part of the tile is optional and skipped when its component is missing. A null status
// leaves the label's text alone.
void LevelSelection::SetTile(int i, bool clickable, const engine::UiSprite& sprite, const char* status) {
  engine::Object* b = totalLevels[i].get();
  if (!b) return;
  if (auto* button = b->GetComponent<engine::Button>()) button->interactable = clickable;
  if (auto* image = b->GetComponent<engine::UiImage>()) image->sprite = sprite;
  if (status)
    if (engine::Text* t = levelStatusText[i].get()) t->text = status;
}

void LevelSelection::SetAllLevelsFalse() {
  for (int i = 0; i < static_cast<int>(totalLevels.size()); ++i) {
    SetTile(i, false, lockSprite, "Locked");
    SetEffects(i, false);
    // Labels count from 1 while indexes, the stored progress and levelId count from 0.
    if (engine::Text* t = levelCounter[i].get()) t->text = std::to_string(i + 1);
  }
}

void LevelSelection::ActivateCuttentLevel() {
  if (totalLevels.empty()) return;
  int p = CurrentIndex();
  // A stored 3 paints tiles 0 to 3 as "Clear", then the next step repaints tile 3 as "Selected".
  // The order matters, since the loop includes the current tile.
  for (int i = 0; i <= p; ++i) SetTile(i, true, unlockSprite, "Clear");
  SetTile(p, true, highlighSprite, "Selected");
  SetEffects(p, true);
  ShowBestTimes();
}

namespace {
int ChosenVehicle() { return GameStat::instance ? GameStat::instance->vehicleId : 0; }

// A level outside the content's list gets default medal times, so the scene may have more buttons
// than the content has levels. The sign is tested before the cast, which would turn -1 into a huge
// index.
MedalTimes MedalsOf(engine::World& world, int level) {
  const auto& levels = content::GameContent(world).levels;
  return level >= 0 && static_cast<std::size_t>(level) < levels.size() ? levels[static_cast<std::size_t>(level)].medals
                                                                        : MedalTimes{};
}

engine::UiColor MedalColour(const std::string& medal) {
  if (medal == "gold") return {1.0f, 0.82f, 0.2f, 1};
  if (medal == "silver") return {0.85f, 0.88f, 0.95f, 1};
  if (medal == "bronze") return {0.9f, 0.58f, 0.32f, 1};
  // Any other medal name, including none, leaves the time white.
  return {1, 1, 1, 1};
}
}  // namespace

// The best time of every open level that has one on the chosen vehicle.
void LevelSelection::ShowBestTimes() {
  // With no buttons this is -1, so no index passes the open test below.
  const int open = totalLevels.empty() ? -1 : CurrentIndex();
  for (int i = 0; i < static_cast<int>(levelBestText.size()); ++i) {
    engine::Text* t = levelBestText[static_cast<std::size_t>(i)].get();
    if (!t) continue;
    // A locked level shows no time even if the store holds one. Times depend on the chosen
    // vehicle, so the same level can show different times for different vehicles.
    std::optional<double> best = i <= open ? BestTime(Store(world()), i, ChosenVehicle()) : std::nullopt;
    // Text and colour are written in both cases, which clears what an earlier opening left when
    // there is no time now.
    t->text = best ? FormatRideTime(*best) : "";
    t->color = best ? MedalColour(MedalFor(MedalsOf(world(), i), *best)) : engine::UiColor{1, 1, 1, 1};
  }
}

void LevelSelection::LoadLevel(int id) {
  int p = CurrentIndex();
  if (id < 0 || id > p || totalLevels.empty()) return;  // only open levels can be chosen
  // Must precede LoadScene, which reads levelId back for its analytics event.
  if (GameStat* g = GameStat::instance.get()) g->levelId = id;
  // Resets the pictures of all open tiles, because the previously highlighted one is not
  // remembered, and then highlights the chosen one.
  for (int i = 0; i <= p; ++i)
    if (engine::Object* b = totalLevels[i].get())
      if (auto* image = b->GetComponent<engine::UiImage>()) image->sprite = unlockSprite;
  if (engine::Object* b = totalLevels[id].get())
    if (auto* image = b->GetComponent<engine::UiImage>()) image->sprite = highlighSprite;
  LoadScene();
  PlayEffect(1);
}

void LevelSelection::LoadScene() {
  // The menu only starts a delayed load here, so the effects and the event that follow still run
  // in this scene.
  if (MenuHandler* menu = MenuHandler::instance.get()) menu->LoadAsynchornouslly(2);
  PlayEffect(2);
  int levelId = GameStat::instance ? GameStat::instance->levelId : 0;
  SendEvent(events::LvlSelected(levelId + 1));
}

void LevelSelection::WatchVideoCompled() {
  if (AllOpen()) {
    engine::log::Warning("every level is open already: the level video reward changes nothing");
    SetShown(watchVideo, false);
    return;
  }
  // A stored 4 becomes 5, and the player reads "Level 6 Unlocked", the number on that tile's
  // label.
  int opened = StoredProgress() + 1;
  Store(world()).SetInt(currentModePref, opened);
  if (MenuHandler* menu = MenuHandler::instance.get())
    menu->NotEnougCoins("Level " + std::to_string(opened + 1) + " Unlocked");
  // A full repaint after the store is written: the former current tile loses its effects and
  // becomes "Clear", and the new one becomes "Selected".
  SetAllLevelsFalse();
  ActivateCuttentLevel();
  Move(opened);
  SendEvent(events::LvlUnlockedWatchVideo(opened + 1));
  if (SoundHandler* s = SoundHandler::instance.get()) s->CoinsSpent();
  SetShown(watchVideo, !AllOpen());
}

void LevelSelection::Move(int id) { StartRoutine(Scroll(id)); }

engine::Routine LevelSelection::Scroll(int id) {
  // Takes over from any running scroll: the older routine sees the changed number on its next
  // frame and ends, so two never pull the view to different targets.
  int generation = ++scrollGeneration_;
  const float target = static_cast<float>(id) * scrollStep;
  double t = 0;
  while (t < 1.0) {
    if (generation != scrollGeneration_) co_return;  // a newer scroll took over
    double dt = world().clock().deltaTime;
    t += dt;
    if (engine::ScrollView* s = scrollRect.get()) {
      float now = s->normalizedPosition();
      // Covers a share of the remaining distance each frame, so the motion slows as it nears the
      // target. At 60 frames a second the share is about 0.13, and after one second almost nothing
      // is left. The cap of 1 stops a long frame, above 0.125 s, from overshooting.
      float k = std::min(static_cast<float>(dt * 8.0), 1.0f);
      s->SetNormalizedPosition(now + (target - now) * k);
    }
    co_await engine::NextFrame{};
  }
}

void LevelSelection::Inspect(nlohmann::json& out) const {
  out["progress"] = StoredProgress();
  out["scroll"] = scrollRect ? scrollRect->normalizedPosition() : 0.0f;
  out["videoOffer"] = Shown(watchVideo);
  nlohmann::json tiles = nlohmann::json::array();
  for (std::size_t i = 0; i < totalLevels.size(); ++i) {
    engine::Object* b = totalLevels[i].get();
    auto* button = b ? b->GetComponent<engine::Button>() : nullptr;
    nlohmann::json tile = {{"number", levelCounter[i] ? levelCounter[i]->text : ""},
                           {"status", levelStatusText[i] ? levelStatusText[i]->text : ""},
                           {"clickable", button && button->interactable}};
    const std::optional<double> best = BestTime(Store(world()), static_cast<int>(i), ChosenVehicle());
    // Same rule as ShowBestTimes: a time is reported only for an open level, so the report matches
    // the screen.
    if (best && static_cast<int>(i) <= CurrentIndex()) {
      tile["bestTime"] = *best;
      tile["medal"] = MedalFor(MedalsOf(world(), static_cast<int>(i)), *best);
    }
    const MedalTimes m = MedalsOf(world(), static_cast<int>(i));
    if (m.any()) tile["medalTimes"] = {m.gold, m.silver, m.bronze};
    tiles.push_back(tile);
  }
  out["levels"] = tiles;
}

}  // namespace game
