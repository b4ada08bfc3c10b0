/*
 * Builds the daily-reward window under the menu: the timer with its seven prizes, the card with
 * two matching rows of day tiles, the claim and close buttons, and the prize panel. The timer and
 * DailyRewardsInterface share one holder object, while the visible window is a child of it. The
 * interface later generates the lower row through the tile factory it is given here, and finds the
 * parts of the upper row by child position, so the order in which a frame's children are created
 * matters. Some button actions are bound here and the others in the interface's OnStart.
 */
#include <vector>

#include "engine/core/world.h"
#include "game/content/content_library.h"
#include "engine/ui/fade_group.h"
#include "engine/ui/row_layout.h"
#include "engine/ui/ui_factory.h"
#include "game/frontend/daily_reward_ui.h"
#include "game/frontend/daily_rewards.h"
#include "game/frontend/daily_rewards_interface.h"
#include "game/frontend/frontend_look.h"
#include "game/frontend/menu_handler.h"
#include "game/frontend/menu_scene_parts.h"
#include "game/frontend/ui_effects.h"
#include "game/frontend/update_coins.h"

namespace game {

using engine::UiAnchor;

namespace {

// Seven tiles and six gaps make a row 7 * 150 + 6 * 12 = 1122 wide, which leaves 39 on each side
// of the 1200 wide card.
constexpr glm::vec2 kDayTile{150, 190};
constexpr float kDayGap = 12;

// Used for both the generated tiles and the frames. Giving the two rows the same place, size and
// spacing is what keeps each frame exactly over its day.
engine::Object& DayRow(engine::World& world, engine::Object& parent, const std::string& name) {
  engine::Object& row = engine::CreateWidget(world, parent, name, {UiAnchor::Top, {0, 100}, {7 * kDayTile.x + 6 * kDayGap, kDayTile.y}});
  auto& layout = row.AddComponent<engine::RowLayout>();
  layout.spacing = kDayGap;
  return row;
}

// The day tile template: background, day label, prize picture and amount.
DailyRewardUI& MakeDayTile(engine::World& world, engine::Object& group) {
  // Each call builds a new tile in the group. The caller sets day and reward and then calls
  // Initialize, so the labels start empty.
  DailyRewardUI* tile = nullptr;
  world.Build("Day", [&](engine::Object& o) {
    o.AddComponent<engine::RectTransform>().Place(UiAnchor::TopLeft, {0, 0}, kDayTile);
    auto& ui = o.AddComponent<DailyRewardUI>();
    engine::UiImage& bg = engine::CreatePanel(world, o, "Background", {UiAnchor::Stretch, {0, 0}, {0, 0}},
                                              {{1, 1, 1, 1}, {0.75f, 0.75f, 0.8f, 1}, 22, 0.3f, 8, {0, 4}});
    bg.raycastTarget = false;
    engine::Text& day = engine::CreateLabel(world, o, "Day", {UiAnchor::StretchTop, {0, 10}, {-12, 36}}, "", 26,
                                            {1, 1, 1, 1}, engine::FontStyle::Bold);
    look::Shadowed(day, 0.5f);
    engine::UiImage& pic = engine::CreateImage(world, o, "Prize", {UiAnchor::Center, {0, 0}, {74, 74}}, {1, 1, 1, 1},
                                               look::CoinSprite(world));
    pic.raycastTarget = false;
    engine::Text& amount = engine::CreateLabel(world, o, "Amount", {UiAnchor::StretchBottom, {0, -12}, {-12, 36}}, "", 24,
                                               {1, 1, 1, 1}, engine::FontStyle::Bold);
    amount.overflow = engine::TextOverflow::Shrink;
    amount.wrap = false;
    look::Shadowed(amount, 0.5f);
    ui.textDay = &day;
    ui.textReward = &amount;
    ui.imageRewardBackground = &bg;
    ui.imageReward = &pic;
    ui.colorClaim = engine::Rgb(0x2F9E5B);
    ui.colorUnclaimed = engine::Rgb(0x3A4660);
    // The tile shows the amount without its unit, since the coin picture already tells what it is.
    ui.showRewardName = false;
    tile = &ui;
  }, &group);
  return *tile;
}

}  // namespace

void BuildDailyRewardWindow(engine::World& world, engine::Object& parent, MenuHandler& menu) {
  engine::Object* holder = nullptr;
  world.Build("DailyReward", [&](engine::Object& o) {
    holder = &o;
    o.AddComponent<engine::RectTransform>().Stretch();
    // The interface looks the timer up on its own object, so the two components must stay together
    // on this one.
    auto& timer = o.AddComponent<DailyRewards>();
    // The amounts the days show come from the settings file (the shipped one holds what
    // they pay); a day pays the interface's own table.
    const auto& settings = content::GameContent(world).settings;
    // A list from the settings replaces these amounts only as a whole and only with exactly seven
    // entries; six or eight leave the defaults. The seven frames below and the pay table count on
    // the same length.
    std::vector<int> shown = {200, 350, 500, 750, 800, 950, 1000};
    if (settings && settings->dailyRewards.size() == shown.size()) shown = settings->dailyRewards;
    for (int amount : shown) timer.rewards.push_back({"Coins", amount, look::CoinSprite(world)});
    timer.resetPrize = settings ? settings->resetPrize : true;
    // Order of precedence for resetPrize: a choice held by the world service wins over the
    // settings file, which wins over the default of true.
    if (auto* choice = world.service<DailyRewardChoice>(); choice && choice->resetPrize) timer.resetPrize = *choice->resetPrize;
    // With this off, the window opens by itself only when a day can be claimed, and collecting the
    // prize closes it.
    timer.keepOpen = false;
    auto& window = o.AddComponent<DailyRewardsInterface>();

    engine::Object& root = look::ModalRoot(world, o, "Window", 0.65f);
    engine::UiImage& card = look::Card(world, root, "Card", {UiAnchor::Center, {0, 0}, {1200, 560}});
    engine::Object& c = card.object();
    look::Title(world, c, "Title", {UiAnchor::Top, {0, 20}, {700, 66}}, "DAILY REWARD", 52);
    menu.rewardCoins = &look::CoinCounter(world, c, "Coins", {UiAnchor::TopLeft, {24, 24}, {220, 60}}, "0");
    menu.rewardCoins->object().AddComponent<UpdateCoins>();
    engine::Button& x = look::MenuButton(world, c, "CloseWindow", {UiAnchor::TopRight, {-18, 18}, {64, 64}}, "X", look::kRed, 32);
    // Stays empty here; the interface fills it with one tile per timer reward when it starts.
    engine::Object& group = DayRow(world, c, "Days");
    // The scene tiles over the generated ones: frame (image), button, highlight (child 2)
    // and claimed mark (child 5).
    engine::Object& overlay = DayRow(world, c, "DayFrames");
    engine::UiSprite frame = look::Sprite(world, look::Picture::Frame);
    for (int i = 0; i < 7; ++i) {
      engine::UiImage& f = engine::CreateImage(world, overlay, "Frame" + std::to_string(i + 1),
                                               {UiAnchor::TopLeft, {0, 0}, kDayTile}, {1, 1, 1, 1}, frame);
      f.type = engine::ImageType::Sliced;
      f.sliceScale = 0.8f;
      auto& b = f.object().AddComponent<engine::Button>();
      // The button starts disabled, and a white disabled colour keeps the frame from being dimmed
      // in that state.
      b.interactable = false;
      b.disabledColor = {1, 1, 1, 1};
      engine::Object& fo = f.object();
      // The small empty widgets only take up child positions: these two are 0 and 1, which puts
      // the highlight at 2. Adding, removing or moving a child here breaks the lookups by index in
      // the interface.
      engine::CreateWidget(world, fo, "A", {UiAnchor::Center, {0, 0}, {1, 1}});
      engine::CreateWidget(world, fo, "B", {UiAnchor::Center, {0, 0}, {1, 1}});
      engine::UiImage& glow = engine::CreateImage(world, fo, "Highlight", {UiAnchor::Stretch, {0, 0}, {14, 14}},
                                                  {1, 0.85f, 0.3f, 1}, look::Sprite(world, look::Picture::FrameLit));
      glow.type = engine::ImageType::Sliced;
      glow.sliceScale = 0.8f;
      glow.raycastTarget = false;
      // A child of the glow, not of the frame, so it doesn't shift the frame's child positions.
      engine::UiImage& band = engine::CreateImage(world, glow.object(), "Band", {UiAnchor::StretchCenter, {0, 0}, {26, -20}},
                                                  {1, 1, 1, 0.35f});
      band.raycastTarget = false;
      auto& shine = glow.object().AddComponent<ShineEffect>();
      shine.band = &band;
      // The shine and its glow both start off; UpdateUI turns them on for the day that can be
      // claimed.
      shine.SetEnabled(false);
      glow.object().SetActive(false);
      // Positions 3 and 4, so that the claimed mark comes out as child 5.
      engine::CreateWidget(world, fo, "C", {UiAnchor::Center, {0, 0}, {1, 1}});
      engine::CreateWidget(world, fo, "D", {UiAnchor::Center, {0, 0}, {1, 1}});
      engine::UiImage& check = engine::CreateImage(world, fo, "Claimed", {UiAnchor::TopRight, {8, -8}, {48, 48}},
                                                   {1, 1, 1, 1}, look::Sprite(world, look::Picture::Check));
      check.raycastTarget = false;
      check.object().SetActive(false);
      // Pushed in day order: the frame of day d is rewards[d - 1].
      window.rewards.push_back(&fo);
    }
    engine::Text& due = engine::CreateLabel(world, c, "TimeDue", {UiAnchor::Top, {0, 318}, {1000, 44}}, "", 30,
                                            {1, 1, 1, 0.95f}, engine::FontStyle::Bold);
    due.overflow = engine::TextOverflow::Shrink;
    due.wrap = false;
    engine::Text& tip = engine::CreateLabel(world, c, "Tutorial", {UiAnchor::Top, {0, 366}, {1000, 36}},
                                            "Come back every day: the prize grows for seven days!", 24, look::kGold);
    tip.overflow = engine::TextOverflow::Shrink;
    // Hidden until UpdateUI finds that the daily reward has never been looked at on this device.
    tip.object().SetActive(false);
    // Claim and close occupy the same spot on the card. UpdateUI shows one and hides the other,
    // depending on whether a day is available.
    engine::Button& claim = look::MenuButton(world, c, "Claim", {UiAnchor::Bottom, {0, -34}, {320, 88}}, "CLAIM", look::kGreen, 42);
    engine::Button& close = look::MenuButton(world, c, "Close", {UiAnchor::Bottom, {0, -34}, {320, 88}}, "CLOSE", look::kBlue, 38);

    // The prize panel with its counting coin label.
    engine::Object& prize = look::ModalRoot(world, root, "Prize", 0.5f);
    engine::UiImage& pcard = look::Card(world, prize, "Card", {UiAnchor::Center, {0, 0}, {560, 460}});
    engine::Object& pc = pcard.object();
    look::Title(world, pc, "Title", {UiAnchor::Top, {0, 20}, {480, 60}}, "CONGRATULATIONS!", 40);
    engine::UiImage& prizePic = engine::CreateImage(world, pc, "Picture", {UiAnchor::Top, {0, 92}, {110, 110}},
                                                    {1, 1, 1, 1}, look::CoinSprite(world));
    prizePic.raycastTarget = false;
    engine::Text& got = engine::CreateLabel(world, pc, "Text", {UiAnchor::Top, {0, 214}, {500, 50}}, "", 32, {1, 1, 1, 1},
                                            engine::FontStyle::Bold);
    got.overflow = engine::TextOverflow::Shrink;
    engine::Object& counter = engine::CreateWidget(world, pc, "Counter", {UiAnchor::Top, {0, 268}, {240, 60}});
    engine::Text& count = engine::CreateLabel(world, counter, "Count", {UiAnchor::Stretch, {0, 0}, {0, 0}}, "0", 46,
                                              look::kGold, engine::FontStyle::Bold, engine::TextAlign::Center);
    // The left margin of 56 clears the 48 wide coin picture, leaving 184 of the counter's 240 for
    // the number.
    engine::RectOf(count.object()).Stretch(56, 0, 0, 0);
    look::Shadowed(count, 0.5f);
    engine::Button& collect = look::MenuButton(world, pc, "Collect", {UiAnchor::Bottom, {0, -30}, {280, 80}}, "COLLECT",
                                               look::kGreen, 36);
    engine::Object& coinImg = engine::CreateImage(world, counter, "Coin", {UiAnchor::Left, {0, 0}, {48, 48}}, {1, 1, 1, 1},
                                                  look::CoinSprite(world)).object();
    // CountCoins shows the coin only while the number is running up.
    coinImg.SetActive(false);
    prize.SetActive(false);

    // Scene bindings of the buttons, besides the window's own wiring.
    engine::WeakRef<DailyRewardsInterface> w(&window);
    // Bound at build time, ahead of the claim listener the interface adds in OnStart. The stored
    // day count should go up first, because that later listener redraws the claimed marks from it.
    claim.onClick.AddListener([w] { if (w) w->RewardClaimedPrefs(); });
    SendsCommand(claim.object(), "RewardClaim");
    // The card's X sends the same command as CLOSE, so both ways out look alike to whatever
    // handles it.
    SendsCommand(close.object(), "RewardBack");
    SendsCommand(x.object(), "RewardBack");

    // The window that gets hidden is the child, not the holder, so the timer and the countdown on
    // the holder keep running while it is closed.
    window.canvas = &root;
    window.dailyRewardsGroup = &group;
    // Captures the world by reference, so the factory must not be called after the world is gone.
    window.dayTemplate = [&world](engine::Object& g) -> DailyRewardUI& { return MakeDayTile(world, g); };
    window.normal = frame;
    window.highlighter = look::Sprite(world, look::Picture::FrameLit);
    window.tutorial = {&tip.object()};
    window.panelReward = &prize;
    window.imageReward = &prizePic;
    window.textReward = &got;
    window.totalRewardTextWin = &count;
    window.img = &coinImg;
    window.buttonClaim = &claim;
    window.buttonCloseReward = &collect;
    window.buttonClose = &close;
    window.buttonCloseWindow = &x;
    window.textTimeDue = &due;
    menu.dailyReward = &o;
    menu.rewardCanvas = &root;
  }, &parent);
  (void)holder;
}

}  // namespace game
