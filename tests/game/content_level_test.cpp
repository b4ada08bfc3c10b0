#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/path/path_components.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/collider_component.h"
#include "engine/physics/physics_scene.h"
#include "game/content/autopilot.h"
#include "game/content/content_library.h"
#include "tests/game/shipped_content.h"
#include "game/content/content_parse.h"
#include "game/content/course_geometry.h"
#include "game/content/level_builder.h"
#include "tests/game/game_fixture.h"

using namespace game::content;
using testing_support::GameTest;

namespace {

using testing_support::Shipped;

const LevelData& Level(const std::string& name) {
  for (const LevelData& l : Shipped().levels)
    if (l.name == name) return l;
  ADD_FAILURE() << "no level " << name;
  return Shipped().levels.front();
}

class LevelTemplates : public GameTest {
protected:
  float GroundAt(glm::vec3 above) {
    auto hit = engine::PhysicsOf(world())->Raycast(above, {0, -1, 0}, 30.0f);
    return hit ? hit->hit.point.y : -1e9f;
  }
};

// The level record's layout: the finish place first, the stunt group second; tagged
// checkpoints with their marker as first child; the tagged volumes and the paths.
TEST_F(LevelTemplates, ChildrenTagsAndPathsAreWhereTheGameLooks) {
  const LevelData& data = Level("Camera Canyon");
  engine::Object& root = world().Instantiate(LevelTemplate(data));
  ASSERT_GE(root.node().childCount(), 2u);
  EXPECT_EQ(root.node().child(0)->object().name, "FinishPos");
  EXPECT_EQ(root.node().child(0)->position(), data.finish);
  EXPECT_EQ(root.node().child(1)->object().name, "Stunts");
  EXPECT_EQ(root.node().child(1)->childCount(), data.stunts.size());
  engine::Object* finish = root.Find("FinishPos/FinishLine");
  ASSERT_NE(finish, nullptr);
  EXPECT_EQ(finish->tag, "Finish");
  EXPECT_TRUE(finish->GetComponent<engine::BoxCollider>()->isTrigger);
  const LevelContent& content = *root.GetComponent<LevelContent>();
  ASSERT_EQ(content.checkpoints.size(), data.checkpoints.size());
  for (engine::Object* cp : content.checkpoints) {
    EXPECT_EQ(cp->tag, "CheckPoint");
    EXPECT_EQ(cp->node().child(0)->object().name, "Marker");
  }
  EXPECT_NE(root.Find("Triggers/FallCatch"), nullptr);
  EXPECT_EQ(root.Find("Triggers/FallCatch")->tag, "Fall");
  EXPECT_NE(root.Find("Triggers/HighView"), nullptr);
  ASSERT_NE(content.mainPath, nullptr);
  EXPECT_EQ(content.mainPath->GetComponent<engine::PathComponent>()->spline.points().size(), data.path->points.size());
  EXPECT_EQ(content.Waypoints().size(), data.path->points.size());
}

// Scenery has no collider; the road, ramps and curves do, with their tops where the
// data puts them (a curve's surface rises by its `rise` and banks by its `bank`).
TEST_F(LevelTemplates, TheCourseIsSolidWhereItIsDrawn) {
  const LevelData& data = Level("Winding Road");
  world().Instantiate(LevelTemplate(data));
  Frames(1);
  for (const PieceData& p : data.pieces) {
    if (p.type != "curve") continue;
    // The centre line at the start and at the end of the turn.
    EXPECT_NEAR(GroundAt(p.position + glm::vec3(0, 5, 0) + engine::math::Euler(p.rotation) * glm::vec3(0, 0, 0.5f)),
                p.position.y, 0.05f)
        << p.name;
    const glm::vec3 end = p.position + engine::math::Euler(p.rotation) * CurveEnd(p);
    EXPECT_NEAR(end.y, p.position.y + p.rise, 1e-3f);
    const glm::vec3 back = engine::math::Euler(0, p.rotation.y + p.angle, 0) * glm::vec3(0, 0, -0.5f);
    EXPECT_NEAR(GroundAt(end + back + glm::vec3(0, 5, 0)), end.y, 0.05f) << p.name;
  }
  engine::Object* kerb = nullptr;
  for (engine::Object* r : world().roots())
    if (!kerb) kerb = r->Find("Course/Kerb2");
  ASSERT_NE(kerb, nullptr);
  EXPECT_EQ(kerb->GetComponent<engine::ColliderComponent>(), nullptr);
}

// A moving track piece: placed low, its tween lifts it flush with the road, collider and all.
TEST_F(LevelTemplates, ARisingBridgeCarriesItsColliderIntoPlace) {
  const LevelData& data = Level("Rising Bridges");
  engine::Object& root = world().Instantiate(LevelTemplate(data));
  const LevelContent& content = *root.GetComponent<LevelContent>();
  ASSERT_EQ(content.animatedTracks.size(), 2u);
  engine::Object& bridge = *content.animatedTracks[0];
  const glm::vec3 top = bridge.node().position() + glm::vec3(0, 0.5f + 6.0f + 3.0f, 0);
  Frames(2);
  EXPECT_LT(GroundAt(top), -5.0f);  // still down
  Frames(180);
  EXPECT_NEAR(bridge.node().position().y, -0.5f, 1e-3f);
  EXPECT_NEAR(GroundAt(top), 0.0f, 0.02f);
}

}  // namespace

namespace {

// The opening fly-by plays first: the vehicle appears and the clock starts when its
// "End" event comes, and the ride then goes to the finish.
TEST_F(LevelTemplates, TheOpeningCutscenePlaysBeforeTheVehicleAppears) {
  const LevelData& data = Level("Grand Opening");
  ASSERT_TRUE(data.cutscene);
  LevelRide& ride = StartRide(world(), data, *Shipped().vehicles[0], /*cutscene=*/true);
  engine::WeakRef<LevelRide> keep = &ride;
  Frames(60 * 4);
  EXPECT_TRUE(ride.waiting);
  EXPECT_FALSE(ride.vehicle->activeSelf());
  EXPECT_FLOAT_EQ(ride.report.time, 0.0f);
  Frames(static_cast<int>(60 * (data.cutscene->duration - 4.0f)) + 2);
  EXPECT_FALSE(ride.waiting);
  EXPECT_TRUE(ride.vehicle->activeSelf());
  for (int i = 0; i < 60 * 90 && keep && !keep->done; ++i) Frames(1);
  EXPECT_TRUE(ride.report.finished) << ride.report.Line();
}

}  // namespace
