/*
 * Drives pointer events into the UI system and checks what comes out: the per-frame touch list,
 * the press, release and click events of buttons, and the color a button is drawn with. Feed only
 * hands an event over, while Send also runs a frame, so the touch test sets its own frame
 * boundaries and the button tests get one event per frame. The hold tests compare a log whose
 * order matters as much as its contents.
 */
#include "engine/ui/fade_group.h"
#include "engine/ui/ui_image.h"
#include "ui_fixture.h"

using namespace engine;
using uitest::Comp;
using uitest::Ref;
using uitest::UiFixture;

namespace {

TEST_F(UiFixture, TouchListReportsPhasesAndMovementPerFrame) {
  ui.Feed({3, PointerPhase::Began, {100, 100}});
  ASSERT_EQ(ui.touches().touchCount(), 1);
  EXPECT_EQ(ui.touches().touch(0).phase, TouchPhase::Began);
  world.Frame(1.0 / 60);
  EXPECT_EQ(ui.touches().touch(0).phase, TouchPhase::Stationary);
  ui.Feed({3, PointerPhase::Moved, {110, 100}});
  ui.Feed({3, PointerPhase::Moved, {120, 95}});
  ui.Feed({4, PointerPhase::Began, {600, 300}});
  ASSERT_EQ(ui.touches().touchCount(), 2);
  auto t = ui.touches().Find(3);
  ASSERT_TRUE(t);
  EXPECT_EQ(t->phase, TouchPhase::Moved);
  // Moves fed within one frame add up: (100,100) to (110,100) to (120,95) gives (20,-5), not the
  // last step of (10,-5).
  EXPECT_EQ(t->delta, glm::vec2(20, -5));
  EXPECT_EQ(t->position, glm::vec2(120, 95));
  world.Frame(1.0 / 60);
  EXPECT_EQ(ui.touches().Find(3)->delta, glm::vec2(0, 0));
  ui.Feed({3, PointerPhase::Ended, {120, 95}});
  // An ended touch stays listed until the next frame, so code that polls once a frame still sees
  // it end.
  EXPECT_EQ(ui.touches().Find(3)->phase, TouchPhase::Ended);
  world.Frame(1.0 / 60);
  EXPECT_FALSE(ui.touches().Find(3));
  EXPECT_EQ(ui.touches().touchCount(), 1);
  ui.Feed({9, PointerPhase::Moved, {0, 0}});  // never went down: ignored
  EXPECT_EQ(ui.touches().touchCount(), 1);
}

struct HoldFixture : UiFixture {
  std::vector<std::string> log;
  Button* Hold(const std::string& name, glm::vec2 pos, int slideGroup = 0) {
    Button& b = MakeButton(name, pos, {100, 100}, nullptr);
    b.slideGroup = slideGroup;
    // The lambdas copy name, because the reference may be to a temporary made from a literal at
    // the call.
    b.onPressed.AddListener([this, name] { log.push_back(name + "+"); });
    b.onReleased.AddListener([this, name] { log.push_back(name + "-"); });
    b.onClick.AddListener([this, name] { log.push_back(name + "!"); });
    return &b;
  }
};

TEST_F(HoldFixture, PressedWhileAnyFingerHoldsReleasedByTheLast) {
  Button* b = Hold("Gas", {100, 100});
  Send({1, PointerPhase::Began, {150, 150}});
  Send({2, PointerPhase::Began, {120, 130}});
  EXPECT_TRUE(b->pressed());
  Send({1, PointerPhase::Ended, {150, 150}});
  EXPECT_TRUE(b->pressed());
  Send({2, PointerPhase::Moved, {600, 600}});  // thumb drifts off the button: still held
  EXPECT_TRUE(b->pressed());
  Send({2, PointerPhase::Ended, {600, 600}});
  // Finger 1 lifts on the button and finger 2 far outside it, yet the log has a single click,
  // ahead of the release.
  EXPECT_EQ(log, (std::vector<std::string>{"Gas+", "Gas!", "Gas-"}));
}

TEST_F(HoldFixture, HidingOrDisablingAHeldButtonReleasesIt) {
  Button* b = Hold("Gas", {100, 100});
  Send({1, PointerPhase::Began, {150, 150}});
  // Hiding releases at once, with no frame in between; the FadeGroup case below gets a frame
  // before its check.
  b->object().SetActive(false);
  EXPECT_FALSE(b->pressed());
  Send({1, PointerPhase::Ended, {150, 150}});
  b->object().SetActive(true);
  Send({2, PointerPhase::Began, {150, 150}});
  canvas->AddComponent<FadeGroup>().interactable = false;
  world.Frame(1.0 / 60);
  EXPECT_FALSE(b->pressed());
  Send({2, PointerPhase::Ended, {150, 150}});
  // No "!" entries: a press cut short does not click, even though both fingers lift where they
  // went down.
  EXPECT_EQ(log, (std::vector<std::string>{"Gas+", "Gas-", "Gas+", "Gas-"}));
}

TEST_F(HoldFixture, SlidingPressMovesWithinItsGroupOnly) {
  Hold("Left", {100, 500}, 1);
  Hold("Right", {220, 500}, 1);
  Hold("Gas", {900, 500}, 2);
  Hold("Menu", {900, 100}, 0);
  Send({1, PointerPhase::Began, {150, 550}});
  // Left spans x 100 to 200 and Right 220 to 320, so x = 260 is on Right.
  Send({1, PointerPhase::Moved, {260, 550}});  // onto Right: pressed before Left lets go
  Send({1, PointerPhase::Moved, {950, 550}});  // Gas is in another group
  Send({1, PointerPhase::Ended, {950, 550}});
  Send({2, PointerPhase::Began, {950, 150}});
  Send({2, PointerPhase::Moved, {950, 550}});  // a plain button keeps its press
  Send({2, PointerPhase::Ended, {950, 550}});
  EXPECT_EQ(log, (std::vector<std::string>{"Left+", "Right+", "Left-", "Right-", "Menu+", "Menu-"}));
}

TEST_F(UiFixture, TargetGraphicIsTintedByState) {
  Button& b = MakeButton("B", {100, 100}, {100, 100}, nullptr);
  Comp<UiImage>(b.object()).shadowColor.a = 0;  // one quad per state to read
  b.pressedColor = {0.5f, 0.5f, 0.5f, 1};
  b.disabledColor = {0.2f, 0.2f, 0.2f, 0.5f};
  auto faceColor = [&] {
    UiDrawList list;
    ui.BuildDrawList(list);
    return list.vertices.at(0).color;
  };
  EXPECT_FLOAT_EQ(faceColor().r, 1.0f);
  Send({1, PointerPhase::Began, {150, 150}});
  EXPECT_FLOAT_EQ(faceColor().r, 0.5f);
  Send({1, PointerPhase::Ended, {150, 150}});
  // No frame runs after this, so building the draw list must itself pick up the disabled color.
  b.interactable = false;
  EXPECT_FLOAT_EQ(faceColor().a, 0.5f);
}

}  // namespace
