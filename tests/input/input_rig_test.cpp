/*
 * Feeds keys and controller state into an InputRig and checks the axes and buttons it reports.
 * Input is set first, then BeginFrame advances the axes by the elapsed time and settles the press
 * and release edges, and the queries read that frame's result.
 */
#include <gtest/gtest.h>

#include "engine/input/input_rig.h"
#include "engine/input/key_codes.h"

using namespace engine;

TEST(InputRig, AxesFromArrowsAndLetters) {
  struct Case {
    int key;
    const char* axis;
    float sign;
  };
  const Case cases[] = {
      {keys::RightArrow, "Horizontal", 1}, {'d', "Horizontal", 1}, {keys::LeftArrow, "Horizontal", -1},
      {'a', "Horizontal", -1},             {keys::UpArrow, "Vertical", 1}, {'w', "Vertical", 1},
      {keys::DownArrow, "Vertical", -1},   {'s', "Vertical", -1},
  };
  for (const Case& c : cases) {
    InputRig rig;
    rig.KeyDown(c.key);
    rig.BeginFrame(0.1);
    EXPECT_NEAR(rig.GetAxis(c.axis), 0.3f * c.sign, 1e-5f) << c.key;  // sensitivity 3/s
    // Ten more frames would add another 3.0, so this also shows that the axis stops at 1 in either
    // direction.
    for (int i = 0; i < 10; ++i) rig.BeginFrame(0.1);
    EXPECT_FLOAT_EQ(rig.GetAxis(c.axis), c.sign) << c.key;
    EXPECT_FLOAT_EQ(rig.GetAxisRaw(c.axis), c.sign) << c.key;
    rig.KeyUp(c.key);
    // From full deflection, 0.2 s at 3 per second leaves 1 - 0.6 = 0.4.
    rig.BeginFrame(0.2);
    EXPECT_NEAR(rig.GetAxis(c.axis), 0.4f * c.sign, 1e-5f) << c.key;  // gravity 3/s back to 0
  }
}

TEST(InputRig, ReversalSnapsThroughZero) {
  InputRig rig;
  rig.KeyDown(keys::RightArrow);
  for (int i = 0; i < 10; ++i) rig.BeginFrame(0.1);
  rig.KeyUp(keys::RightArrow);
  rig.KeyDown(keys::LeftArrow);
  // Without the snap one frame would only bring the axis from 1 down to 0.7. Starting again from
  // zero gives -0.3.
  rig.BeginFrame(0.1);
  EXPECT_NEAR(rig.GetAxis("Horizontal"), -0.3f, 1e-5f);
}

TEST(InputRig, KeyEdgesLastOneFrame) {
  InputRig rig;
  rig.KeyDown(keys::PageUp);
  rig.BeginFrame(0.016);
  EXPECT_TRUE(rig.GetKeyDown(keys::PageUp));
  EXPECT_TRUE(rig.GetKey(keys::PageUp));
  rig.BeginFrame(0.016);
  EXPECT_FALSE(rig.GetKeyDown(keys::PageUp));
  rig.KeyUp(keys::PageUp);
  rig.BeginFrame(0.016);
  EXPECT_TRUE(rig.GetKeyUp(keys::PageUp));
  EXPECT_FALSE(rig.GetKey(keys::PageUp));
}

TEST(InputRig, JumpFromSpaceOrControllerAndStickWins) {
  InputRig rig;
  rig.KeyDown(keys::Space);
  rig.BeginFrame(0.016);
  EXPECT_TRUE(rig.GetButton("Jump"));
  rig.KeyUp(keys::Space);
  // Space is released and the controller button pressed between the same two frames. Jump never
  // stops being held, yet the new press still counts as a down edge.
  rig.SetControllerButton(0, true);
  rig.BeginFrame(0.016);
  EXPECT_TRUE(rig.GetButton("Jump"));
  EXPECT_TRUE(rig.GetButtonDown("Jump"));
  rig.SetControllerStick(-0.8f, 0);
  rig.SetControllerTriggers(1.0f, 0);
  // The stick is taken as it is, without the ramp: a key would reach only 0.048 in a frame this
  // short.
  rig.BeginFrame(0.016);
  EXPECT_FLOAT_EQ(rig.GetAxis("Horizontal"), -0.8f);
  EXPECT_FLOAT_EQ(rig.GetAxis("Vertical"), 1.0f);
  rig.SetControllerStick(0.1f, 0);  // inside the dead zone
  rig.BeginFrame(0.016);
  EXPECT_FLOAT_EQ(rig.GetAxis("Horizontal"), 0.0f);
  // Controller button 0 is still held here, so this also shows that it does not count for Fire.
  EXPECT_FALSE(rig.GetButton("Fire"));
}
