// The physics scene as a world service: contact handlers that change their own object,
// and a scene that goes before its world (these crashed under AddressSanitizer when
// events walked the live component list and the scene left its service and hook behind).
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/collision.h"
#include "engine/physics/physics_body.h"
#include "engine/physics/physics_scene.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/sphere_collider.h"

namespace engine {
namespace {

struct Marker : Component {};

// Adds components to its own object from inside the contact handlers.
struct Grower : Component {
  int enters = 0, collisions = 0;
  void Grow() {
    for (int i = 0; i < 16; ++i) object().AddComponent<Marker>();
  }
  void OnTriggerEnter(ColliderComponent&) override {
    ++enters;
    Grow();
  }
  void OnCollision(const Collision& c) override {
    if (!c.enter) return;
    ++collisions;
    Grow();
  }
};

struct Counter : Component {
  int enters = 0, collisions = 0;
  void OnTriggerEnter(ColliderComponent&) override { ++enters; }
  void OnCollision(const Collision& c) override { collisions += c.enter ? 1 : 0; }
};

// A ball falling onto a box; `trigger` makes the box a trigger volume.
Object& DropBall(World& w, bool trigger) {
  w.Build("Box", [&](Object& o) {
    o.node().SetPosition({0, 0, 0});
    auto& box = o.AddComponent<BoxCollider>();
    box.size = {4, 1, 4};
    box.isTrigger = trigger;
    o.AddComponent<Grower>();
    o.AddComponent<Counter>();
  });
  return w.Build("Ball", [](Object& o) {
    o.node().SetPosition({0, 2, 0});
    o.AddComponent<Rigidbody>();
    o.AddComponent<SphereCollider>().radius = 0.3f;
  });
}

TEST(PhysicsSceneEvents, HandlersThatAddComponentsToTheirOwnObject) {
  for (bool trigger : {true, false}) {
    SCOPED_TRACE(trigger ? "trigger" : "collision");
    World w;
    PhysicsScene scene(w);
    DropBall(w, trigger);
    w.RunFor(1.5);
    Object* box = w.Find("Box");
    ASSERT_NE(box, nullptr);
    auto* grower = box->GetComponent<Grower>();
    auto* counter = box->GetComponent<Counter>();
    EXPECT_EQ(trigger ? grower->enters : grower->collisions, 1);
    // The component after the grower still got the event; the added ones wait for the next.
    EXPECT_EQ(trigger ? counter->enters : counter->collisions, 1);
    EXPECT_EQ(box->components().size(), 3u + 16u);
  }
}

TEST(PhysicsSceneLifetime, SceneThatGoesBeforeItsWorldWithdrawsItself) {
  World w;
  auto scene = std::make_unique<PhysicsScene>(w);
  Object& ball = DropBall(w, false);
  w.RunFor(0.2);
  ASSERT_NE(ball.GetComponent<Rigidbody>()->body(), nullptr);
  scene.reset();
  EXPECT_EQ(PhysicsOf(w), nullptr);
  w.RunFor(0.2);      // no step hook left behind
  w.DestroyNow(ball);  // the body's component finds no scene to leave
  // The world's own teardown destroys the box the same way.
}

TEST(PhysicsSceneLifetime, WorldOwnsAnInstalledScene) {
  auto w = std::make_unique<World>();
  PhysicsScene& scene = w->Install<PhysicsScene>(*w);
  EXPECT_EQ(PhysicsOf(*w), &scene);
  DropBall(*w, false);
  w->RunFor(0.5);
  w.reset();  // objects first (their OnDestroy still reaches the scene), then the scene
}

// A static collider is synced only after its node tells it of a change: every way of
// moving one is seen by a cast after the next physics step, and unmoved colliders stay.
struct StaticSyncCase {
  std::string name;
  std::function<void(Object& box, Object& parent, Object& other)> move;
  glm::vec3 expectedHit;  // where a ray straight down finds the moved slab's top
};

TEST(PhysicsSceneStaticSync, EveryWayOfMovingAStaticColliderIsSeenAfterTheNextStep) {
  const std::vector<StaticSyncCase> cases = {
      {"own local position", [](Object& b, Object&, Object&) { b.node().SetLocalPosition({20, 0, 0}); }, {20, 0.5f, 0}},
      {"world position", [](Object& b, Object&, Object&) { b.node().SetPosition({20, 0, 0}); }, {20, 0.5f, 0}},
      {"translated", [](Object& b, Object&, Object&) { b.node().Translate({20, 0, 0}); }, {20, 0.5f, 0}},
      {"parent moved", [](Object&, Object& p, Object&) { p.node().SetLocalPosition({20, 0, 0}); }, {20, 0.5f, 0}},
      {"parent turned", [](Object&, Object& p, Object&) { p.node().SetLocalRotation(math::Euler(0, 0, 90)); },
       {0, 1, 0}},
      {"turned on its own axes", [](Object& b, Object&, Object&) { b.node().Rotate({0, 0, 90}); }, {0, 1, 0}},
      {"new parent, local values kept",
       [](Object& b, Object&, Object& o) { b.node().SetParent(&o.node(), false); }, {20, 0.5f, 0}},
      {"moved while inactive, then shown",
       [](Object& b, Object& p, Object&) {
         b.SetActive(false);
         p.node().SetLocalPosition({20, 0, 0});
         b.SetActive(true);
       },
       {20, 0.5f, 0}},
      {"moved twice, back to its place, then on", [](Object& b, Object&, Object&) {
         b.node().SetLocalPosition({5, 0, 0});
         b.node().SetLocalPosition({0, 0, 0});
         b.node().SetLocalPosition({20, 0, 0});
       },
       {20, 0.5f, 0}},
  };
  for (const StaticSyncCase& c : cases) {
    SCOPED_TRACE(c.name);
    World w;
    PhysicsScene scene(w);
    Object& other = w.CreateObject("Other");
    other.node().SetLocalPosition({20, 0, 0});
    Object& parent = w.CreateObject("Parent");
    Object* box = nullptr;
    w.Build("Box", [&](Object& o) {
      box = &o;
      o.AddComponent<BoxCollider>().size = {2, 1, 2};
      o.AddComponent<BoxCollider>().size = {2, 1, 2};  // a second collider on the same node
    }, &parent);
    // A neighbour that never moves keeps its place through all of it.
    w.Build("Still", [](Object& o) {
      o.node().SetLocalPosition({-20, 0, 0});
      o.AddComponent<BoxCollider>().size = {2, 1, 2};
    });
    w.Frame(0.02);
    c.move(*box, parent, other);
    w.Frame(0.02);
    auto hit = scene.Raycast(c.expectedHit + glm::vec3(0, 10, 0), {0, -1, 0}, 30.0f);
    ASSERT_TRUE(hit.has_value());
    EXPECT_NEAR(hit->hit.point.x, c.expectedHit.x, 1e-3f);
    EXPECT_NEAR(hit->hit.point.y, c.expectedHit.y, 1e-3f);
    EXPECT_EQ(&hit->collider->object(), box);
    if (c.expectedHit.x != 0.0f) {
      EXPECT_FALSE(scene.Raycast({0, 10, 0}, {0, -1, 0}, 30.0f).has_value());
    }
    auto still = scene.Raycast({-20, 10, 0}, {0, -1, 0}, 30.0f);
    ASSERT_TRUE(still.has_value());
    EXPECT_NEAR(still->hit.point.y, 0.5f, 1e-3f);
    // Moved and destroyed in one step: nothing is left to sync.
    box->node().SetLocalPosition({40, 0, 0});
    box->Destroy();
    w.Frame(0.02);
  }
}

}  // namespace
}  // namespace engine
