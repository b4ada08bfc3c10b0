#pragma once
// A screen of about 200 widgets for the interface benchmarks: a grid of labelled
// buttons, icons, labels with shadows, sliders and a scrolling row of tiles.
#include <string>

#include "engine/ui/ui_factory.h"
#include "engine/ui/ui_system.h"

namespace uibench {

inline void BuildBenchScreen(engine::World& world) {
  using namespace engine;
  Object& canvas = CreateCanvas(world, "Canvas");
  CreatePanel(world, canvas, "Backdrop", {UiAnchor::Stretch, {0, 0}, {-40, -40}}, {});
  for (int i = 0; i < 36; ++i) {  // 72 widgets: face and label
    float x = 30 + static_cast<float>(i % 9) * 136, y = 30 + static_cast<float>(i / 9) * 90;
    CreateButton(world, canvas, "B" + std::to_string(i), {UiAnchor::TopLeft, {x, y}, {124, 76}},
                 "Level " + std::to_string(i + 1));
  }
  for (int i = 0; i < 30; ++i) {  // 60 widgets: icon and caption
    float x = 30 + static_cast<float>(i % 10) * 122, y = 400 + static_cast<float>(i / 10) * 40;
    UiImage& img = CreateImage(world, canvas, "I" + std::to_string(i), {UiAnchor::TopLeft, {x, y}, {32, 32}},
                               {1, 0.8f, 0.2f, 1});
    img.type = ImageType::Filled;
    img.fillMethod = FillMethod::Radial360;
    img.fillAmount = 0.1f + 0.03f * static_cast<float>(i);
    Text& t = CreateLabel(world, canvas, "T" + std::to_string(i), {UiAnchor::TopLeft, {x + 36, y}, {80, 32}},
                          std::to_string(1000 * i), 20, {1, 1, 1, 1}, FontStyle::Bold, TextAlign::Left);
    t.shadowColor = {0, 0, 0, 0.4f};
  }
  for (int i = 0; i < 4; ++i)  // 16 widgets
    CreateSlider(world, canvas, "S" + std::to_string(i),
                 {UiAnchor::TopLeft, {30 + static_cast<float>(i) * 300, 530}, {260, 36}}, 0, 1, 0.25f * static_cast<float>(i));
  ScrollView& sv = CreateScrollView(world, canvas, "Scroll", {UiAnchor::StretchBottom, {0, -20}, {-60, 130}});
  if (RectTransform* content = sv.content.get())
    for (int i = 0; i < 24; ++i)  // 48 widgets, half of them out of view
      CreateButton(world, content->object(), "Tile" + std::to_string(i), {UiAnchor::TopLeft, {0, 0}, {110, 110}},
                   std::to_string(i + 1));
}

}  // namespace uibench
