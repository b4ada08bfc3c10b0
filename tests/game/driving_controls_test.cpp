/*
 * Builds the on-screen riding controls in a bare world with no game around them, and checks which
 * calls they send to their target and where they sit on the screen. Input goes in through the UI
 * driver or as raw pointer events, and a fake target writes what reaches it into a list of strings
 * that the tests compare whole, so a missing, repeated or misordered call fails. The layout tests
 * at the end read screen rectangles instead and send no input.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/canvas.h"
#include "engine/ui/ui_driver.h"
#include "engine/ui/ui_factory.h"
#include "engine/ui/ui_system.h"
#include "game/vehicle/driving_controls.h"

using namespace engine;
using game::DrivingControls;
using game::DrivingControlsTarget;

namespace {

// Records calls as text in arrival order. The list grows until a test clears it, so an expected
// list covers everything since the last clear.
struct FakeTarget : DrivingControlsTarget {
  std::vector<std::string> calls;
  // Shortens a float for the expected strings: 1 becomes "1.000000", loses its zeros and then the
  // dot, and ends as "1". The zeros stop at the dot, so 10 stays "10". A negative zero would read
  // "-0" and not match "0".
  static std::string F(float v) {
    std::string s = std::to_string(v);
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
    return s;
  }
  void BikeAccelForward(float a) override { calls.push_back("AccelForward " + F(a)); }
  void BikeAccelBack(float a) override { calls.push_back("AccelBack " + F(a)); }
  void BikeSteer(float a) override { calls.push_back("Steer " + F(a)); }
  void BikeHandBrake(bool on) override { calls.push_back(std::string("HandBrake ") + (on ? "on" : "off")); }
  void BikeShift(bool on) override { calls.push_back(std::string("Shift ") + (on ? "on" : "off")); }
  void RestBike() override { calls.push_back("RestBike"); }
  void CameraSwitch() override { calls.push_back("CameraSwitch"); }
  void Pause() override { calls.push_back("Pause"); }
};

// Member order matters: the UI system is built on the world and the driver on the UI system, so
// each must be declared after what it refers to.
struct ControlsFixture : ::testing::Test {
  World world;
  UiSystem ui{world};
  UiDriver driver{ui};
  FakeTarget target;
  DrivingControls* controls = nullptr;
  void SetUp() override {
    ui.SetScreenSize({1280, 720});
    Object& canvas = CreateCanvas(world, "Canvas");
    game::DrivingControlsOptions options;
    // The hand brake button is asked for here because the hold cases and the layout list both look
    // it up by name.
    options.handBrakeButton = true;
    controls = &game::BuildDrivingControls(world, canvas, &target, options);
  }
  static std::string P(const std::string& name) { return "Canvas/DrivingControls/" + name; }
  // One pointer event, delivered to the widgets by a frame.
  void Send(const PointerEvent& e) {
    ui.Feed(e);
    world.Frame(1.0 / 60);
  }
  // A finger on a control's centre.
  glm::vec2 Centre(const std::string& name) {
    Object* o = world.Find(P(name));
    // Throwing ends the test with the control's name in the message, where a null object would
    // crash the whole run.
    if (!o) throw std::logic_error("no control " + name);
    auto r = ui.ScreenRect(*o);
    if (!r) throw std::logic_error("not on a canvas " + name);
    return r->center();
  }
};

// One held control and the exact text FakeTarget writes when it goes down and when it comes up.
struct HoldCase {
  const char* control;
  const char* onPress;
  const char* onRelease;
};

class HoldControls : public ControlsFixture, public ::testing::WithParamInterface<HoldCase> {};

TEST_P(HoldControls, PressAndReleaseForwardToTheTarget) {
  const HoldCase& c = GetParam();
  ASSERT_EQ(driver.Press(P(c.control)), "");
  // Checked straight after Press with no frame run here, so the call must have arrived by the time
  // Press returns.
  EXPECT_EQ(target.calls, std::vector<std::string>{c.onPress});
  ASSERT_EQ(driver.Release(P(c.control)), "");
  // Both calls are still in the list, so this also proves that holding sent nothing extra between
  // them.
  EXPECT_EQ(target.calls, (std::vector<std::string>{c.onPress, c.onRelease}));
}

// Braking and steering left are negative amounts, and letting go sends 0 or off. The control's
// name becomes the test's name, so it must be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Controls, HoldControls, ::testing::Values(
    HoldCase{"Accelerate", "AccelForward 1", "AccelForward 0"},
    HoldCase{"Brake", "AccelBack -1", "AccelBack 0"},
    HoldCase{"SteerLeft", "Steer -1", "Steer 0"},
    HoldCase{"SteerRight", "Steer 1", "Steer 0"},
    HoldCase{"Nitro", "Shift on", "Shift off"},
    HoldCase{"HandBrake", "HandBrake on", "HandBrake off"}),
    [](const auto& p) { return std::string(p.param.control); });

TEST_F(ControlsFixture, TapControlsForwardOnce) {
  for (auto [name, call] : {std::pair{"Reposition", "RestBike"}, std::pair{"Camera", "CameraSwitch"},
                            std::pair{"Pause", "Pause"}}) {
    // The calls pile up across the loop, so without this the second control would be compared with
    // the first one's call as well.
    target.calls.clear();
    ASSERT_EQ(driver.Tap(P(name)), "");
    EXPECT_EQ(target.calls, std::vector<std::string>{call}) << name;
  }
}

// Steering follows the latest arrow still held. Letting go of that one falls back to the other,
// letting go of the older one changes nothing, and 0 is sent once neither is down.
TEST_F(ControlsFixture, BothArrowsHeldTheLastPressedWins) {
  driver.Press(P("SteerLeft"));
  driver.Press(P("SteerRight"));
  driver.Release(P("SteerRight"));  // back to the arrow still held
  driver.Release(P("SteerLeft"));
  EXPECT_EQ(target.calls, (std::vector<std::string>{"Steer -1", "Steer 1", "Steer -1", "Steer 0"}));
  target.calls.clear();
  driver.Press(P("SteerLeft"));
  driver.Press(P("SteerRight"));
  driver.Release(P("SteerLeft"));  // the right arrow keeps steering: no call
  driver.Release(P("SteerRight"));
  EXPECT_EQ(target.calls, (std::vector<std::string>{"Steer -1", "Steer 1", "Steer 0"}));
}

// One finger, the same pointer id throughout, moves from arrow to arrow. The halfway point must
// not send "Steer 0", or the bike would straighten for a moment during the slide.
TEST_F(ControlsFixture, ThumbSlidesFromLeftToRightWithoutACentreStep) {
  glm::vec2 l = Centre("SteerLeft"), r = Centre("SteerRight");
  Send({5, PointerPhase::Began, l});
  Send({5, PointerPhase::Moved, (l + r) * 0.5f});
  Send({5, PointerPhase::Moved, r});
  Send({5, PointerPhase::Ended, r});
  EXPECT_EQ(target.calls, (std::vector<std::string>{"Steer -1", "Steer 1", "Steer 0"}));
}

// Three pointer ids are down at once and lift in a different order from the one they landed in.
// Each release must end its own control and leave the others held.
TEST_F(ControlsFixture, TwoThumbsSteerAndAccelerateTogether) {
  Send({1, PointerPhase::Began, Centre("Accelerate")});
  Send({2, PointerPhase::Began, Centre("SteerRight")});
  Send({3, PointerPhase::Began, Centre("Nitro")});
  Send({2, PointerPhase::Ended, Centre("SteerRight")});
  Send({1, PointerPhase::Ended, Centre("Accelerate")});
  Send({3, PointerPhase::Ended, Centre("Nitro")});
  EXPECT_EQ(target.calls, (std::vector<std::string>{"AccelForward 1", "Steer 1", "Shift on", "Steer 0",
                                                    "AccelForward 0", "Shift off"}));
}

TEST_F(ControlsFixture, HidingTheControlsLetsGoOfEverythingHeld) {
  driver.Press(P("Accelerate"));
  driver.Press(P("SteerLeft"));
  target.calls.clear();
  controls->object().SetActive(false);
  // Both releases must come from the hiding itself, as no frame runs in between. Their order is
  // left open, so the list is sorted before comparing.
  std::sort(target.calls.begin(), target.calls.end());
  EXPECT_EQ(target.calls, (std::vector<std::string>{"AccelForward 0", "Steer 0"}));
  target.calls.clear();
  // The fingers lift after the controls were hidden, and the zeros already sent must not go out a
  // second time.
  driver.Release(P("Accelerate"));
  driver.Release(P("SteerLeft"));
  EXPECT_TRUE(target.calls.empty());
  EXPECT_EQ(driver.Tap(P("Pause")), "");  // hidden: nothing happens
  EXPECT_TRUE(target.calls.empty());
}

TEST_F(ControlsFixture, AGoneTargetGetsNoCalls) {
  auto token = std::make_shared<bool>(true);
  // The shared flag tells the controls whether the target still exists. The fake stays alive here,
  // so a call made in spite of the false flag would be recorded and fail the test.
  controls->SetTarget(&target, token);
  *token = false;
  driver.Tap(P("Pause"));
  driver.Press(P("Accelerate"));
  EXPECT_TRUE(target.calls.empty());
}

TEST_F(ControlsFixture, RepositionShowsHealthOnItsFirstChild) {
  controls->SetHealth(3);
  Object* repos = world.Find(P("Reposition"));
  ASSERT_NE(repos, nullptr);
  // The health label is found by position, so putting another child ahead of it under Reposition
  // breaks this test.
  Object* first = repos->child(0);
  ASSERT_NE(first, nullptr);
  Text* label = first->GetComponent<Text>();
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->text, "3");
  EXPECT_EQ(driver.ReadText(P("Reposition")), "3");
}

class ControlsLayout : public ControlsFixture, public ::testing::WithParamInterface<glm::vec2> {};

// At 16:9 and 20:9 (and a 20:9 phone's pixels) every control is on screen, none
// overlaps another, and each sits where the thumbs expect it.
TEST_P(ControlsLayout, ControlsStayOnScreenApartAndInPlace) {
  glm::vec2 screen = GetParam();
  // The controls were built at 1280x720, so the other sizes also check that the layout follows a
  // later change of screen.
  ui.SetScreenSize(screen);
  const char* names[] = {"SteerLeft", "SteerRight", "Brake", "Accelerate", "Nitro", "HandBrake",
                         "Reposition", "Camera", "Pause"};
  std::vector<UiRect> rects;
  UiRect full{0, 0, screen.x, screen.y};
  for (const char* n : names) {
    Object* o = world.Find(P(n));
    ASSERT_NE(o, nullptr) << n;
    auto r = ui.ScreenRect(*o);
    ASSERT_TRUE(r) << n;
    EXPECT_TRUE(full.ContainsRect(*r, 0.01f)) << n;
    // The smallest side scales with screen height: 80 pixels at 720, 120 at 1080.
    EXPECT_GE(std::min(r->w, r->h), 80 * screen.y / 720 - 0.01f) << n << " is too small for a thumb";
    // Rectangles are stored in the order of the names, so index j means the same control in both.
    // Comparing with the earlier ones covers each pair once.
    for (std::size_t j = 0; j < rects.size(); ++j) EXPECT_FALSE(r->Overlaps(rects[j])) << n << " and " << names[j];
    rects.push_back(*r);
  }
  // Looks a rectangle up by control name, comparing text because equal literals may have different
  // addresses. The name must be in the list above, or the index runs past the end.
  auto at = [&](const char* n) { return rects[static_cast<std::size_t>(std::find_if(std::begin(names), std::end(names),
                                                     [&](const char* x) { return std::string(x) == n; }) - names)]; };
  // Y grows downwards, so a y above 0.6 of the height is the lower part of the screen. At 1280x720
  // the steering arrows must end left of x 512 and the pedals start right of x 768.
  float w = screen.x, h = screen.y;
  for (const char* n : {"SteerLeft", "SteerRight"}) {
    EXPECT_LT(at(n).right(), w * 0.4f) << n;
    EXPECT_GT(at(n).y, h * 0.6f) << n;
  }
  EXPECT_LT(at("SteerLeft").x, at("SteerRight").x);
  for (const char* n : {"Brake", "Accelerate"}) {
    EXPECT_GT(at(n).x, w * 0.6f) << n;
    EXPECT_GT(at(n).y, h * 0.6f) << n;
  }
  EXPECT_LT(at("Brake").x, at("Accelerate").x);
  EXPECT_LT(at("Nitro").bottom(), at("Accelerate").y);  // above accelerate
  EXPECT_NEAR(at("Nitro").center().x, at("Accelerate").center().x, 1.0f);
  for (const char* n : {"Pause", "Camera", "Reposition"}) EXPECT_LT(at(n).bottom(), h * 0.25f) << n;
  // The gap to the right edge scales with height too: at 2400x1080 it is 36 pixels, so Pause must
  // end at 2364.
  EXPECT_NEAR(at("Pause").right(), w - 24 * h / 720, 0.5f);  // top-right corner
}

INSTANTIATE_TEST_SUITE_P(Screens, ControlsLayout,
                         ::testing::Values(glm::vec2(1280, 720), glm::vec2(1600, 720), glm::vec2(2400, 1080),
                                           glm::vec2(1920, 1080)),
                         [](const auto& p) {
                           // Cut to whole numbers because a test name may not contain the dot a
                           // printed float would bring.
                           return std::to_string(static_cast<int>(p.param.x)) + "x" +
                                  std::to_string(static_cast<int>(p.param.y));
                         });

}  // namespace
