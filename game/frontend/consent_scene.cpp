/*
 * Builds the first screen: a backdrop, a consent card inside the safe area and a loading panel
 * over the whole canvas, hidden at first. The buttons call PrivacyScript on the scene's root
 * object, which is handed both panels and the policy address. On the loading panel the slider is
 * the shared state: LoadingProgress and TipText both hold it, and each change of its value reaches
 * TipText through a listener. The settings fallback and the tip list are also defined here, and
 * the scene uses both.
 */
#include "engine/core/world.h"
#include "engine/ui/canvas.h"
#include "engine/ui/slider.h"
#include "engine/ui/ui_factory.h"
#include "game/content/content_library.h"
#include "game/frontend/frontend_look.h"
#include "game/frontend/frontend_scenes.h"
#include "game/frontend/privacy_script.h"
#include "game/frontend/safe_area.h"
#include "game/frontend/tip_text.h"
#include "game/frontend/ui_effects.h"
#include "game/frontend/update_coins.h"

namespace game {

using engine::UiAnchor;

// Starts from the values FrontendSettings has by default and replaces only what the game content
// fills in. An empty privacyUrl leaves privacyPage as it was, and without a settings record both
// defaults stand.
FrontendSettings DefaultFrontendSettings(engine::World& world) {
  FrontendSettings s;
  if (const auto& game = content::GameContent(world).settings) {
    if (!game->privacyUrl.empty()) s.privacyPage = game->privacyUrl;
    if (!game->storeUrl.empty()) s.storePage = game->storeUrl;
  }
  return s;
}

// The list is built on the first call and lives until the program ends, so the returned reference
// stays valid for callers.
const std::vector<std::string>& LoadingTips() {
  static const std::vector<std::string> tips = {
      "Hold nitro (X or Shift on a keyboard) for a burst of speed.",
      "Brake (Space) before a sharp turn: a slide loses less time than a fall.",
      "Boost pads launch you into a stunt: every stunt pays coins.",
      "Fell in the water? You restart at the last checkpoint.",
      "Come back every day: the daily reward grows for seven days.",
      "Faster bikes wait in the garage. Watch a video to open some for free.",
  };
  return tips;
}

namespace {

// Created before the other canvas children so that it lies behind them, and kept out of raycasts
// so that it can't take their clicks.
void Backdrop(engine::World& world, engine::Object& canvas) {
  engine::UiImage& sky = engine::CreateImage(world, canvas, "Backdrop", {UiAnchor::Stretch, {0, 0}, {0, 0}},
                                             engine::Rgb(0x2B6CB0));
  sky.bottomTint = {0.25f, 0.3f, 0.5f, 1};
  sky.raycastTarget = false;
}

// The loading panel: title, tip, bar and percentage, over everything else.
engine::Object& BuildLoadingPanel(engine::World& world, engine::Object& parent) {
  // Filled in by the build callback, which has to run before Build returns, because the panel is
  // dereferenced right after it.
  engine::Object* panel = nullptr;
  world.Build("Loading", [&](engine::Object& o) {
    panel = &o;
    o.AddComponent<engine::RectTransform>().Stretch();
    engine::UiImage& bg = o.AddComponent<engine::UiImage>();
    bg.color = engine::Rgb(0x14203A);
    bg.bottomTint = {0.6f, 0.6f, 0.8f, 1};
    look::Title(world, o, "Title", {UiAnchor::Center, {0, -150}, {900, 110}}, "STUNT BIKE", 92);
    engine::Text& tip = engine::CreateLabel(world, o, "Tip", {UiAnchor::Center, {0, 10}, {900, 90}}, "", 28,
                                            {1, 1, 1, 0.92f}, engine::FontStyle::Regular);
    // Tips differ in length, so a long one shrinks to fit its 900 by 90 box.
    tip.overflow = engine::TextOverflow::Shrink;
    engine::Slider& bar = engine::CreateSlider(world, o, "Bar", {UiAnchor::Center, {0, 120}, {640, 30}}, 0, 1, 0, look::kGreen);
    // The slider serves as a progress bar here: the player can't drag it, and its handle, if it
    // has one, is hidden.
    bar.interactable = false;
    if (bar.handleRect) bar.handleRect->object().SetActive(false);
    engine::Text& pct = engine::CreateLabel(world, o, "Percent", {UiAnchor::Center, {0, 170}, {300, 50}}, "0%", 30,
                                            {1, 1, 1, 1}, engine::FontStyle::Bold);
    look::Shadowed(pct, 0.3f);
    // A returning player sees their coins while the menu loads.
    engine::Text& coins = look::CoinCounter(world, o, "Coins", {UiAnchor::TopRight, {-40, 30}, {220, 60}}, "0");
    coins.object().AddComponent<UpdateCoins>();
    auto& tips = o.AddComponent<TipText>();
    tips.msgs = LoadingTips();
    tips.tipText = &tip;
    // TipText gets the same slider that LoadingProgress gets below, so the bar and the percentage
    // work from one value.
    tips.loadingText = &pct;
    tips.loadingSlider = &bar;
    // The listener holds a weak reference, so a value change that comes after the TipText is gone
    // does nothing.
    engine::WeakRef<TipText> t(&tips);
    bar.onValueChanged.AddListener([t](float) { if (t) t->SliderVal(); });
    auto& progress = o.AddComponent<LoadingProgress>();
    progress.slider = &bar;
  }, &parent);
  return *panel;
}

}  // namespace

void BuildConsentScene(engine::World& world) {
  world.Build("ConsentInterface", [&](engine::Object& root) {
    engine::Object& canvas = engine::CreateCanvas(world, "Canvas");
    Backdrop(world, canvas);
    // Two nested objects: SafeArea sits on the outer one, and the content goes into the inner one.
    // The backdrop and the loading panel hang on the canvas itself and so cover the full screen.
    engine::Object& safeRoot = engine::CreateStretched(world, canvas, "Safe");
    safeRoot.AddComponent<SafeArea>();
    engine::Object& safe = engine::CreateStretched(world, safeRoot, "Area");

    // The consent panel: what is stored and sent, the policy link and the accept button.
    engine::Object& consent = engine::CreateStretched(world, safe, "Privacy");
    look::Title(world, consent, "Title", {UiAnchor::Top, {0, 12}, {900, 90}}, "STUNT BIKE", 80);
    engine::UiImage& card = look::Card(world, consent, "Card", {UiAnchor::Center, {0, 40}, {820, 440}});
    look::Shadowed(engine::CreateLabel(world, card.object(), "Heading", {UiAnchor::StretchTop, {0, 26}, {-60, 50}},
                                       "Your privacy", 38, look::kGold, engine::FontStyle::Bold));
    engine::Text& body = engine::CreateLabel(
        world, card.object(), "Body", {UiAnchor::Stretch, {0, 0}, {0, 0}},
        "We keep your progress on this device and send anonymous play events and ad requests to improve the game "
        "and keep it free. Tap ACCEPT to agree to our privacy policy.",
        27, {1, 1, 1, 0.92f});
    body.overflow = engine::TextOverflow::Shrink;
    // The margins keep the text between heading and buttons: the heading ends 26 + 50 = 76 below
    // the card's top, under the margin of 92, and the buttons reach 34 + 80 = 114 above its
    // bottom, under the margin of 140. On a card 440 high that leaves 208 for the text.
    engine::RectOf(body.object()).Stretch(44, 92, 44, 140);
    engine::Button& link = look::MenuButton(world, card.object(), "Policy", {UiAnchor::Bottom, {-190, -34}, {320, 80}},
                                            "PRIVACY POLICY", look::kBlue, 26);
    engine::Button& accept = look::MenuButton(world, card.object(), "Accept", {UiAnchor::Bottom, {190, -34}, {320, 80}},
                                              "ACCEPT", look::kGreen, 36);

    // Added to the canvas after the safe area, so that it covers the consent card when it is
    // shown.
    engine::Object& loading = BuildLoadingPanel(world, canvas);

    auto& privacy = root.AddComponent<PrivacyScript>();
    privacy.policyLink = DefaultFrontendSettings(world).privacyPage;
    privacy.privacyPanel = &consent;
    privacy.loadingPanel = &loading;
    // Both click listeners share this weak reference and do nothing once the script is gone.
    engine::WeakRef<PrivacyScript> p(&privacy);
    accept.onClick.AddListener([p] { if (p) p->Accepted(); });
    link.onClick.AddListener([p] { if (p) p->GoToURL(); });
    // Hidden last, once it is built and handed to the script, so the scene opens on the consent
    // card.
    loading.SetActive(false);
  });
}

}  // namespace game
