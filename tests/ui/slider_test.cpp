/*
 * Changes a slider by pointer and by direct calls, and checks its value, its change events and
 * where the fill and handle are drawn. Each test calls Make first, which creates the slider and
 * records its notifications in events. One linear mapping over the inner 360 units ties pointer
 * position to value, and the fill test follows it in the opposite direction. A new value is
 * clamped before it is compared with the old one.
 */
#include "engine/ui/fade_group.h"
#include "ui_fixture.h"

using namespace engine;
using uitest::Comp;
using uitest::Ref;
using uitest::UiFixture;

namespace {

struct SliderFixture : UiFixture {
  Slider* slider = nullptr;
  std::vector<float> events;
  // The listener goes on last, so nothing from creating the slider ends up in events.
  void Make(float lo, float hi, float value, bool whole = false) {
    // 400 wide, 40 high at (100, 100): the ends of the range sit 20 in from each side.
    slider = &CreateSlider(world, *canvas, "Volume", {UiAnchor::TopLeft, {100, 100}, {400, 40}}, lo, hi, value);
    slider->wholeNumbers = whole;
    slider->onValueChanged.AddListener([this](float v) { events.push_back(v); });
  }
};

struct DragCase {
  const char* name;
  float lo, hi;
  bool whole;
  // May exceed 1, which puts the finger beyond the slider: 1.6 is 640 units along a 400-wide
  // widget.
  float toX;  // fraction of the slider's width where the drag ends
  float expected;
};

class SliderDrag : public SliderFixture, public ::testing::WithParamInterface<DragCase> {};

TEST_P(SliderDrag, DragSetsTheValueUnderTheFinger) {
  const DragCase& c = GetParam();
  // The drag begins at 0.05 * 400 = 20, exactly where lo lies, so the press alone leaves the
  // starting value as it is.
  Make(c.lo, c.hi, c.lo, c.whole);
  ASSERT_EQ(driver.Drag("Canvas/Volume", {0.05f, 0.5f}, {c.toX, 0.5f}, 6), "");
  EXPECT_NEAR(slider->value(), c.expected, 1e-3f) << c.name;
  ASSERT_FALSE(events.empty());
  EXPECT_FLOAT_EQ(events.back(), slider->value());
  // The values passed through during the drag must obey the range and rounding too, not just the
  // final one.
  for (float v : events) {
    EXPECT_GE(v, std::min(c.lo, c.hi));
    EXPECT_LE(v, std::max(c.lo, c.hi));
    if (c.whole) {
      EXPECT_EQ(v, std::round(v));
    }
  }
}

// For 0.725, x is 290 and 270 / 360 = 0.75, giving 17.5. For 0.4 the raw value is 3.89 and rounds
// to 4. For 0.999, x is 399.6, past the range's end at 380, so it clamps to 10.
INSTANTIATE_TEST_SUITE_P(Cases, SliderDrag, ::testing::Values(
    // local x = 400 * toX; value = lo + (hi - lo) * (x - 20) / 360
    DragCase{"middle", 0, 1, false, 0.5f, 0.5f},
    DragCase{"three quarters of a range", 10, 20, false, 0.725f, 17.5f},
    DragCase{"past the right end clamps", 0, 1, false, 1.6f, 1.0f},
    DragCase{"whole numbers round", 0, 10, true, 0.4f, 4.0f},
    DragCase{"whole numbers at the end", 0, 10, true, 0.999f, 10.0f}),
    [](const auto& p) { return uitest::CaseName(p.param.name); });

TEST_F(SliderFixture, EventFiresOnlyWhenTheValueChanges) {
  Make(0, 1, 0.25f);
  slider->SetValue(0.25f);
  EXPECT_TRUE(events.empty());
  slider->SetValue(3.0f);
  slider->SetValue(7.0f);  // already clamped at 1: no change
  EXPECT_EQ(events, std::vector<float>{1.0f});
  slider->SetValueWithoutNotify(0.5f);
  EXPECT_EQ(events.size(), 1u);
  EXPECT_FLOAT_EQ(slider->value(), 0.5f);
}

TEST_F(SliderFixture, PressAloneJumpsToTheFingerAndNonInteractableIgnores) {
  Make(0, 1, 0);
  Send({1, PointerPhase::Began, {300, 120}});  // local x 200: (200 - 20) / 360
  Send({1, PointerPhase::Ended, {300, 120}});
  EXPECT_NEAR(slider->value(), 0.5f, 1e-4f);
  // A fade group on the slider's own object is enough to disable it. Had the drag worked, the
  // value would be (360 - 20) / 360 = 0.94.
  slider->object().AddComponent<FadeGroup>().interactable = false;
  EXPECT_EQ(driver.Drag("Canvas/Volume", {0.5f, 0.5f}, {0.9f, 0.5f}), "");
  EXPECT_NEAR(slider->value(), 0.5f, 1e-4f);
}

TEST_F(SliderFixture, FillEndsAndHandleCentresAtTheValue) {
  Make(0, 100, 25);
  ui.UpdateLayout();
  // Slider's left edge, then the inset, then a quarter of the usable width: 210.
  float expectX = 100 + 20 + 360 * 0.25f;
  UiRect fill = Ref(slider->fillRect).screenRect();
  UiRect handle = Ref(slider->handleRect).screenRect();
  EXPECT_NEAR(fill.right(), expectX, 1e-3f);
  EXPECT_NEAR(handle.center().x, expectX, 1e-3f);
}

}  // namespace
