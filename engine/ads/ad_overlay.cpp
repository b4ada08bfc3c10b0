/*
 * Builds ad placeholders out of ordinary interface widgets and runs the countdown of the one
 * full-screen ad. Banners are found by id and held through weak references, so calls for an
 * unknown id or a vanished object do nothing. A full-screen ad starts in OpenFullScreen, is
 * counted down by Update on each late frame, and ends in CloseFullScreen, which tells the ad's
 * onClose whether the countdown had finished. Both kinds hang from one canvas that Root makes when
 * needed.
 */
#include "engine/ads/ad_overlay.h"

#include <cmath>

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_factory.h"

namespace engine {

namespace {

// The integers are those of admob::AdPosition; 6 and any number outside the list give Center.
UiAnchor ToAnchor(int position) {
  switch (position) {
    case 0: return UiAnchor::Top;
    case 1: return UiAnchor::Bottom;
    case 2: return UiAnchor::TopLeft;
    case 3: return UiAnchor::TopRight;
    case 4: return UiAnchor::BottomLeft;
    case 5: return UiAnchor::BottomRight;
    default: return UiAnchor::Center;
  }
}

// Rounds up, so 4.2 seconds left reads 5 and the last second reads 1 until it is over. The tiny
// subtraction keeps a rounding error just above 3 from showing as 4.
std::string CountdownText(double left) {
  return std::to_string(static_cast<int>(std::ceil(left - 1e-9)));
}

}  // namespace

AdOverlay::AdOverlay(World& world) : world_(world) {
  // The hook's own argument is ignored in favour of real time, so the countdown goes on while the
  // game's time scale is 0.
  hook_ = world.AddHook(Phase::LateFrame, HookOrder::AdOverlay, [this](double) { Update(world_.clock().realDeltaTime); });
}

Object& AdOverlay::Root() {
  // A canvas on its way out can still be reached through the weak reference; new widgets must not
  // be hung on it.
  if (Object* r = root_.get(); r && !r->destroying()) return *r;
  Object& root = CreateCanvas(world_, "AdOverlay", {1280, 720}, kSortOrder);
  root.KeepAcrossLoads();
  root_ = &root;
  return root;
}

void AdOverlay::PlaceBanner(Object& banner, int widthDp, int heightDp, int anchor) {
  // At 2 units per dp a 320 x 50 banner becomes 640 x 100 canvas units.
  glm::vec2 size{static_cast<float>(widthDp) * unitsPerDp, static_cast<float>(heightDp) * unitsPerDp};
  RectOf(banner).Place(ToAnchor(anchor), {0, 0}, size);
}

int AdOverlay::AddBanner(const std::string& title, int widthDp, int heightDp, int anchor,
                         std::function<void()> onTap) {
  int id = nextId_++;
  Object& root = Root();
  ButtonLook look;
  look.face.color = {0.93f, 0.93f, 0.9f, 1};
  look.face.radius = 4;
  look.face.shadowAlpha = 0.25f;
  look.labelColor = {0.1f, 0.1f, 0.12f, 1};
  // Text takes 30% of the banner's height up to 26 units: 50 dp would give 30 and is capped, 40 dp
  // gives 24.
  look.fontSize = std::min(26.0f, static_cast<float>(heightDp) * unitsPerDp * 0.3f);
  look.pressedScale = 1.0f;
  // A tall placeholder has room for the size on a line of its own.
  std::string label = title + (heightDp >= 100 ? "\n" : "  ") + std::to_string(widthDp) + " x " + std::to_string(heightDp);
  Button& b = CreateButton(world_, root, "Banner" + std::to_string(id), {UiAnchor::Center, {0, 0}, {10, 10}}, label,
                           look);
  PlaceBanner(b.object(), widthDp, heightDp, anchor);
  CreateLabel(world_, b.object(), "Tag", {UiAnchor::TopLeft, {6, 4}, {60, 22}}, "Ad", 16, {0.1f, 0.45f, 0.1f, 1},
              FontStyle::Bold, TextAlign::Left);
  // The banner is looked up again by id at the tap, so no reference into the map has to stay
  // valid.
  b.onClick.AddListener([this, id] {
    auto it = banners_.find(id);
    if (it != banners_.end() && it->second.onTap) it->second.onTap();
  });
  b.object().SetActive(false);
  banners_[id] = {&b.object(), widthDp, heightDp, std::move(onTap)};
  return id;
}

void AdOverlay::SetBannerVisible(int id, bool visible) {
  auto it = banners_.find(id);
  if (it == banners_.end()) return;
  if (Object* o = it->second.object.get()) o->SetActive(visible);
}

void AdOverlay::SetBannerAnchor(int id, int anchor) {
  auto it = banners_.find(id);
  if (it == banners_.end()) return;
  if (Object* o = it->second.object.get()) PlaceBanner(*o, it->second.widthDp, it->second.heightDp, anchor);
}

void AdOverlay::RemoveBanner(int id) {
  auto it = banners_.find(id);
  if (it == banners_.end()) return;
  if (Object* o = it->second.object.get()) o->Destroy();
  banners_.erase(it);
}

bool AdOverlay::BannerVisible(int id) const {
  auto it = banners_.find(id);
  if (it == banners_.end()) return false;
  Object* o = it->second.object.get();
  return o && !o->destroying() && o->activeSelf();
}

void AdOverlay::OpenFullScreen(FullScreen ad) {
  // Only one ad can be open; the earlier one gets its onClose before the new screen is built.
  if (open_) CloseFullScreen();
  Object& root = Root();
  if (Object* old = fullScreen_.get()) old->Destroy();
  Object& screen = CreateStretched(world_, root, "FullScreen");
  // Over every banner of the overlay too.
  CreateImage(world_, screen, "Dim", {UiAnchor::Stretch, {0, 0}, {0, 0}}, {0.04f, 0.05f, 0.08f, 0.97f});
  PanelLook card;
  card.color = {0.18f, 0.32f, 0.55f, 1};
  UiImage& face = CreatePanel(world_, screen, "Card", {UiAnchor::Center, {0, 0}, {900, 460}}, card);
  CreateLabel(world_, face.object(), "Title", {UiAnchor::Top, {0, 40}, {860, 60}}, ad.title, 40, {1, 1, 1, 1},
              FontStyle::Bold);
  CreateLabel(world_, face.object(), "Unit", {UiAnchor::Top, {0, 110}, {860, 40}}, ad.unit, 22,
              {0.8f, 0.86f, 1, 1});
  countdown_ = &CreateLabel(world_, face.object(), "Countdown", {UiAnchor::Center, {0, 50}, {600, 120}},
                            CountdownText(ad.seconds), 96, {1, 0.85f, 0.3f, 1}, FontStyle::Bold);
  CreateLabel(world_, face.object(), "Hint", {UiAnchor::Bottom, {0, -40}, {860, 40}}, ad.hint, 24,
              {0.85f, 0.9f, 1, 1});
  ButtonLook closeLook;
  closeLook.face.color = {0.85f, 0.22f, 0.2f, 1};
  closeLook.fontSize = 26;
  Button& close = CreateButton(world_, screen, "Close", {UiAnchor::TopRight, {-30, 30}, {150, 64}}, "Close", closeLook);
  close.onClick.AddListener([this] { CloseFullScreen(); });
  fullScreen_ = &screen;
  // Moved only now, because the labels above still read the ad's texts.
  ad_ = std::move(ad);
  left_ = ad_.seconds;
  countdownDone_ = false;
  open_ = true;
}

void AdOverlay::CloseFullScreen() {
  if (!open_) return;
  open_ = false;
  if (Object* o = fullScreen_.get()) o->Destroy();
  fullScreen_ = nullptr;
  countdown_ = nullptr;
  // Taken out before ad_ is cleared, and called last with open_ already false, so the handler can
  // open another ad without this function wiping it.
  auto onClose = std::move(ad_.onClose);
  ad_ = {};
  if (onClose) onClose(countdownDone_);
}

void AdOverlay::Update(double realDt) {
  if (!open_ || countdownDone_) return;
  // Clamped at 0, so a long frame (0.5 s with 0.3 s left) simply ends the countdown.
  left_ = std::max(0.0, left_ - realDt);
  if (Text* t = countdown_.get()) t->text = left_ > 0 ? CountdownText(left_) : ad_.doneText;
  if (left_ > 1e-9) return;
  // Set before the callback, so it fires once per ad and any close from here on reports a finished
  // ad.
  countdownDone_ = true;
  if (ad_.onCountdownEnd) ad_.onCountdownEnd();
}

}  // namespace engine
