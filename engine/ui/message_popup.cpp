/*
 * Builds a modal message popup and runs its pop-in and timed hiding. BuildMessagePopup assembles
 * the objects and leaves the root inactive; Show activates it, OnEnable resets the timer, and
 * OnFrame advances the scale until Hide or the OK button deactivates the root.
 */
#include "engine/ui/message_popup.h"

#include <algorithm>
#include <cmath>

#include "engine/core/object.h"
#include "engine/ui/fade_group.h"
#include "engine/ui/ui_factory.h"

namespace engine {

void MessagePopup::Show(const std::string& msg) {
  // Without this, a popup already on screen would see no change of state, and its timer would run
  // on from the old message.
  object().SetActive(false);
  if (Text* t = message.get()) {
    t->text.clear();
    t->text = msg;
  }
  object().SetActive(true);
}

void MessagePopup::Hide() { object().SetActive(false); }

bool MessagePopup::visible() const { return object().activeInHierarchy(); }

void MessagePopup::OnEnable() {
  shownFor_ = 0;
  // 0.85 is also what OnFrame computes at time 0, so the first frame does not jump.
  if (Object* panel = object().child(0)) panel->node().SetLocalScale({0.85f, 0.85f, 1});
}

void MessagePopup::OnFrame() {
  shownFor_ += static_cast<float>(world().clock().realDeltaTime);
  if (Object* panel = object().child(0)) {
    float t = popSeconds > 0 ? std::clamp(shownFor_ / popSeconds, 0.0f, 1.0f) : 1.0f;
    // Ease out with a slight overshoot.
    float u = t - 1;
    // At t = 0 this gives 0, at 0.5 about 1.09 and at 1 exactly 1, so k runs from 0.85 through
    // about 1.013 to 1.
    float s = 1 + u * u * (2.7f * u + 1.7f);
    float k = 0.85f + 0.15f * s;
    panel->node().SetLocalScale({k, k, 1});
  }
  if (autoHideSeconds > 0 && shownFor_ >= autoHideSeconds) Hide();
}

MessagePopup& BuildMessagePopup(World& world, Object& parent, std::string name, const MessagePopupStyle& style) {
  MessagePopup* popup = nullptr;
  world.Build(std::move(name), [&](Object& root) {
    root.AddComponent<RectTransform>().Stretch();
    auto& group = root.AddComponent<FadeGroup>();
    group.blocksInput = true;
    auto& backdrop = root.AddComponent<UiImage>();
    backdrop.color = {0.02f, 0.03f, 0.06f, style.backdropAlpha};
    popup = &root.AddComponent<MessagePopup>();

    PanelLook panelLook{Rgb(0x263449), {0.75f, 0.78f, 0.85f, 1}, 28, 0.5f, 22, {0, 10}};
    // Must stay the root's first child, because OnEnable and OnFrame fetch it by index.
    UiImage& panel = CreatePanel(world, root, "Panel", {UiAnchor::Center, {0, 0}, style.panelSize}, panelLook);
    Object& p = panel.object();
    float okHeight = 78;
    float top = style.title.empty() ? 28.0f : 84.0f;
    Text& msg = CreateLabel(world, p, "Message", {UiAnchor::Stretch, {0, 0}, {0, 0}}, "", style.fontSize,
                            {1, 1, 1, 1}, FontStyle::Bold);
    // The button's top edge is 30 + 78 = 108 above the panel's bottom, so 122 leaves a gap of 14.
    RectOf(msg.object()).Stretch(32, top, 32, okHeight + 44);
    msg.overflow = TextOverflow::Shrink;
    msg.shadowColor = {0, 0, 0, 0.4f};
    popup->message = &msg;
    if (!style.title.empty()) {
      Text& title = CreateLabel(world, p, "Title", {UiAnchor::StretchTop, {0, 22}, {-48, 48}}, style.title, 40,
                                Rgb(0xFFD34D), FontStyle::Bold);
      title.shadowColor = {0, 0, 0, 0.45f};
      popup->title = &title;
    }
    ButtonLook okLook;
    okLook.face = {Rgb(0x3DDC84), {0.7f, 0.8f, 0.72f, 1}, 22, 0.35f, 8, {0, 4}};
    okLook.fontSize = 34;
    Button& ok = CreateButton(world, p, "OK", {UiAnchor::Bottom, {0, -30}, {220, okHeight}}, style.okLabel, okLook);
    // Weak, so a click that comes after the root is gone does nothing.
    WeakRef<Object> self(&root);
    ok.onClick.AddListener([self] {
      if (self) self->SetActive(false);
    });
    popup->ok = &ok;
    root.SetActive(false);
  }, &parent);
  return *popup;
}

}  // namespace engine
