/*
 * Takes a timeline through its markers, an animated track and its end, and checks that each signal
 * comes once per play and that a stopped timeline never signals its end. Advance is called
 * directly where exact times matter; elsewhere the world's frames move the timeline.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/anim/timeline.h"
#include "engine/core/world.h"

using namespace engine;

TEST(Timeline, SignalsMarkersOnceAndItsEndOnce) {
  World w;
  std::vector<std::string> seen;
  int ends = 0;
  Timeline* tl = nullptr;
  Object& cam = w.CreateObject("Cam");
  auto clip = std::make_shared<AnimClip>();
  clip->length = 2.0f;
  clip->PosKey("", 0.0f, {0, 0, 0});
  clip->PosKey("", 2.0f, {0, 0, 10});
  w.Build("Cutscene", [&](Object& o) {
    tl = &o.AddComponent<Timeline>();
    tl->duration = 3.0f;
    tl->markers = {{0.5f, "Wave"}, {1.0f, "Cut"}};
    tl->tracks.push_back({&cam, clip, 1.0f});
    tl->onMarker = [&](const std::string& m) { seen.push_back(m); };
    tl->onEnd.AddListener([&] { ++ends; });
  });
  // It plays once built, without a call to Play.
  ASSERT_TRUE(tl->playing());
  tl->Advance(0.7f);  // steps over "Wave"
  tl->Advance(0.3f);  // lands on "Cut"
  EXPECT_EQ(seen, (std::vector<std::string>{"Wave", "Cut"}));
  tl->Advance(1.0f);
  // The time is 0.7 + 0.3 + 1 = 2 s. The track starts at 1 s, so its clip is 1 s in, halfway from
  // z 0 to 10.
  EXPECT_NEAR(cam.node().localPosition().z, 5.0f, 1e-4f);
  tl->Advance(5.0f);
  // Already past the 3 s duration, so a second end signal would show up here.
  tl->Advance(1.0f);
  EXPECT_EQ(ends, 1);
  EXPECT_TRUE(tl->finished());
  EXPECT_EQ(seen.size(), 2u);
  tl->Play();  // replays from the start
  // 3.5 s covers the whole 3 s again, which doubles both the end count and the markers seen.
  w.RunFor(3.5, 0.1);
  EXPECT_EQ(ends, 2);
  EXPECT_EQ(seen.size(), 4u);
}

TEST(Timeline, StoppedEarlyItSignalsNoEnd) {
  World w;
  int ends = 0;
  Timeline* tl = nullptr;
  w.Build("Cutscene", [&](Object& o) {
    tl = &o.AddComponent<Timeline>();
    tl->duration = 2.0f;
    tl->onEnd.AddListener([&] { ++ends; });
  });
  w.RunFor(1.0, 0.1);
  tl->Stop();  // e.g. the skip button
  w.RunFor(2.0, 0.1);
  EXPECT_EQ(ends, 0);
  EXPECT_FALSE(tl->finished());
  // The 2 s run after Stop must not have moved the time; the tolerance is just over half a 0.1 s
  // frame.
  EXPECT_NEAR(tl->time(), 1.0f, 0.051f);
}
