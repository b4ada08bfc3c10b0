#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/physics/physics_world.h"
#include "engine/physics/scenes/two_wheel_rig.h"
#include "physics_test_util.h"

namespace engine {
namespace {

using test::kDt;
using test::StepFor;

struct Seen {
  std::string trigger;
  std::string other;
  ContactPhase phase;
  bool operator==(const Seen&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Seen& s) {
  return os << s.trigger << "/" << s.other << (s.phase == ContactPhase::Enter ? " enter" : " exit");
}

// A ball flying through trigger volumes, stepping like the game does.
class TriggerScene : public testing::Test {
 protected:
  void LaunchBall(glm::vec3 from, glm::vec3 velocity, float radius = 0.3f) {
    PhysicsBodyDesc desc;
    desc.position = from;
    desc.useGravity = false;
    ball_ = world_.CreateBody(desc);
    ballCollider_ = world_.CreateCollider({.shape = ColliderSphere{radius}, .tag = "Player"}, ball_.get());
    ball_->SetLinearVelocity(velocity);
  }
  std::unique_ptr<Collider> Trigger(glm::vec3 at, glm::vec3 halfExtents, std::string tag,
                                    glm::quat rotation = glm::quat(1, 0, 0, 0)) {
    return world_.CreateCollider({.shape = ColliderBox{halfExtents},
                                  .localPosition = at,
                                  .localRotation = rotation,
                                  .tag = std::move(tag),
                                  .isTrigger = true});
  }
  // Steps and records drained events; also notes the ball's z at each event.
  std::vector<Seen> Run(float seconds, std::vector<float>* zAtEvent = nullptr) {
    std::vector<Seen> seen;
    for (int i = 0; i < test::Steps(seconds); ++i) {
      world_.Step(kDt);
      for (const TriggerEvent& e : world_.TakeTriggerEvents()) {
        seen.push_back({e.trigger->Tag(), e.other->Tag(), e.phase});
        if (zAtEvent != nullptr) zAtEvent->push_back(ball_->Position().z);
      }
    }
    return seen;
  }

  PhysicsWorld world_;
  std::unique_ptr<PhysicsBody> ball_;
  std::unique_ptr<Collider> ballCollider_;
};

TEST_F(TriggerScene, PassingThroughEntersAndExitsExactlyOnce) {
  for (const float speed : {2.0f, 10.0f, 25.0f}) {
    SCOPED_TRACE(testing::Message() << "speed " << speed);
    auto checkpoint = Trigger({0.0f, 0.0f, 10.0f}, {2.0f, 2.0f, 1.0f}, "CheckPoint");
    LaunchBall({0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, speed});
    std::vector<float> z;
    const auto seen = Run(20.0f / speed, &z);
    const std::vector<Seen> expected = {{"CheckPoint", "Player", ContactPhase::Enter},
                                        {"CheckPoint", "Player", ContactPhase::Exit}};
    EXPECT_EQ(seen, expected);
    ASSERT_EQ(z.size(), 2u);
    // Reported in the step after the overlap began / ended (contacts run before the move).
    const float stepTravel = speed * kDt;
    EXPECT_GE(z[0], 9.0f - 0.3f);
    EXPECT_LE(z[0], 9.0f - 0.3f + 2.0f * stepTravel + 1e-3f);
    EXPECT_GE(z[1], 11.0f + 0.3f);
    EXPECT_LE(z[1], 11.0f + 0.3f + 2.0f * stepTravel + 1e-3f);
  }
}

// A trigger rotated 45°: a ball in the corner of its bounding box is outside it.
TEST_F(TriggerScene, OverlapIsExactNotBoundingBox) {
  auto diamond = Trigger({2.0f, 0.0f, 10.0f}, {1.0f, 1.0f, 1.0f}, "Fall",
                         glm::angleAxis(glm::radians(45.0f), glm::vec3(0, 1, 0)));
  // Bounding box x, z in [0.59, 3.41] x [8.59, 11.41]; the face nearest the corner is
  // the plane x + z = 10.59, 0.56 m from the ball's centre.
  LaunchBall({0.9f, 0.0f, 8.9f}, {}, 0.2f);
  EXPECT_TRUE(Run(0.5f).empty());
  ball_->SetPosition({1.5f, 0.0f, 9.5f});
  EXPECT_EQ(Run(0.1f), (std::vector<Seen>{{"Fall", "Player", ContactPhase::Enter}}));
}

TEST_F(TriggerScene, DisabledColliderGivesNoEntry) {
  struct Case {
    bool disableBall;
    bool disableTrigger;
  } cases[] = {{true, false}, {false, true}};
  for (const Case& c : cases) {
    auto finish = Trigger({0.0f, 0.0f, 5.0f}, {2.0f, 2.0f, 1.0f}, "Finish");
    LaunchBall({0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 10.0f});
    if (c.disableBall) ballCollider_->SetEnabled(false);
    if (c.disableTrigger) finish->SetEnabled(false);
    EXPECT_TRUE(Run(1.0f).empty()) << c.disableBall << c.disableTrigger;
  }
}

// Disabling is an exit (after the next step); enabling again is a fresh entry.
TEST_F(TriggerScene, DisablingInsideYieldsExitThenReentry) {
  auto water = Trigger({0.0f, 0.0f, 0.0f}, {2.0f, 2.0f, 2.0f}, "Water");
  LaunchBall({0.0f, 0.0f, 0.0f}, {});
  EXPECT_EQ(Run(0.1f), (std::vector<Seen>{{"Water", "Player", ContactPhase::Enter}}));
  ballCollider_->SetEnabled(false);
  EXPECT_EQ(Run(0.1f), (std::vector<Seen>{{"Water", "Player", ContactPhase::Exit}}));
  ballCollider_->SetEnabled(true);
  EXPECT_EQ(Run(0.1f), (std::vector<Seen>{{"Water", "Player", ContactPhase::Enter}}));
  water->SetEnabled(false);
  EXPECT_EQ(Run(0.1f), (std::vector<Seen>{{"Water", "Player", ContactPhase::Exit}}));
}

// Destroying gives no exit, and queued events naming it are dropped.
TEST_F(TriggerScene, DestroyingInsideDropsItsEventsWithoutExit) {
  auto water = Trigger({0.0f, 0.0f, 0.0f}, {2.0f, 2.0f, 2.0f}, "Water");
  LaunchBall({0.0f, 0.0f, 0.0f}, {});
  world_.Step(kDt);  // the Enter is queued, not drained
  ballCollider_.reset();
  EXPECT_TRUE(world_.TakeTriggerEvents().empty());
  StepFor(world_, 0.1f);
  EXPECT_TRUE(world_.TakeTriggerEvents().empty());
}

// A trigger carried by a moving (kinematic) body finds a resting ball and a static block.
TEST_F(TriggerScene, TriggerOnAMovingBodySweepsOverWhatItMeets) {
  LaunchBall({0.0f, 0.0f, 5.0f}, {});
  auto block = world_.CreateCollider({.shape = ColliderBox{glm::vec3(0.5f)}, .localPosition = {0, 0, 12}, .tag = "Block"});
  PhysicsBodyDesc desc;
  desc.isKinematic = true;
  auto carrier = world_.CreateBody(desc);
  auto boost = world_.CreateCollider(
      {.shape = ColliderBox{{1.0f, 1.0f, 0.5f}}, .tag = "Boost", .isTrigger = true}, carrier.get());
  std::vector<Seen> seen;
  for (int i = 0; i < 200; ++i) {
    carrier->MovePosition({0.0f, 0.0f, 0.1f * static_cast<float>(i)});
    world_.Step(kDt);
    for (const TriggerEvent& e : world_.TakeTriggerEvents()) seen.push_back({e.trigger->Tag(), e.other->Tag(), e.phase});
  }
  EXPECT_EQ(seen, (std::vector<Seen>{{"Boost", "Player", ContactPhase::Enter},
                                     {"Boost", "Player", ContactPhase::Exit},
                                     {"Boost", "Block", ContactPhase::Enter},
                                     {"Boost", "Block", ContactPhase::Exit}}));
}

// A body that falls asleep inside a trigger stays inside: no exit while it sleeps.
TEST_F(TriggerScene, SleepingInsideKeepsTheOverlap) {
  auto ground = scenes::BuildGround(world_);
  auto zone = Trigger({0.0f, 1.0f, 0.0f}, {2.0f, 2.0f, 2.0f}, "Zone");
  PhysicsBodyDesc desc;
  desc.position = {0.0f, 0.5f, 0.0f};
  ball_ = world_.CreateBody(desc);
  ballCollider_ = world_.CreateCollider({.shape = ColliderBox{glm::vec3(0.5f)}, .tag = "Player"}, ball_.get());
  EXPECT_EQ(Run(5.0f), (std::vector<Seen>{{"Zone", "Player", ContactPhase::Enter}}));
  EXPECT_TRUE(ball_->IsSleeping());
  ball_->AddForce({0.0f, 0.0f, 5000.0f}, ForceMode::Impulse);
  EXPECT_FALSE(ball_->IsSleeping());
  EXPECT_EQ(Run(1.0f), (std::vector<Seen>{{"Zone", "Player", ContactPhase::Exit}}));
}

TEST(CollisionEvents, LandingReportsOneEnterWithImpactDataAndLiftingAnExit) {
  PhysicsWorld world;
  auto ground = scenes::BuildGround(world);
  PhysicsBodyDesc desc;
  desc.mass = 10.0f;
  desc.position = {0.0f, 1.5f, 0.0f};
  auto body = world.CreateBody(desc);
  auto box = world.CreateCollider({.shape = ColliderBox{glm::vec3(0.5f)}, .tag = "Crate"}, body.get());
  std::vector<CollisionEvent> events;
  for (int i = 0; i < test::Steps(2.0f); ++i) {
    world.Step(kDt);
    for (const CollisionEvent& e : world.TakeCollisionEvents()) events.push_back(e);
  }
  ASSERT_EQ(events.size(), 1u);
  const CollisionEvent& e = events[0];
  EXPECT_EQ(e.phase, ContactPhase::Enter);
  EXPECT_EQ(e.a, ground.get());  // created first
  EXPECT_EQ(e.b, box.get());
  EXPECT_NEAR(e.normal.y, -1.0f, 1e-3f);            // from the crate towards the ground
  // Ground minus crate, upwards: √(2·g·1 m) plus up to a step of gravity.
  EXPECT_NEAR(e.relativeVelocity.y, 4.5f, 0.4f);
  EXPECT_GT(e.impulse, 10.0f * 3.0f);               // stops most of 10 kg × 4.4 m/s
  EXPECT_NEAR(e.point.y, 0.0f, 0.05f);

  body->SetPosition({0.0f, 3.0f, 0.0f});
  world.Step(kDt);
  const auto after = world.TakeCollisionEvents();
  ASSERT_EQ(after.size(), 1u);
  EXPECT_EQ(after[0].phase, ContactPhase::Exit);
}

}  // namespace
}  // namespace engine
