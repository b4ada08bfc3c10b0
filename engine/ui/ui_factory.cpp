/*
 * Builds ready-made widgets as objects with a RectTransform and their components already filled
 * in. Each builder does its set-up in the callback given to World::Build and hands the main
 * component out through a captured pointer. Compound widgets call Build or CreatePanel again
 * inside that callback, with the new object as parent, so their parts exist before the outer Build
 * ends. Panels, button faces and slider parts all get their rounded look from ApplyPanelLook.
 */
#include "engine/ui/ui_factory.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/canvas.h"
#include "engine/ui/rect_mask.h"
#include "engine/ui/row_layout.h"
#include "engine/ui/ui_system.h"

namespace engine {

namespace {

RectTransform& Placed(Object& o, const UiPlacement& p) {
  return o.AddComponent<RectTransform>().Place(p.anchor, p.position, p.size);
}

}  // namespace

RectTransform& RectOf(Object& o) {
  if (auto* rt = o.GetComponent<RectTransform>()) return *rt;
  return o.AddComponent<RectTransform>();
}

Object& CreateCanvas(World& world, std::string name, glm::vec2 reference, int sortOrder) {
  return world.Build(std::move(name), [&](Object& o) {
    auto& c = o.AddComponent<Canvas>();
    c.referenceResolution = reference;
    c.sortOrder = sortOrder;
    o.AddComponent<RectTransform>();
  });
}

Object& CreateWidget(World& world, Object& parent, std::string name, const UiPlacement& place) {
  return world.Build(std::move(name), [&](Object& o) { Placed(o, place); }, &parent);
}

Object& CreateStretched(World& world, Object& parent, std::string name, float l, float t, float r, float b) {
  return world.Build(std::move(name), [&](Object& o) { o.AddComponent<RectTransform>().Stretch(l, t, r, b); },
                     &parent);
}

UiImage& CreateImage(World& world, Object& parent, std::string name, const UiPlacement& place, UiColor color,
                   const UiSprite& sprite) {
  // Filled in by the callback, which must have run by the time Build returns, since the pointer is
  // dereferenced right after. The callback captures locals by reference, so it must not be kept
  // for later.
  UiImage* img = nullptr;
  world.Build(std::move(name), [&](Object& o) {
    Placed(o, place);
    img = &o.AddComponent<UiImage>();
    img->color = color;
    img->sprite = sprite;
  }, &parent);
  return *img;
}

// Writes just the parts the look asks for: a radius of 0 leaves the image's sprite as it was, and
// a shadow alpha or size of 0 leaves its shadow fields as they were. The colours are set before
// the service lookup, so they apply with or without a UiSystem.
void ApplyPanelLook(World& world, UiImage& image, const PanelLook& look) {
  image.color = look.color;
  image.bottomTint = look.bottomTint;
  UiSystem* ui = world.service<UiSystem>();
  if (!ui) return;
  // Corners are painted at a few texture radii and scaled to the look's radius, so a
  // handful of sprites serve every panel (large radii get large textures: crisp edges).
  int texRadius = std::clamp(static_cast<int>(std::ceil(look.radius / 16.0f)) * 16, 32, 128);
  if (look.radius > 0) {
    image.SetSprite(ui->sprites().RoundedRect(texRadius), ImageType::Sliced);
    // Radius 18 gives a texture radius of 32 and a scale of 18 / 33, about 0.55. Radius 200 is
    // capped at 128 and its corners are magnified by 200 / 129, about 1.55.
    image.sliceScale = look.radius / static_cast<float>(texRadius + 1);
  }
  if (look.shadowAlpha > 0 && look.shadowSize > 0) {
    // The shadow's corner must follow the face's: its texture radius is the face radius
    // in shadow texture pixels (blur of 16 texture pixels shown as shadowSize units).
    constexpr int kBlur = 16;
    float scale = look.shadowSize / static_cast<float>(kBlur);
    // With radius 18 and shadowSize 10, scale is 0.625 and 18 / 0.625 = 28.8 texture pixels, which
    // rounds to 28. Steps of 4 let panels of similar radius ask for the same shadow sprite.
    int shadowRadius = std::clamp(static_cast<int>(std::lround(look.radius / scale / 4.0f)) * 4, 0, 256);
    image.shadowSprite = ui->sprites().Shadow(shadowRadius, kBlur);
    image.shadowColor = {0, 0, 0, look.shadowAlpha};
    image.shadowOffset = look.shadowOffset;
    // The shadow reaches out by the blur width: kBlur texture pixels at this scale are exactly
    // shadowSize units. Spread and slice scale have to change together.
    image.shadowSpread = look.shadowSize;
    image.shadowSliceScale = scale;
  }
}

UiImage& CreatePanel(World& world, Object& parent, std::string name, const UiPlacement& place, const PanelLook& look) {
  UiImage* img = nullptr;
  world.Build(std::move(name), [&](Object& o) {
    Placed(o, place);
    img = &o.AddComponent<UiImage>();
    ApplyPanelLook(world, *img, look);
  }, &parent);
  return *img;
}

Text& CreateLabel(World& world, Object& parent, std::string name, const UiPlacement& place, std::string text,
                  float fontSize, UiColor color, FontStyle style, TextAlign align) {
  Text* t = nullptr;
  world.Build(std::move(name), [&](Object& o) {
    Placed(o, place);
    t = &o.AddComponent<Text>();
    t->text = std::move(text);
    t->fontSize = fontSize;
    t->color = color;
    t->style = style;
    t->alignment = align;
  }, &parent);
  return *t;
}

Button& CreateButton(World& world, Object& parent, std::string name, const UiPlacement& place, std::string label,
                     const ButtonLook& look) {
  Button* b = nullptr;
  world.Build(std::move(name), [&](Object& o) {
    Placed(o, place);
    auto& img = o.AddComponent<UiImage>();
    ApplyPanelLook(world, img, look.face);
    b = &o.AddComponent<Button>();
    b->pressedScale = look.pressedScale;
    // An empty label creates no child at all, so code that looks for "Label" must allow for its
    // absence.
    if (!label.empty()) {
      world.Build("Label", [&](Object& l) {
        l.AddComponent<RectTransform>().Stretch(8, 4, 8, 4);
        auto& t = l.AddComponent<Text>();
        t.text = std::move(label);
        t.fontSize = look.fontSize;
        t.color = look.labelColor;
        t.style = look.fontStyle;
        // A label too long for the face gets smaller before any of it is cut.
        t.overflow = TextOverflow::Shrink;
        t.shadowColor = {0, 0, 0, 0.35f};
        t.shadowOffset = {0, 2};
      }, &o);
    }
  }, &parent);
  return *b;
}

Slider& CreateSlider(World& world, Object& parent, std::string name, const UiPlacement& place, float minValue,
                     float maxValue, float value, UiColor fillColor) {
  Slider* s = nullptr;
  world.Build(std::move(name), [&](Object& o) {
    Placed(o, place);
    // The thickness of all parts comes from the placement's height, worked out once here. A height
    // of 40 gives a track of round(12.8) = 13, an end padding of 20 and a handle of 36; the track
    // is never thinner than 6.
    float h = place.size.y;
    float track = std::max(6.0f, std::round(h * 0.32f));
    s = &o.AddComponent<Slider>();
    s->minValue = minValue;
    s->maxValue = maxValue;
    s->endPadding = h * 0.5f;
    // A clear image over the whole slider takes the touches.
    auto& hit = o.AddComponent<UiImage>();
    hit.color = {1, 1, 1, 0};
    // A radius of half the thickness makes the ends round, and the zero shadow alpha and size skip
    // the shadow.
    PanelLook trackLook{{0.1f, 0.12f, 0.18f, 0.85f}, {1, 1, 1, 1}, track * 0.5f, 0, 0, {0, 0}};
    UiImage& back = CreatePanel(world, o, "Track", {UiAnchor::StretchMiddle, {0, 0}, {-h * 0.5f, track}}, trackLook);
    // Track, Fill and Handle are children lying over the slider's own image. With raycastTarget
    // off they let the touch through to the slider object.
    back.raycastTarget = false;
    PanelLook fillLook{fillColor, {0.8f, 0.8f, 0.8f, 1}, track * 0.5f, 0, 0, {0, 0}};
    UiImage& fill = CreatePanel(world, o, "Fill", {UiAnchor::StretchMiddle, {0, 0}, {0, track}}, fillLook);
    fill.raycastTarget = false;
    RectTransform& fillRt = RectOf(fill.object());
    // With the pivot on the left edge, a change of width moves only the right end of the fill.
    fillRt.pivot = {0, 0.5f};
    fillRt.sizeDelta.x = -h * 0.25f;  // from under the handle at 0 to the handle centre
    fillRt.anchoredPosition.x = h * 0.25f;
    s->fillRect = &fillRt;
    // The radius is half the handle's side (0.45 h against 0.9 h), which makes the square panel a
    // circle.
    PanelLook handleLook{{1, 1, 1, 1}, {0.85f, 0.87f, 0.9f, 1}, h * 0.45f, 0.35f, 4, {0, 2}};
    UiImage& handle = CreatePanel(world, o, "Handle", {UiAnchor::Left, {0, 0}, {h * 0.9f, h * 0.9f}}, handleLook);
    handle.raycastTarget = false;
    s->handleRect = &RectOf(handle.object());
    // Left until the range, the end padding and both rects are set, so the setter works on a
    // complete slider.
    s->SetValueWithoutNotify(value);
  }, &parent);
  return *s;
}

ScrollView& CreateScrollView(World& world, Object& parent, std::string name, const UiPlacement& place, float spacing,
                             float padding) {
  ScrollView* sv = nullptr;
  world.Build(std::move(name), [&](Object& o) {
    Placed(o, place);
    o.AddComponent<RectMask>();
    auto& hit = o.AddComponent<UiImage>();  // the empty parts of the viewport take drags too
    hit.color = {1, 1, 1, 0};
    sv = &o.AddComponent<ScrollView>();
    world.Build("Content", [&](Object& c) {
      auto& rt = c.AddComponent<RectTransform>();
      // Content is tied to the viewport's left edge over its full height, with the pivot on that
      // same edge, so added width extends to the right. It starts with no width of its own.
      rt.anchorMin = {0, 0};
      rt.anchorMax = {0, 1};
      rt.pivot = {0, 0.5f};
      rt.sizeDelta = {0, 0};
      auto& row = c.AddComponent<RowLayout>();
      row.spacing = spacing;
      row.paddingStart = padding;
      row.paddingEnd = padding;
      row.fitContent = true;
      sv->content = &rt;
    }, &o);
  }, &parent);
  return *sv;
}

}  // namespace engine
