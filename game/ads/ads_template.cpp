/*
 * Assembles the ad controller's object tree under the root it is given: a canvas, the controller
 * component and the child objects the controller shows and hides. Build sets the default IDs
 * first, lets the game settings replace them, then creates the children and stores references to
 * them in the controller. The spacers, promotion banners and loading panels are all left inactive,
 * so nothing is visible until the controller turns something on. Both promotion banners draw on
 * the same table of apps.
 */
#include "game/ads/ads_template.h"

#include "engine/core/object.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_factory.h"
#include "game/ads/ads_controller.h"
#include "game/ads/banner_cp.h"
#include "game/ads/banner_random.h"
#include "game/content/content_library.h"

namespace game {

namespace {

using engine::UiAnchor;
using engine::UiColor;

// The apps of our own that the promotion banners show.
struct Promoted {
  // Appended to the store page prefix when the banner is tapped, so it has to be the exact package
  // name.
  const char* package;
  const char* title;
  UiColor color;
};
// One entry feeds both banners: the random picture picks from these, and the strip receives them
// in this order.
constexpr Promoted kPromoted[] = {
    {"com.studio.offroadtruckstunts", "Offroad Truck Stunts", {0.85f, 0.45f, 0.12f, 1}},
    {"com.studio.motoracecity", "Moto Race City", {0.18f, 0.55f, 0.85f, 1}},
    {"com.studio.skyjumpcars", "Sky Jump Cars", {0.45f, 0.7f, 0.2f, 1}},
};

PromoPicture Shade(const Promoted& p, float k, const std::string& caption) {
  return {{p.color.r * k, p.color.g * k, p.color.b * k, 1}, caption};
}

// The image starts white with an empty caption; the banner components supply the real content
// later. The reference returned is what they store.
engine::UiImage& PictureSlot(engine::World& w, engine::Object& parent, const std::string& name,
                             const engine::UiPlacement& place, float fontSize) {
  engine::UiImage& img = engine::CreateImage(w, parent, name, place, {1, 1, 1, 1});
  engine::CreateLabel(w, img.object(), "Caption", {UiAnchor::Stretch, {0, 0}, {-8, -4}}, "", fontSize, {1, 1, 1, 1},
                      engine::FontStyle::Bold);
  return img;
}

// Makes a full-screen panel with a dark, 70 percent opaque backing and a centred label, and
// returns it switched off so that SetShown can bring it up when needed.
engine::Object& Panel(engine::World& w, engine::Object& parent, const std::string& name, const std::string& text) {
  engine::Object& panel = engine::CreateStretched(w, parent, name);
  engine::CreateImage(w, panel, "Dim", {UiAnchor::Stretch, {0, 0}, {0, 0}}, {0, 0, 0, 0.7f});
  engine::CreateLabel(w, panel, "Label", {UiAnchor::Center, {0, 0}, {800, 80}}, text, 44, {1, 1, 1, 1},
                      engine::FontStyle::Bold);
  panel.SetActive(false);
  return panel;
}

void Build(engine::Object& root) {
  engine::World& w = root.world();
  auto& canvas = root.AddComponent<engine::Canvas>();
  canvas.referenceResolution = {1280, 720};
  canvas.sortOrder = 900;  // over the game's screens, under the networks' own ads
  root.AddComponent<engine::RectTransform>();
  auto& ads = root.AddComponent<AdsController>();

  // These values remain in use only when the game content has no settings.
  ads.TestAD = false;
  ads.BannerID = "ca-app-pub-0000000000000000/1000000001";
  ads.NativeBannerID = "ca-app-pub-0000000000000000/1000000002";
  ads.InterstitialID = "ca-app-pub-0000000000000000/1000000003";
  ads.RewardedVideoID = "ca-app-pub-0000000000000000/1000000004";
  ads.PulseID = "5012345";
  ads.PulseIntersialID = "Interstitial_Android";
  ads.PulseRewardedID = "Rewarded_Android";
  ads._BannerPostions = BannerPosition::Top;
  ads._NativeBannerPostions = BannerPosition::BottomLeft;
  // The deployment's ad units come from the game's settings file when it has them.
  if (const auto& settings = content::GameContent(w).settings) {
    ads.BannerID = settings->bannerId;
    ads.NativeBannerID = settings->mediumRectangleId;
    ads.InterstitialID = settings->interstitialId;
    ads.RewardedVideoID = settings->rewardedId;
    ads.PulseID = settings->pulseGameId;
    ads.PulseIntersialID = settings->pulseInterstitial;
    ads.PulseRewardedID = settings->pulseRewarded;
    ads.TestAD = settings->testAds;
  }
  ads.ExculdeDevicesList = {"SM-J260G", "SM-J250F", "Redmi Go", "Nokia 1", "moto e5 play"};

  // Spacers: the strip a banner covers (2 canvas units per dp of the banner).
  auto spacer = [&](const std::string& name, const engine::UiPlacement& place) -> engine::Object& {
    engine::UiImage& s = engine::CreateImage(w, root, name, place, {0.05f, 0.06f, 0.08f, 0.85f});
    // A spacer is only a backdrop, so it must not catch taps.
    s.raycastTarget = false;
    s.object().SetActive(false);
    return s.object();
  };
  // At 2 units per dp, the height of 100 matches a standard banner of 50 dp.
  ads._BannerSpaceTop = &spacer("BannerSpaceTop", {UiAnchor::StretchTop, {0, 0}, {0, 100}});
  ads._BannerSpaceLeft = &spacer("BannerSpaceLeft", {UiAnchor::TopLeft, {0, 0}, {660, 110}});
  // A medium rectangle of 300 by 250 dp takes 600 by 500 units; the spacer adds 20 in each
  // direction.
  ads._NativeSpace = &spacer("NativeSpace", {UiAnchor::BottomLeft, {0, 0}, {620, 520}});

  // The CP native ad: one random app, in the medium rectangle's place.
  engine::UiImage& native = PictureSlot(w, root, "CPNativeAd", {UiAnchor::BottomLeft, {10, -10}, {600, 500}}, 40);
  auto& random = native.object().AddComponent<BannerRandom>();
  random.storePage = kStorePageAddress;
  // BannerRandom::OnEnable returns at once on an empty list, so the pictures have to be in place
  // before the controller activates this object.
  for (const Promoted& p : kPromoted) random.Ads.push_back({Shade(p, 1.0f, std::string(p.title) + "\nPlay free"), p.package});
  auto& nativeTap = native.object().AddComponent<engine::Button>();
  // The listener holds a weak reference, so a tap after the component is gone does nothing instead
  // of using a dead pointer.
  nativeTap.onClick.AddListener([r = engine::WeakRef<BannerRandom>(&random)] {
    if (r) r->RateLinks();
  });
  native.object().SetActive(false);
  ads._CPNativeAd = &native.object();

  // The CP banner: the apps in turn, at the bottom, a standard banner's size.
  engine::UiImage& strip = engine::CreateImage(w, root, "CPBannerAd", {UiAnchor::Bottom, {0, 0}, {640, 100}},
                                               {0.12f, 0.12f, 0.15f, 1});
  auto& cp = strip.object().AddComponent<BannerCp>();
  cp.storePage = kStorePageAddress;
  cp.cpmain = &strip.object();
  // The four slots fill the strip's 640 units from the left: 6 + 280 ends at 286, and the pictures
  // start at 294, 410 and 526. That leaves gaps of 8 and a margin of 6 at each end.
  cp.cptitle = &PictureSlot(w, strip.object(), "Title", {UiAnchor::Left, {6, 0}, {280, 88}}, 24);
  cp.Image1 = &PictureSlot(w, strip.object(), "Image1", {UiAnchor::Left, {294, 0}, {108, 88}}, 14);
  cp.Image2 = &PictureSlot(w, strip.object(), "Image2", {UiAnchor::Left, {410, 0}, {108, 88}}, 14);
  cp.Image3 = &PictureSlot(w, strip.object(), "Image3", {UiAnchor::Left, {526, 0}, {108, 88}}, 14);
  // The values follow BannerData's field order: package, title picture, then the three small
  // pictures. The falling factors 0.8, 0.65 and 0.5 give those three distinct shades of the app's
  // colour.
  for (const Promoted& p : kPromoted)
    cp.banner.push_back({p.package, Shade(p, 1.0f, p.title), Shade(p, 0.8f, "Ride"), Shade(p, 0.65f, "Jump"),
                         Shade(p, 0.5f, "Win")});
  auto& cpTap = strip.object().AddComponent<engine::Button>();
  cpTap.onClick.AddListener([c = engine::WeakRef<BannerCp>(&cp)] {
    if (c) c->GameOpenLink();
  });
  strip.object().SetActive(false);
  ads._CPBannerAd = &strip.object();

  // ShowDelayAd raises the first panel and WatchVideo the second; each flow takes its own panel
  // down again.
  ads._LoadingScreen = &Panel(w, root, "LoadingScreen", "Loading...");
  ads._RewardedLoading = &Panel(w, root, "RewardedLoading", "Loading video...");
}

}  // namespace

const engine::Template& AdsControllerTemplate() {
  // The template is a single static object holding just a name and a build function. Build runs
  // anew for each root it is handed, so instances share no child objects.
  static const engine::Template tmpl{"AdsController", [](engine::Object& root) { Build(root); }};
  return tmpl;
}

}  // namespace game
