// The physics scene as a world service: contact handlers that change their own object,
// and a scene that goes before its world (these crashed under AddressSanitizer when
// events walked the live component list and the scene left its service and hook behind).
#include <gtest/gtest.h>

#include <memory>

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

}  // namespace
}  // namespace engine
