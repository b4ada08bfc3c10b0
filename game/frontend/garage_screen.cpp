/*
 * Builds the garage screen, hidden, and hands it to the menu. The vehicle records from the content
 * fill the garage component's list, and the widgets made afterwards are handed to that component
 * to drive. Taps go the other way, through click callbacks that hold the garage weakly. A small
 * label component polls the garage for the vehicle on display, so its name list has to keep the
 * order of the garage's own list.
 */
#include "engine/core/world.h"
#include "engine/ui/fade_group.h"
#include "engine/ui/ui_factory.h"
#include "engine/ui/ui_system.h"
#include "game/frontend/bus_selection.h"
#include "game/frontend/frontend_look.h"
#include "game/frontend/frontend_scenes.h"
#include "game/frontend/menu_handler.h"
#include "game/frontend/menu_scene_parts.h"
#include "game/frontend/ui_effects.h"
#include "game/frontend/video_reward.h"

namespace game {

using engine::UiAnchor;

namespace {

// Shows the name of the vehicle on display (the garage itself only knows ids).
class VehicleNameLabel : public engine::Component {
public:
  engine::WeakRef<BusSelection> garage;
  engine::WeakRef<engine::Text> label;
  std::vector<std::string> names;
  // Copies the name again on each late frame, so code that changes vehicleID has no need to notify
  // the label.
  void OnLateFrame() override {
    if (!garage || !label) return;
    int id = garage->vehicleID;
    // An id below 0 or past the end leaves the last name standing; with seven names, 6 is the
    // highest id accepted.
    if (id >= 0 && id < static_cast<int>(names.size())) label->text = names[static_cast<std::size_t>(id)];
  }
};

}  // namespace

void BuildGarageScreen(engine::World& world, engine::Object& parent, MenuHandler& menu) {
  engine::Object* screenPtr = nullptr;
  world.Build("Garage", [&](engine::Object& screen) {
    screenPtr = &screen;
    screen.AddComponent<engine::RectTransform>().Stretch();
    auto& garage = screen.AddComponent<BusSelection>();
    // Records go in unsorted, in content order; the name list at the end is filled in the same
    // order, so one index fits both.
    for (const GarageVehicle& v : GarageVehicles(world)) garage.players.push_back({v.price, v.bars});

    engine::Button& back = look::IconButton(world, screen, "Back", {UiAnchor::TopLeft, {0, 0}, {180, 68}}, "BACK",
                                            look::kRed, look::Sprite(world, look::Picture::Back), 28);
    SendsCommand(back.object(), "SelectionExit");
    look::Title(world, screen, "Title", {UiAnchor::Top, {0, 0}, {440, 72}}, "GARAGE", 56);

    // Browsing arrows at the sides of the stand, each 24 in from the stand area's edge (the
    // screen's safe edge on the left, the card on the right) at every aspect.
    engine::WeakRef<BusSelection> g(&garage);
    engine::Button& prev = look::MenuButton(world, screen, "Previous", {UiAnchor::Left, {24, 20}, {96, 120}}, "<", look::kBlue, 60);
    // The callback holds a weak reference, so a tap after the garage is destroyed does nothing.
    prev.onClick.AddListener([g] { if (g) g->Previous(); });
    // The arrow's right edge sits 494 from the screen's: 470 for the card plus the gap of 24. A
    // change of card width has to be repeated here.
    engine::Button& next = look::MenuButton(world, screen, "Next", {UiAnchor::Right, {-494, 20}, {96, 120}}, ">", look::kBlue, 60);
    next.onClick.AddListener([g] { if (g) g->Next(); });

    // The vehicle card on the right: name, bars, price, lock and the three buttons.
    // Below the top row, down to the bottom edge: the card keeps clear of a banner.
    engine::UiImage& card = look::Card(world, screen, "Card", {UiAnchor::StretchRight, {0, 0}, {470, 0}});
    // Insets run left, top, right, bottom: 84 on top clears the 72-high title by 12. Stretch spans
    // the full width, so the following lines move the left anchor to the right edge and give the
    // card its width of 470, growing leftwards from the pivot. They must come after Stretch, which
    // would overwrite the anchor.
    engine::RectOf(card.object()).Stretch(0, 84, 0, 0);
    engine::RectOf(card.object()).anchorMin.x = 1;
    engine::RectOf(card.object()).pivot = {1, 0.5f};
    engine::RectOf(card.object()).sizeDelta.x = 470;
    engine::Object& c = card.object();
    engine::Text& name = engine::CreateLabel(world, c, "Name", {UiAnchor::StretchTop, {0, 22}, {-48, 52}}, "", 40,
                                             look::kGold, engine::FontStyle::Bold);
    name.overflow = engine::TextOverflow::Shrink;
    name.wrap = false;
    const char* bars[] = {"SPEED", "ACCELERATION", "HANDLING", "GRIP"};
    const engine::UiColor colors[] = {look::kRed, look::kOrange, look::kGreen, look::kBlue};
    for (int i = 0; i < 4; ++i) {
      // Rows are 56 apart, at 96, 152, 208 and 264; the last label ends at 304, above the price
      // row at 326.
      float y = 96 + 56 * static_cast<float>(i);
      engine::Text& l = engine::CreateLabel(world, c, std::string("Bar") + std::to_string(i) + "Label",
                                            {UiAnchor::TopLeft, {28, y}, {190, 40}}, bars[i], 22, {1, 1, 1, 0.9f},
                                            engine::FontStyle::Bold, engine::TextAlign::Left);
      l.overflow = engine::TextOverflow::Shrink;
      l.wrap = false;
      engine::UiImage& track = engine::CreatePanel(world, c, std::string("Bar") + std::to_string(i),
                                                   {UiAnchor::TopLeft, {222, y + 8}, {220, 26}},
                                                   {look::kInk, {1, 1, 1, 1}, 13, 0, 0, {0, 0}});
      // The size of -6 against the stretched track leaves a rim of 3 visible on each side.
      engine::UiImage& fill = engine::CreateImage(world, track.object(), "Fill", {UiAnchor::Stretch, {0, 0}, {-6, -6}}, colors[i]);
      fill.type = engine::ImageType::Filled;
      fill.fillMethod = engine::FillMethod::Horizontal;
      fill.fillAmount = 0;
      fill.bottomTint = {0.7f, 0.7f, 0.7f, 1};
      fill.raycastTarget = false;
      // Pushed in the order speed, acceleration, handling, grip, the same as in
      // GarageVehicle::bars, so fill i matches value i. Reordering the captions alone would
      // mislabel the bars.
      garage.detailImgs.push_back(&fill);
    }
    // Price row with the lock: the garage shows and hides it as the lock (owned vehicles
    // need no price).
    engine::Object& priceRow = engine::CreateWidget(world, c, "PriceRow", {UiAnchor::StretchTop, {0, 326}, {0, 60}});
    engine::UiImage& lock = engine::CreateImage(world, priceRow, "Lock", {UiAnchor::Left, {34, 0}, {52, 52}},
                                                {1, 1, 1, 0.9f}, look::Sprite(world, look::Picture::Lock));
    lock.raycastTarget = false;
    engine::CreateImage(world, priceRow, "PriceCoin", {UiAnchor::Left, {118, 0}, {52, 52}}, {1, 1, 1, 1}, look::CoinSprite(world))
        .raycastTarget = false;
    engine::Text& price = engine::CreateLabel(world, priceRow, "Price", {UiAnchor::Left, {182, 0}, {260, 60}}, "0", 44,
                                              {1, 1, 1, 1}, engine::FontStyle::Bold, engine::TextAlign::Left);
    price.overflow = engine::TextOverflow::Shrink;
    price.wrap = false;
    look::Shadowed(price, 0.3f);
    engine::Button& buy = look::MenuButton(world, c, "Buy", {UiAnchor::BottomLeft, {24, -24}, {200, 84}}, "BUY", look::kOrange, 38);
    buy.onClick.AddListener([g] { if (g) g->Buy(); });
    engine::Button& video = look::MenuButton(world, c, "WatchVideo", {UiAnchor::BottomRight, {-24, -24}, {200, 84}}, "",
                                             look::kPurple, 26);
    // Child 0 and child 1 make its face: the video picture and the offer text.
    engine::CreateImage(world, video.object(), "Icon", {UiAnchor::Left, {14, 0}, {50, 50}}, {1, 1, 1, 1},
                        look::Sprite(world, look::Picture::Video))
        .raycastTarget = false;
    engine::Text& free = engine::CreateLabel(world, video.object(), "Free", {UiAnchor::Stretch, {0, 0}, {0, 0}},
                                             "FREE", 30, {1, 1, 1, 1}, engine::FontStyle::Bold);
    // The left inset of 70 starts the text 6 past the icon, which ends at 14 + 50 = 64.
    engine::RectOf(free.object()).Stretch(70, 4, 10, 4);
    OffersVideo(video.object(), "VideoCompleted", [g] { if (g) g->VideoCompleted(); });
    // Takes the same strip of the card as Buy and WatchVideo, 25 to 445 across against their 24 to
    // 446, so it must not be shown together with them.
    engine::Button& take = look::MenuButton(world, c, "Select", {UiAnchor::Bottom, {0, -24}, {420, 84}}, "SELECT",
                                            look::kGreen, 40);
    take.onClick.AddListener([g] { if (g) g->Select(); });

    // Effects: a flash behind the stand on every change and a banner when a bike is won.
    engine::UiImage& flash = engine::CreateImage(world, screen, "Flash", {UiAnchor::Center, {-260, 40}, {360, 360}},
                                                 {1, 0.95f, 0.7f, 0.35f}, world.service<engine::UiSystem>()
                                                                              ? world.service<engine::UiSystem>()->sprites().Ring(18)
                                                                              : engine::UiSprite{});
    flash.raycastTarget = false;
    // The flash is decoration laid over the screen, so it is kept out of input and cannot swallow
    // taps meant for widgets beneath it.
    flash.object().AddComponent<engine::FadeGroup>().ignoresInput = true;
    auto& pop = flash.object().AddComponent<PopEffect>();
    pop.startScale = 0.3f;
    pop.fadeOutAfter = 0.1f;
    engine::UiImage& banner = engine::CreatePanel(world, screen, "Celebration", {UiAnchor::Center, {-260, -170}, {420, 84}},
                                                  {look::kGreen, {0.7f, 0.7f, 0.7f, 1}, 30, 0.45f, 12, {0, 6}});
    banner.raycastTarget = false;
    banner.object().AddComponent<engine::FadeGroup>().ignoresInput = true;
    banner.object().AddComponent<PopEffect>();
    look::Shadowed(engine::CreateLabel(world, banner.object(), "Text", {UiAnchor::Stretch, {0, 0}, {0, 0}}, "IT'S YOURS!", 40,
                                       {1, 1, 1, 1}, engine::FontStyle::Bold));
    banner.object().SetActive(false);

    garage.priceText = &price;
    garage.buy = &buy.object();
    // The garage's next is the Select button, not the browsing arrow whose object is named Next.
    garage.next = &take.object();
    garage.watchVideo = &video.object();
    garage.lockIcon = &priceRow;
    garage.celebrations = &banner.object();
    garage.explosionParticle = &flash.object();
    auto& names = screen.AddComponent<VehicleNameLabel>();
    names.garage = &garage;
    names.label = &name;
    // Any filter or sorting added here must be applied to garage.players too, or vehicles would
    // show each other's names.
    for (const GarageVehicle& v : GarageVehicles(world)) names.names.push_back(v.name);
  }, &parent);
  // Build has to run the callback before it returns, since screenPtr is set in there and
  // dereferenced below.
  menu.garageScreen = screenPtr;
  screenPtr->SetActive(false);
}

}  // namespace game
