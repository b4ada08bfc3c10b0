#pragma once
// Building blocks for screens made in code: each creates a named object under a parent
// (through World::Build, so components see their fields set when they are created)
// and returns the main component. Pictures come from the world's UiSystem; without
// one, widgets are plain colours.
#include <string>

#include "engine/core/world.h"
#include "engine/ui/button.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_view.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"

namespace engine {

struct UiPlacement {
  UiAnchor anchor = UiAnchor::Center;
  glm::vec2 position{0, 0};
  glm::vec2 size{100, 100};
};

// A rounded, gradient-shaded face with a soft shadow.
struct PanelLook {
  UiColor color{1, 1, 1, 1};
  UiColor bottomTint{0.82f, 0.82f, 0.82f, 1};  // bottom colour = color * bottomTint
  float radius = 18;                            // corner radius, canvas units
  float shadowAlpha = 0.35f;                    // 0: no shadow
  float shadowSize = 10;                        // shadow blur, canvas units
  glm::vec2 shadowOffset{0, 5};
};

struct ButtonLook {
  PanelLook face;
  UiColor labelColor{1, 1, 1, 1};
  float fontSize = 30;
  FontStyle fontStyle = FontStyle::Bold;
  float pressedScale = 0.94f;
};

// The object's RectTransform, added when it has none.
RectTransform& RectOf(Object& object);

Object& CreateCanvas(World& world, std::string name, glm::vec2 referenceResolution = {1280, 720}, int sortOrder = 0);
Object& CreateWidget(World& world, Object& parent, std::string name, const UiPlacement& place);
// Fills the parent, inset by these amounts.
Object& CreateStretched(World& world, Object& parent, std::string name, float left = 0, float top = 0,
                        float right = 0, float bottom = 0);
UiImage& CreateImage(World& world, Object& parent, std::string name, const UiPlacement& place, UiColor color,
                   const UiSprite& sprite = {});
// A rounded panel (nine-sliced) with gradient and shadow.
UiImage& CreatePanel(World& world, Object& parent, std::string name, const UiPlacement& place, const PanelLook& look);
// Gives an existing image the rounded look.
void ApplyPanelLook(World& world, UiImage& image, const PanelLook& look);
Text& CreateLabel(World& world, Object& parent, std::string name, const UiPlacement& place, std::string text,
                  float fontSize, UiColor color = {1, 1, 1, 1}, FontStyle style = FontStyle::Regular,
                  TextAlign align = TextAlign::Center);
// A button with a rounded face; `label` (may be empty) goes in a child "Label".
Button& CreateButton(World& world, Object& parent, std::string name, const UiPlacement& place, std::string label,
                     const ButtonLook& look = {});
// A horizontal slider: track, "Fill" and a round "Handle".
Slider& CreateSlider(World& world, Object& parent, std::string name, const UiPlacement& place, float minValue,
                     float maxValue, float value, UiColor fillColor = {0.2f, 0.7f, 1.0f, 1});
// A clipped horizontal scroll view with a child "Content" that lines up its children.
ScrollView& CreateScrollView(World& world, Object& parent, std::string name, const UiPlacement& place,
                             float spacing = 16, float padding = 16);

}  // namespace engine
