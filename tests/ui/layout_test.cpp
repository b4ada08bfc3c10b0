/*
 * Builds small widget trees and compares the screen rectangles that layout gives them with values
 * worked out by hand. Positions and sizes go in as canvas units and come out in window pixels,
 * with y growing downward, and the canvas scale links the two. Tests that read screenRect call
 * UpdateLayout first, since that is where changes to the tree take effect. The hidden widget test
 * instead asks ui.ScreenRect, without a layout call of its own.
 */
#include "engine/ui/row_layout.h"
#include "ui_fixture.h"

using namespace engine;
using uitest::Comp;
using uitest::Ref;
using uitest::UiFixture;

namespace {

struct ScreenCase {
  glm::vec2 screen;
  glm::vec2 canvasSize;  // expected, canvas units
};

class CanvasScaler : public UiFixture, public ::testing::WithParamInterface<ScreenCase> {};

// A layout made for 1280x720 keeps its corner widgets in the corners and inside the
// window at every size; wider phones get more canvas width, taller windows more height.
TEST_P(CanvasScaler, CornersStayInTheirCornersInsideTheWindow) {
  const ScreenCase& c = GetParam();
  ui.SetScreenSize(c.screen);
  // Offsets point inward from the anchor, so right-hand corners use a negative x and bottom ones a
  // negative y. expectMin holds only 0 or 1 per axis and selects which window edge to measure
  // from.
  struct Corner {
    UiAnchor anchor;
    glm::vec2 pos;
    glm::vec2 expectMin;  // fraction of the window the widget's corner sits at
  };
  const Corner corners[] = {
      {UiAnchor::TopLeft, {20, 20}, {0, 0}},
      {UiAnchor::TopRight, {-20, 20}, {1, 0}},
      {UiAnchor::BottomLeft, {20, -20}, {0, 1}},
      {UiAnchor::BottomRight, {-20, -20}, {1, 1}},
  };
  std::vector<Object*> made;
  for (auto& k : corners) made.push_back(&CreateWidget(world, *canvas, "W", {k.anchor, k.pos, {200, 120}}));
  ui.UpdateLayout();
  Canvas* cv = &Comp<Canvas>(*canvas);
  EXPECT_NEAR(cv->size().x, c.canvasSize.x, 0.01f);
  EXPECT_NEAR(cv->size().y, c.canvasSize.y, 0.01f);
  float s = cv->scale();
  UiRect screen{0, 0, c.screen.x, c.screen.y};
  for (std::size_t i = 0; i < made.size(); ++i) {
    UiRect r = Comp<RectTransform>(*made[i]).screenRect();
    EXPECT_TRUE(screen.ContainsRect(r, 0.01f));
    EXPECT_NEAR(r.w, 200 * s, 0.01f);
    // 20 units in from the two edges of its corner.
    float ex = corners[i].expectMin.x == 0 ? r.x : c.screen.x - r.right();
    // At 2400x1080 the scale is 1.5, so each gap is 30 pixels and each widget is 300 wide.
    float ey = corners[i].expectMin.y == 0 ? r.y : c.screen.y - r.bottom();
    EXPECT_NEAR(ex, 20 * s, 0.01f);
    EXPECT_NEAR(ey, 20 * s, 0.01f);
    // Starting below i checks each pair once and never a widget against itself.
    for (std::size_t j = 0; j < i; ++j)
      EXPECT_FALSE(r.Overlaps(Comp<RectTransform>(*made[j]).screenRect()));
  }
}

// The expected sizes follow from a scale equal to the smaller of width / 1280 and height / 720.
// For 1024x768 that is 0.8, giving 1280 by 960 units.
INSTANTIATE_TEST_SUITE_P(Sizes, CanvasScaler, ::testing::Values(
    ScreenCase{{1280, 720}, {1280, 720}},     // 16:9 reference
    ScreenCase{{1600, 720}, {1600, 720}},     // 20:9
    ScreenCase{{2400, 1080}, {1600, 720}},    // 20:9 phone
    ScreenCase{{2560, 1440}, {1280, 720}},    // 16:9 at twice the size
    ScreenCase{{1024, 768}, {1280, 960}}),    // 4:3: more height, never less width
    [](const auto& p) {
      return std::to_string(static_cast<int>(p.param.screen.x)) + "x" + std::to_string(static_cast<int>(p.param.screen.y));
    });

TEST_F(UiFixture, StretchInsetsAndPivotPlacement) {
  // The insets run left, top, right, bottom: 1280 - 10 - 30 = 1240 wide and 720 - 20 - 40 = 660
  // high.
  Object& panel = CreateStretched(world, *canvas, "Panel", 10, 20, 30, 40);
  // The panel's bottom edge is at 680 and its centre at x = 630, so the child spans 620 to 670
  // down and 580 to 680 across.
  Object& child = CreateWidget(world, panel, "Child", {UiAnchor::Bottom, {0, -10}, {100, 50}});
  ui.UpdateLayout();
  EXPECT_EQ(Comp<RectTransform>(panel).screenRect(), (UiRect{10, 20, 1240, 660}));
  // Bottom-centre pivot on the panel's centre line, 10 units above its bottom edge.
  EXPECT_EQ(Comp<RectTransform>(child).screenRect(), (UiRect{580, 620, 100, 50}));
}

TEST_F(UiFixture, RowLayoutLinesUpActiveChildrenAndFitsItsWidth) {
  // The row starts with no width, so the final width can come only from fitContent.
  Object& row = CreateWidget(world, *canvas, "Row", {UiAnchor::TopLeft, {0, 0}, {0, 100}});
  auto& layout = row.AddComponent<RowLayout>();
  layout.spacing = 10;
  layout.paddingStart = 5;
  layout.paddingEnd = 5;
  layout.fitContent = true;
  Object& a = CreateWidget(world, row, "A", {UiAnchor::TopLeft, {0, 0}, {50, 40}});
  Object& hidden = CreateWidget(world, row, "Hidden", {UiAnchor::TopLeft, {0, 0}, {70, 40}});
  hidden.SetActive(false);
  Object& b = CreateWidget(world, row, "B", {UiAnchor::TopLeft, {0, 0}, {60, 40}});
  ui.UpdateLayout();
  EXPECT_EQ(Comp<RectTransform>(a).screenRect(), (UiRect{5, 30, 50, 40}));
  // B starts at 5 + 50 + 10 = 65. The inactive child between them takes neither its width nor a
  // gap; counting it would put B at 145. Both are centred in the height: (100 - 40) / 2 = 30.
  EXPECT_EQ(Comp<RectTransform>(b).screenRect(), (UiRect{65, 30, 60, 40}));
  EXPECT_FLOAT_EQ(Comp<RectTransform>(row).size().x, 5 + 50 + 10 + 60 + 5);
}

TEST_F(UiFixture, HiddenWidgetStillReportsWhereItWouldBe) {
  Object& panel = CreateStretched(world, *canvas, "Panel", 100, 100, 100, 100);
  Object& w = CreateWidget(world, panel, "W", {UiAnchor::TopLeft, {10, 10}, {50, 50}});
  panel.SetActive(false);
  auto r = ui.ScreenRect(w);
  ASSERT_TRUE(r);
  EXPECT_EQ(*r, (UiRect{110, 110, 50, 50}));
  // An object that is not part of the interface has no rectangle, and the result is empty, not a
  // zero-sized one.
  Object& loose = world.CreateObject("NotUi");
  EXPECT_FALSE(ui.ScreenRect(loose));
}

}  // namespace
