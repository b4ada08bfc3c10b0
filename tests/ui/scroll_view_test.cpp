/*
 * Moves a horizontal scroll view by setting its position, by driver drags and by raw pointer
 * events, then reads back where the content went. The offset counts units scrolled from the left
 * end, and the content's left edge sits at 100 minus it. The normalized position is that offset
 * over 776, held to 0..1, so only the offset shows a pull past the end. Tests run a layout before
 * reading rectangles after a position change, while springing back and gliding advance with world
 * frames.
 */
#include "ui_fixture.h"

using namespace engine;
using uitest::Comp;
using uitest::Ref;
using uitest::UiFixture;

namespace {

// A 400-wide viewport at x = 100 over ten 100-wide tiles, 16 apart with 16 of padding:
// content 1176 wide, so it scrolls 776.
struct ScrollFixture : UiFixture {
  ScrollView* view = nullptr;
  std::vector<int> clicks = std::vector<int>(10, 0);
  void SetUp() override {
    UiFixture::SetUp();
    view = &CreateScrollView(world, *canvas, "Levels", {UiAnchor::TopLeft, {100, 100}, {400, 160}});
    Object& content = Ref(view->content).object();
    // The tiles are all created at the same spot and the content spaces them out: 16 + 10 * 100 +
    // 9 * 16 + 16 = 1176.
    for (int i = 0; i < 10; ++i) {
      Button& b = CreateButton(world, content, "Level" + std::to_string(i + 1),
                               {UiAnchor::TopLeft, {0, 0}, {100, 120}}, std::to_string(i + 1));
      b.onClick.AddListener([this, i] { ++clicks[static_cast<std::size_t>(i)]; });
    }
    ui.UpdateLayout();
  }
  UiRect ContentRect() const { return Ref(view->content).screenRect(); }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) world.Frame(1.0 / 60.0);
  }
};

TEST_F(ScrollFixture, NormalizedPositionIsClampedAndItsEndsShowTheContentEnds) {
  struct Case {
    float set, read, contentLeft;
  };
  const Case cases[] = {{0, 0, 100}, {1, 1, 100 - 776}, {0.5f, 0.5f, 100 - 388}, {1.7f, 1, 100 - 776}, {-0.3f, 0, 100}};
  for (auto& c : cases) {
    view->SetNormalizedPosition(c.set);
    EXPECT_FLOAT_EQ(view->normalizedPosition(), c.read) << c.set;
    ui.UpdateLayout();
    EXPECT_NEAR(ContentRect().x, c.contentLeft, 1e-3f) << c.set;
  }
  view->SetNormalizedPosition(1);
  ui.UpdateLayout();
  EXPECT_NEAR(ContentRect().right(), 500, 1e-3f);  // right end meets the viewport's right edge
}

TEST_F(ScrollFixture, PositionSetBeforeTheFirstLayoutIsKept) {
  World w2;
  UiSystem ui2(w2);
  ui2.SetScreenSize({1280, 720});
  Object& c2 = CreateCanvas(w2, "C");
  ScrollView& v = CreateScrollView(w2, c2, "S", {UiAnchor::TopLeft, {0, 0}, {400, 100}});
  CreateWidget(w2, Ref(v.content).object(), "Wide", {UiAnchor::TopLeft, {0, 0}, {1000, 80}});
  // Set before any layout has given the content its width, so the requested end has to be
  // remembered until UpdateLayout can place it.
  v.SetNormalizedPosition(1);
  EXPECT_FLOAT_EQ(v.normalizedPosition(), 1);
  ui2.UpdateLayout();
  EXPECT_NEAR(Ref(v.content).screenRect().right(), 400, 1e-3f);
}

TEST_F(ScrollFixture, DragMovesTheContentWithTheFinger) {
  // With inertia on, the content could glide past the finger's 200 units after release and the
  // exact offset would not hold.
  view->inertia = false;
  ASSERT_EQ(driver.Drag("Canvas/Levels", {0.8f, 0.5f}, {0.3f, 0.5f}, 5), "");  // 200 units left
  EXPECT_NEAR(view->offset(), 200, 1e-3f);
  EXPECT_NEAR(view->normalizedPosition(), 200.0f / 776.0f, 1e-4f);
  EXPECT_EQ(std::count(clicks.begin(), clicks.end(), 0), 10);  // a drag is not a tap
}

TEST_F(ScrollFixture, DraggingPastTheEndClampsOrSpringsBack) {
  view->inertia = false;
  view->elastic = false;
  view->SetNormalizedPosition(1);
  ui.UpdateLayout();
  driver.Drag("Canvas/Levels", {0.9f, 0.5f}, {0.1f, 0.5f});
  EXPECT_FLOAT_EQ(view->offset(), 776);

  view->elastic = true;
  // Raw events keep the finger down, so the overscroll can be read before the release lets it
  // spring back.
  Send({7, PointerPhase::Began, {480, 180}});
  Send({7, PointerPhase::Moved, {280, 180}});
  EXPECT_GT(view->offset(), 776);  // pulled past the end
  EXPECT_LT(view->offset(), 776 + 200);  // but less than the finger moved
  EXPECT_FLOAT_EQ(view->normalizedPosition(), 1);
  Send({7, PointerPhase::Ended, {280, 180}});
  // One second of frames for the spring to settle; it need only come within 0.06 of the end.
  Frames(60);
  EXPECT_NEAR(view->offset(), 776, 0.06f);
}

TEST_F(ScrollFixture, ReleasedWithSpeedItGlidesOnAndSlowsDown) {
  // Lets world time pass between drag steps, so the finger has a speed when it lets go.
  driver.framesPerDragStep = 1;
  driver.Drag("Canvas/Levels", {0.7f, 0.5f}, {0.4f, 0.5f}, 6);
  float atRelease = view->offset();
  EXPECT_GT(view->velocity(), 0);
  Frames(5);
  float later = view->offset();
  EXPECT_GT(later, atRelease);
  Frames(600);
  // Ten seconds later the speed must be exactly zero, so the glide has to stop and not merely keep
  // shrinking.
  EXPECT_EQ(view->velocity(), 0);
  EXPECT_LE(view->offset(), 776 + 0.06f);
}

TEST_F(ScrollFixture, TilesOutsideTheViewportAreClippedFromHitsAndDrawing) {
  // Tile 5 spans x 100 + 16 + 4 * 116 = 580.. 680: right of the viewport (100..500).
  Tap({630, 160});
  EXPECT_EQ(clicks[4], 0);
  // The driver gives the same result for this clipped tile as for the visible Level2 below, so the
  // click counter is what decides.
  EXPECT_EQ(driver.Tap("Canvas/Levels/Content/Level5"), "");
  EXPECT_EQ(clicks[4], 0);
  EXPECT_EQ(driver.Tap("Canvas/Levels/Content/Level2"), "");
  EXPECT_EQ(clicks[1], 1);
  UiDrawList list;
  ui.BuildDrawList(list);
  for (auto& cmd : list.commands) {
    // Checked first because the scissor is dereferenced next. Everything on this canvas belongs to
    // the scroll view, so each command carries the viewport's rectangle.
    ASSERT_TRUE(cmd.scissor);
    EXPECT_EQ(*cmd.scissor, (UiRect{100, 100, 400, 160}));
  }
  view->SetNormalizedPosition(1);
  // At the far end tile 10 spans 1160 - 776 = 384 to 484, inside the viewport. No layout is
  // requested here, so the tap has to find the tile in its scrolled place.
  EXPECT_EQ(driver.Tap("Canvas/Levels/Content/Level10"), "");
  EXPECT_EQ(clicks[9], 1);
}

}  // namespace
