/*
 * Builds the level list, hidden, and hands it to the menu. One pass makes the tiles in a scrolling
 * strip: each is a plain button repainted to take a picture, with text children and a pulse and
 * shine that start switched off. The tiles' container, the three tile pictures and the scroll step
 * then go to the level selection component, and taps reach it with the tile's index. Order of
 * creation matters, for the tiles in the list and for the children within a tile.
 */
#include <algorithm>

#include "engine/core/world.h"
#include "engine/ui/rect_mask.h"
#include "engine/ui/row_layout.h"
#include "engine/ui/scroll_view.h"
#include "engine/ui/ui_factory.h"
#include "engine/ui/ui_system.h"
#include "game/content/content_library.h"
#include "game/frontend/frontend_look.h"
#include "game/frontend/level_selection.h"
#include "game/frontend/menu_handler.h"
#include "game/frontend/menu_scene_parts.h"
#include "game/frontend/ui_effects.h"
#include "game/frontend/video_reward.h"
#include "game/state/game_stat.h"

namespace game {

using engine::UiAnchor;

namespace {

// Tile width; the height is 40 more, 230, which fits the list's 284 (the strip's 300 less 16).
constexpr float kTile = 190;
constexpr float kSpacing = 26;
constexpr float kPadding = 24;

// Keeps the list's scroll step at one level per button, whatever the screen width:
// position i / (n - 1) puts level i in view at every aspect.
float StepFor(int buttons) { return buttons > 1 ? 1.0f / static_cast<float>(buttons - 1) : 0.0f; }

}  // namespace

// The list has one button more than totalLevels() reports, and at least one: 9 gives 10 buttons,
// while 0 or a negative value gives 1.
void BuildLevelScreen(engine::World& world, engine::Object& parent, MenuHandler& menu) {
  // One button per loaded level: the count the game state's totalLevels is made from
  // (the state itself may not be claimed yet while the scene is being built).
  int count = std::max(0, content::GameContent(world).totalLevels()) + 1;
  engine::Object* screenPtr = nullptr;
  world.Build("Levels", [&](engine::Object& screen) {
    screenPtr = &screen;
    screen.AddComponent<engine::RectTransform>().Stretch();
    auto& levels = screen.AddComponent<LevelSelection>();
    SendsCommand(look::IconButton(world, screen, "Back", {UiAnchor::TopLeft, {0, 0}, {180, 68}}, "BACK", look::kRed,
                                  look::Sprite(world, look::Picture::Back), 28).object(),
                 "LevelsExit");
    look::Title(world, screen, "Title", {UiAnchor::Top, {0, 0}, {560, 72}}, "SELECT LEVEL", 56);

    engine::UiImage& strip = engine::CreatePanel(world, screen, "Strip", {UiAnchor::StretchMiddle, {0, 10}, {0, 300}},
                                                 {look::kInk, {1, 1, 1, 1}, 26, 0.3f, 10, {0, 4}});
    strip.color.a = 0.7f;
    strip.raycastTarget = false;
    engine::ScrollView& scroll = engine::CreateScrollView(world, strip.object(), "List", {UiAnchor::Stretch, {0, 0}, {-16, -16}},
                                                          kSpacing, kPadding);
    engine::Object& content = scroll.content->object();
    engine::WeakRef<LevelSelection> ls(&levels);
    for (int i = 0; i < count; ++i) {
      engine::Button& tile = look::MenuButton(world, content, "Level" + std::to_string(i + 1),
                                              {UiAnchor::TopLeft, {0, 0}, {kTile, kTile + 40}}, "", look::kBlue, 30);
      engine::Object& t = tile.object();
      // White tints let the tile pictures show in their own colours instead of the blue the button
      // was made with.
      if (auto* image = t.GetComponent<engine::UiImage>()) {
        image->color = {1, 1, 1, 1};
        image->bottomTint = {1, 1, 1, 1};
        image->type = engine::ImageType::Sliced;
        image->sliceScale = 0.8f;
      }
      tile.disabledColor = {0.85f, 0.85f, 0.85f, 1};
      // Children are numbered by creation: Skip 0, Number 1, Status 2, Best 3, Name 4, Shine 5.
      // Add new ones after Shine so that these positions stay as they are.
      engine::CreateWidget(world, t, "Skip", {UiAnchor::TopRight, {-8, 8}, {10, 10}});  // child 0
      engine::Text& number = engine::CreateLabel(world, t, "Number", {UiAnchor::Stretch, {0, 0}, {0, 0}}, std::to_string(i + 1),
                                                 84, {1, 1, 1, 1}, engine::FontStyle::Bold);
      // The bottom inset of 100 clears the two lines below: the status spans 18 to 58 from the
      // bottom edge and the name 62 to 96.
      engine::RectOf(number.object()).Stretch(8, 8, 8, 100);
      look::Shadowed(number, 0.4f);
      // The loop reads no progress, so level 1 starts out as Locked too.
      engine::Text& status = engine::CreateLabel(world, t, "Status", {UiAnchor::StretchBottom, {0, -18}, {-20, 40}}, "Locked",
                                                 26, {1, 1, 1, 0.95f}, engine::FontStyle::Bold);
      status.overflow = engine::TextOverflow::Shrink;
      status.wrap = false;
      look::Shadowed(status, 0.4f);
      // Child 3 (before the name): the best time of a cleared level on the chosen vehicle, in its medal's colour.
      engine::Text& best = engine::CreateLabel(world, t, "Best", {UiAnchor::StretchTop, {0, 12}, {-20, 34}}, "", 26,
                                               {1, 1, 1, 1}, engine::FontStyle::Bold);
      best.overflow = engine::TextOverflow::Shrink;
      best.wrap = false;
      look::Shadowed(best, 0.5f);
      // The level's name over the status line, shrunk to fit the tile.
      const auto& loaded = content::GameContent(world).levels;
      // The count is worked out apart from this list's size, so a button past the last loaded
      // level gets an empty name instead of an out-of-range read.
      std::string title = i < static_cast<int>(loaded.size()) ? loaded[static_cast<std::size_t>(i)].name : "";
      engine::Text& name = engine::CreateLabel(world, t, "Name", {UiAnchor::StretchBottom, {0, -62}, {-20, 34}}, title, 22,
                                               {1, 0.9f, 0.55f, 1}, engine::FontStyle::Bold);
      name.overflow = engine::TextOverflow::Shrink;
      name.wrap = false;
      look::Shadowed(name, 0.5f);
      engine::UiImage& band = engine::CreateImage(world, t, "Shine", {UiAnchor::StretchCenter, {0, 0}, {36, -16}},
                                                  {1, 1, 1, 0.4f});
      band.raycastTarget = false;
      band.object().SetActive(false);
      t.AddComponent<PulseAnimation>().SetEnabled(false);
      auto& shine = t.AddComponent<ShineEffect>();
      shine.band = &band;
      shine.SetEnabled(false);
      // The index runs from 0, so the tile labelled 1 loads level 0. Capturing i by value lets
      // each tile keep its own number.
      tile.onClick.AddListener([ls, i] { if (ls) ls->LoadLevel(i); });
    }
    // The next-level video offer under the list.
    engine::Button& video = look::IconButton(world, screen, "UnlockNext", {UiAnchor::Bottom, {0, -10}, {420, 80}},
                                             "UNLOCK NEXT LEVEL", look::kPurple, look::Sprite(world, look::Picture::Video), 28);
    OffersVideo(video.object(), "WatchVideoCompled", [ls] { if (ls) ls->WatchVideoCompled(); });

    levels.levels = &content;
    levels.scrollRect = &scroll;
    levels.lockSprite = look::Sprite(world, look::Picture::Tile);
    levels.unlockSprite = look::Sprite(world, look::Picture::TileOpen);
    levels.highlighSprite = look::Sprite(world, look::Picture::TileCurrent);
    // With 11 buttons the step is 1 / 10 = 0.1, so position 0.3 brings index 3 into view; a single
    // button gives 0 and avoids a division by zero.
    levels.scrollStep = StepFor(count);
    levels.watchVideo = &video.object();
  }, &parent);
  menu.missionScreen = screenPtr;
  screenPtr->SetActive(false);
}

}  // namespace game
