// The work observer a benchmark splits a frame's time with: the world brackets its calls
// into components and hooks, the physics world its hand-offs to Bullet and the wheel
// model, properly nested, so exclusive times add up to the frame.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/collision.h"
#include "engine/physics/physics_scene.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/sphere_collider.h"
#include "engine/physics/wheel_collider.h"

namespace engine {
namespace {

const char* Name(Work w) {
  switch (w) {
    case Work::Component: return "component";
    case Work::Hook: return "hook";
    case Work::PhysicsStepHook: return "physics";
    case Work::Wheels: return "wheels";
    case Work::BulletStep: return "step";
    case Work::BulletStatics: return "statics";
    case Work::BulletCast: return "cast";
    case Work::BulletPose: return "pose";
  }
  return "?";
}

// Records each piece of work with the pieces it sits in ("physics/step").
struct Recorder : WorkObserver {
  std::vector<Work> open;
  std::vector<std::string> seen;
  bool mismatched = false;
  void WorkBegin(Work w) override {
    open.push_back(w);
    std::string path;
    for (Work o : open) path += (path.empty() ? "" : "/") + std::string(Name(o));
    seen.push_back(path);
  }
  void WorkEnd(Work w) override {
    if (open.empty() || open.back() != w) mismatched = true;
    if (!open.empty()) open.pop_back();
  }
  bool Saw(const std::string& path) const {
    for (const std::string& s : seen)
      if (s == path) return true;
    return false;
  }
};

// Casts a ray down every frame.
struct Looker : Component {
  int hits = 0;
  void OnFrame() override {
    if (PhysicsOf(world())->Raycast({0, 5, 0}, {0, -1, 0}, 10.0f)) ++hits;
  }
};

struct Bumped : Component {
  int collisions = 0;
  void OnCollision(const Collision& c) override { collisions += c.enter ? 1 : 0; }
};

TEST(WorkObserver, EveryPieceOfAFrameIsBracketedAndNested) {
  World w;
  PhysicsScene scene(w);
  Recorder rec;
  w.SetWorkObserver(&rec);
  scene.physics().SetWorkObserver(&rec);
  HookHandle late = w.AddHook(Phase::LateFrame, HookOrder::Test, [](double) {});
  w.Build("Ground", [](Object& o) {
    o.AddComponent<BoxCollider>().size = {20, 1, 20};
    o.AddComponent<Looker>();
    o.AddComponent<Bumped>();
  });
  w.Build("Ball", [](Object& o) {
    o.node().SetPosition({3, 1.5f, 0});
    o.AddComponent<Rigidbody>();
    o.AddComponent<SphereCollider>().radius = 0.3f;
  });
  w.Build("Cart", [&](Object& o) {
    o.node().SetPosition({-5, 1, 0});
    o.AddComponent<Rigidbody>();
    o.AddComponent<BoxCollider>().size = {1, 0.2f, 2};
    w.CreateObject("Wheel", &o).AddComponent<WheelCollider>();
  });
  w.RunFor(1.0);

  EXPECT_FALSE(rec.mismatched);
  EXPECT_TRUE(rec.open.empty());
  // OnStart and OnFrame, the component's ray, the ground handed to Bullet before the
  // first ray, the LateFrame hook, the physics scene's step with Bullet's step in it, the
  // wheel model and its probe, the collision handler.
  for (const char* path : {"component", "component/cast", "component/statics", "hook", "physics",
                           "physics/step", "physics/wheels", "physics/wheels/cast", "physics/component"})
    EXPECT_TRUE(rec.Saw(path)) << path;
  EXPECT_GT(w.Find("Ground")->GetComponent<Looker>()->hits, 0);
  EXPECT_EQ(w.Find("Ground")->GetComponent<Bumped>()->collisions, 1);

  // Taken off, it hears nothing more.
  w.SetWorkObserver(nullptr);
  scene.physics().SetWorkObserver(nullptr);
  const std::size_t before = rec.seen.size();
  w.RunFor(0.2);
  EXPECT_EQ(rec.seen.size(), before);
}

}  // namespace
}  // namespace engine
