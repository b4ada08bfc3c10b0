// Game code reached from pointer input runs inside the world's frame: a button that
// destroys its own object, or loads another scene, from its own handler is freed only
// after its code is done (these crashed under AddressSanitizer when input was routed
// outside the frame).
#include "ui_fixture.h"

using namespace engine;
using uitest::UiFixture;

namespace {

struct SelfDestroyCase {
  const char* name;
  bool onRelease;  // else on click
};

class ButtonDestroysItself : public UiFixture, public ::testing::WithParamInterface<SelfDestroyCase> {};

TEST_P(ButtonDestroysItself, FreedAfterItsHandlersAndGetsNoFurtherCalls) {
  int clicks = 0, later = 0;
  Button& b = MakeButton("Close", {100, 100}, {100, 100}, &clicks);
  WeakRef<Object> closed(&b.object());
  auto destroy = [&b] { b.object().Destroy(); };
  if (GetParam().onRelease) b.onReleased.AddListener(destroy);
  else b.onClick.AddListener(destroy);
  b.onClick.AddListener([&] { later += b.object().name == "Close"; });  // after the destroying one

  Tap({150, 150});
  Tap({150, 150});  // a second tap queued for the same frame finds nothing
  world.Frame(1.0 / 60);

  EXPECT_FALSE(closed);
  EXPECT_EQ(world.Find("Canvas/Close"), nullptr);
  // Released first, then clicked: a button destroyed on release is not clicked; one
  // destroyed by a click listener still lets the listeners of that click run.
  EXPECT_EQ(clicks, GetParam().onRelease ? 0 : 1);
  EXPECT_EQ(later, GetParam().onRelease ? 0 : 1);
}

INSTANTIATE_TEST_SUITE_P(Handlers, ButtonDestroysItself,
                         ::testing::Values(SelfDestroyCase{"release", true}, SelfDestroyCase{"click", false}),
                         [](const ::testing::TestParamInfo<SelfDestroyCase>& p) { return std::string(p.param.name); });

TEST_F(UiFixture, ButtonThatLoadsASceneIsFreedAtTheFrameEnd) {
  world.RegisterScene(1, "next", [](World& w) { w.CreateObject("Next"); });
  int clicks = 0;
  bool sawOldScene = false;
  Button& b = MakeButton("Go", {100, 100}, {100, 100}, &clicks);
  b.onClick.AddListener([this] { world.LoadScene(1); });
  b.onClick.AddListener([&] { sawOldScene = b.object().name == "Go" && world.Find("Canvas/Go"); });

  Tap({150, 150});
  world.Frame(1.0 / 60);

  EXPECT_EQ(clicks, 1);
  EXPECT_TRUE(sawOldScene);  // the load waited for the frame end
  EXPECT_EQ(world.activeSceneIndex(), 1);
  EXPECT_NE(world.Find("Next"), nullptr);
  EXPECT_EQ(world.Find("Canvas"), nullptr);
}

TEST_F(UiFixture, PointerEventsReachWidgetsInTheFramesInputPhase) {
  int clicks = 0;
  Button& b = MakeButton("B", {100, 100}, {100, 100}, &clicks);
  ui.Feed({1, PointerPhase::Began, {150, 150}});
  EXPECT_FALSE(b.pressed());  // queued until the frame
  EXPECT_EQ(ui.touches().touchCount(), 1);  // the touch list is data: it updates at once
  world.Frame(1.0 / 60);
  EXPECT_TRUE(b.pressed());
  ui.Feed({1, PointerPhase::Ended, {150, 150}});
  world.Frame(1.0 / 60);
  EXPECT_FALSE(b.pressed());
  EXPECT_EQ(clicks, 1);
}

}  // namespace
