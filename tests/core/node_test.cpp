#include <gtest/gtest.h>

#include <glm/gtc/epsilon.hpp>

#include "engine/core/math.h"
#include "engine/core/world.h"

using namespace engine;

namespace {

bool Near(const glm::vec3& a, const glm::vec3& b, float eps = 1e-4f) {
  return glm::all(glm::epsilonEqual(a, b, eps));
}

TEST(MathTest, EulerRoundTripsAndComposesYXZ) {
  const glm::vec3 cases[] = {{0, 0, 0}, {10, 20, 30}, {350, 5, 275}, {45, 180, 0}, {0, 90, 0}, {80, 0, 120}};
  for (const glm::vec3& e : cases) {
    glm::quat q = math::Euler(e);
    glm::quat back = math::Euler(math::EulerAngles(q));
    EXPECT_GT(std::fabs(glm::dot(q, back)), 0.9999f) << e.x << "," << e.y << "," << e.z;
  }
  // Yaw 90 turns forward into right.
  EXPECT_TRUE(Near(math::Euler(0, 90, 0) * math::kForward, math::kRight));
  // Roll reads back in [0, 360).
  EXPECT_NEAR(math::EulerAngles(math::Euler(0, 0, -30)).z, 330.0f, 1e-3f);
}

TEST(MathTest, AngleHelpers) {
  EXPECT_FLOAT_EQ(math::DeltaAngle(350, 10), 20);
  EXPECT_FLOAT_EQ(math::DeltaAngle(10, 350), -20);
  EXPECT_FLOAT_EQ(math::LerpAngle(350, 10, 0.5f), 360);
  EXPECT_FLOAT_EQ(math::MoveTowards(0, 10, 3), 3);
  EXPECT_FLOAT_EQ(math::MoveTowards(9, 10, 3), 10);
  EXPECT_FLOAT_EQ(math::Repeat(-30, 360), 330);
  float v = 0;
  float a = 0;
  for (int i = 0; i < 200; ++i) a = math::SmoothDampAngle(a, 90, v, 0.3f, 0.02f);
  EXPECT_NEAR(a, 90, 0.01f);
}

TEST(NodeTest, ParentingKeepsWorldPlacement) {
  World w;
  Object& parent = w.CreateObject("P");
  parent.node().SetLocalPosition({10, 0, 0});
  parent.node().SetLocalRotation(math::Euler(0, 90, 0));
  Object& child = w.CreateObject("C");
  child.node().SetPosition({10, 0, 5});
  child.node().SetParent(&parent.node());
  EXPECT_TRUE(Near(child.node().position(), {10, 0, 5}));
  EXPECT_TRUE(Near(child.node().localPosition(), {-5, 0, 0}));
  EXPECT_TRUE(Near(parent.node().TransformPoint({0, 0, 1}), {11, 0, 0}));
  EXPECT_TRUE(Near(parent.node().InverseTransformPoint({11, 0, 0}), {0, 0, 1}));
  child.node().SetParent(nullptr);
  EXPECT_TRUE(Near(child.node().position(), {10, 0, 5}));
  EXPECT_EQ(parent.childCount(), 0u);
}

TEST(NodeTest, ReparentingUnderInactiveParentDeactivates) {
  struct Counter : Component {
    int disables = 0;
    void OnDisable() override { ++disables; }
  };
  World w;
  Object& hidden = w.CreateObject("Hidden");
  hidden.SetActive(false);
  Object& o = w.CreateObject("O");
  auto& c = o.AddComponent<Counter>();
  o.node().SetParent(&hidden.node());
  EXPECT_FALSE(o.activeInHierarchy());
  EXPECT_EQ(c.disables, 1);
}

}  // namespace

namespace {

// World placements are cached; every way a placement can change is seen on the next read.
TEST(NodeCacheTest, PlacementFollowsEveryChangeUpTheChain) {
  World w;
  Object& a = w.CreateObject("a");
  Object& b = w.CreateObject("b", &a);
  Object& c = w.CreateObject("c", &b);
  Object& other = w.CreateObject("other");
  c.node().SetLocalPosition({1, 0, 0});
  EXPECT_TRUE(Near(c.node().position(), {1, 0, 0}));
  a.node().SetLocalPosition({0, 5, 0});  // the root moves
  EXPECT_TRUE(Near(c.node().position(), {1, 5, 0}));
  b.node().SetLocalRotation(math::Euler(0, 90, 0));  // the middle turns
  EXPECT_TRUE(Near(c.node().position(), {0, 5, -1}));
  EXPECT_TRUE(Near(c.node().forward(), math::kRight));
  b.node().SetLocalScale(glm::vec3(2.0f));  // and grows
  EXPECT_TRUE(Near(c.node().position(), {0, 5, -2}));
  EXPECT_TRUE(Near(c.node().InverseTransformPoint({0, 5, -2}), {0, 0, 0}));
  other.node().SetLocalPosition({10, 0, 0});
  c.node().SetParent(&other.node(), false);  // a new parent, local values kept
  EXPECT_TRUE(Near(c.node().position(), {11, 0, 0}));
  c.node().SetPosition({3, 3, 3});  // a world placement written back
  EXPECT_TRUE(Near(c.node().position(), {3, 3, 3}));
  EXPECT_TRUE(Near(c.node().localPosition(), {-7, 3, 3}));
}

// A watcher hears a node's placement go stale: once per change until the placement is
// read again, through the parent chain, and not after it removed itself.
TEST(NodeCacheTest, WatcherHearsEachChangeOnceUntilTheNextRead) {
  struct Count : Node::Watcher {
    int calls = 0;
    void OnPlacementChanged(Node&) override { ++calls; }
  };
  World w;
  Object& root = w.CreateObject("root");
  Object& leaf = w.CreateObject("leaf", &root);
  Count count;
  leaf.node().position();  // clean before watching
  leaf.node().AddWatcher(&count);
  leaf.node().AddWatcher(&count);  // once is enough
  leaf.node().SetLocalPosition({0, 0, 0});  // no change: nothing to hear
  EXPECT_EQ(count.calls, 0);
  root.node().SetLocalPosition({1, 0, 0});
  root.node().SetLocalPosition({2, 0, 0});  // still stale: not heard again
  EXPECT_EQ(count.calls, 1);
  EXPECT_TRUE(Near(leaf.node().position(), {2, 0, 0}));
  leaf.node().SetLocalRotation(math::Euler(0, 90, 0));
  EXPECT_EQ(count.calls, 2);
  leaf.node().rotation();
  leaf.node().RemoveWatcher(&count);
  root.node().SetLocalPosition({3, 0, 0});
  EXPECT_EQ(count.calls, 2);
}

}  // namespace
