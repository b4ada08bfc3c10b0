// The world calls each per-step and per-frame hook only on components that implement
// it, keeping the order of creation among them and across disable, re-enable and
// destruction.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/world.h"

using namespace engine;

namespace {

std::vector<std::string> g_log;

struct FrameOnly : Component {
  std::string id;
  explicit FrameOnly(std::string i) : id(std::move(i)) {}
  void OnFrame() override { g_log.push_back(id + ".frame"); }
};
struct LateOnly : Component {
  std::string id;
  explicit LateOnly(std::string i) : id(std::move(i)) {}
  void OnLateFrame() override { g_log.push_back(id + ".late"); }
};
struct Idle : Component {};
// Implements the frame hook through a class in between that does not.
struct Middle : Component {};
struct DerivedFrame : Middle {
  void OnFrame() override { g_log.push_back("derived.frame"); }
};

TEST(WorldPasses, OnlyImplementersAreCalledInCreationOrderAcrossFrames) {
  g_log.clear();
  World world;
  world.CreateObject("a").AddComponent<FrameOnly>("a");
  world.CreateObject("idle").AddComponent<Idle>();
  Object& b = world.CreateObject("b");
  b.AddComponent<LateOnly>("b");
  world.CreateObject("c").AddComponent<FrameOnly>("c");
  world.CreateObject("d").AddComponent<DerivedFrame>();
  for (int i = 0; i < 3; ++i) world.Frame(0.02);
  std::vector<std::string> one{"a.frame", "c.frame", "derived.frame", "b.late"};
  std::vector<std::string> expected;
  for (int i = 0; i < 3; ++i) expected.insert(expected.end(), one.begin(), one.end());
  EXPECT_EQ(g_log, expected);

  // Disabled and enabled again, destroyed: the others keep their order.
  g_log.clear();
  b.GetComponent<LateOnly>()->SetEnabled(false);
  world.Frame(0.02);
  b.GetComponent<LateOnly>()->SetEnabled(true);
  world.Find("a")->Destroy();
  world.Frame(0.02);
  EXPECT_EQ(g_log, (std::vector<std::string>{"a.frame", "c.frame", "derived.frame", "c.frame", "derived.frame",
                                             "b.late"}));
}

TEST(WorldPasses, ComponentsAddedInABuildAreAwakenedOnce) {
  g_log.clear();
  World world;
  int creates = 0;
  struct Counter : Component {
    int* n = nullptr;
    void OnCreate() override { ++*n; }
  };
  world.Build("root", [&](Object& root) {
    for (int i = 0; i < 3; ++i) root.AddComponent<Counter>().n = &creates;
    Object& child = world.CreateObject("child", &root);
    child.AddComponent<Counter>().n = &creates;
    child.AddComponent<FrameOnly>("child");
  });
  EXPECT_EQ(creates, 4);
  world.Frame(0.02);
  EXPECT_EQ(g_log, (std::vector<std::string>{"child.frame"}));
}

}  // namespace
