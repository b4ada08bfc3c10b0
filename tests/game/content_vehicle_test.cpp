/*
 * Checks the shipped vehicle files from three sides. The first vehicle is built from its data and
 * compared part by part with the bike built in code. The whole list is then checked as plain data
 * for order, price and handling, with nothing instantiated. Last, each vehicle is ridden through
 * the first level, which shows that its numbers also work in the physics.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <iostream>

#include <glm/gtc/quaternion.hpp>

#include "engine/core/object.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/rigidbody.h"
#include "game/content/autopilot.h"
#include "game/content/content_library.h"
#include "tests/game/shipped_content.h"
#include "game/content/vehicle_builder.h"
#include "game/vehicle/bike_control.h"
#include "game/vehicle/bike_template.h"
#include "tests/game/game_fixture.h"

using namespace game::content;
using testing_support::GameTest;

namespace {

using testing_support::Shipped;

using VehicleFiles = GameTest;

// Vehicle 0's file is the bike the code built before vehicles were data.
TEST_F(VehicleFiles, VehicleZeroIsTheStandardBike) {
  ASSERT_TRUE(Shipped().vehicles[0]);
  // Both bikes are instantiated in one world and no frame is run, so the comparison sees the
  // values as built, before any simulation moves them.
  engine::Object& coded = world().Instantiate(game::BikeTemplate());
  engine::Object& data = world().Instantiate(VehicleTemplate(*Shipped().vehicles[0]));
  const game::BikeControl& a = *coded.GetComponent<game::BikeControl>();
  const game::BikeControl& b = *data.GetComponent<game::BikeControl>();
  const game::BikeSetting &s = a.bikeSetting, &t = b.bikeSetting;
  EXPECT_EQ(s.gears, t.gears);
  // Pointers to members let one loop compare all the float settings. A float setting missing from
  // this list can differ between the two bikes without failing the test, so a new one belongs here
  // too.
  for (auto field : {&game::BikeSetting::maxWheelie, &game::BikeSetting::speedWheelie, &game::BikeSetting::slipBrake,
                     &game::BikeSetting::springs, &game::BikeSetting::dampers, &game::BikeSetting::bikePower,
                     &game::BikeSetting::shiftPower, &game::BikeSetting::brakePower, &game::BikeSetting::maxSteerAngle,
                     &game::BikeSetting::maxTurn, &game::BikeSetting::shiftDownRPM, &game::BikeSetting::shiftUpRPM,
                     &game::BikeSetting::idleRPM, &game::BikeSetting::stiffness, &game::BikeSetting::LimitBackwardSpeed,
                     &game::BikeSetting::LimitForwardSpeed})
    EXPECT_FLOAT_EQ(s.*field, t.*field);
  EXPECT_EQ(s.shiftCentre, t.shiftCentre);
  EXPECT_EQ(s.automaticGear, t.automaticGear);
  EXPECT_FLOAT_EQ(a.bikeWheels.setting.Radius, b.bikeWheels.setting.Radius);
  EXPECT_FLOAT_EQ(a.bikeWheels.setting.Weight, b.bikeWheels.setting.Weight);
  EXPECT_FLOAT_EQ(a.bikeWheels.setting.Distance, b.bikeWheels.setting.Distance);
  EXPECT_EQ(coded.Find("WheelFront")->node().localPosition(), data.Find("WheelFront")->node().localPosition());
  EXPECT_EQ(coded.Find("WheelBack")->node().localPosition(), data.Find("WheelBack")->node().localPosition());
  EXPECT_FLOAT_EQ(coded.GetComponent<engine::Rigidbody>()->mass, data.GetComponent<engine::Rigidbody>()->mass);
  EXPECT_FLOAT_EQ(coded.GetComponent<engine::Rigidbody>()->drag, data.GetComponent<engine::Rigidbody>()->drag);
  EXPECT_EQ(coded.GetComponent<engine::BoxCollider>()->size, data.GetComponent<engine::BoxCollider>()->size);
  for (const char* part : {"Steer", "Steer/GripL", "Steer/GripR", "MainBody/PegL", "MainBody/PegR",
                           "MainBody/BikerMan", "CameraTarget", "CameraViews/View1", "CameraViews/View2",
                           "CameraViews/View3"}) {
    // Stops the test at a part the data bike lacks, since the lines below dereference it.
    ASSERT_NE(data.Find(part), nullptr) << part;
    EXPECT_EQ(coded.Find(part)->node().localPosition(), data.Find(part)->node().localPosition()) << part;
    const glm::quat want = coded.Find(part)->node().localRotation(), got = data.Find(part)->node().localRotation();
    // A quaternion and its negative are the same rotation, so the absolute dot product is compared
    // with 1. It equals the cosine of half the angle between the two, so a tolerance of 1e-5
    // allows about half a degree.
    EXPECT_NEAR(std::fabs(glm::dot(want, got)), 1.0f, 1e-5f) << part;
  }
  EXPECT_EQ(data.tag, "Player");
  EXPECT_FALSE(b.enabled());  // waits for the spawner
  ASSERT_NE(t.bikerMan.get(), nullptr);
  EXPECT_NE(t.MainBody.get(), nullptr);
  EXPECT_NE(t.bikeSteer.get(), nullptr);
  EXPECT_EQ(t.cameraSwitchView.size(), 3u);
}

// Seven places, each a different ride, dearer the further along.
TEST_F(VehicleFiles, SevenDistinctVehiclesWithRisingPrices) {
  const auto& v = Shipped().vehicles;
  for (std::size_t i = 0; i < v.size(); ++i) {
    // A place in the list can be null. The assertion ends the test there, because later rounds
    // dereference every earlier entry.
    ASSERT_TRUE(v[i]) << "vehicle " << i;
    EXPECT_EQ(v[i]->index, static_cast<int>(i));
    if (i == 0) {
      EXPECT_EQ(v[i]->price, 0);
      continue;
    }
    // Strictly greater, so equal prices fail too; comparing neighbours is enough to order the
    // whole list.
    EXPECT_GT(v[i]->price, v[i - 1]->price) << "vehicle " << i;
    for (std::size_t j = 0; j < i; ++j) {
      // One differing value among these five is enough. Each vehicle is compared with all those
      // before it, so seven vehicles make 21 pairs; a different name or price alone does not
      // count.
      const bool differs = v[i]->bikePower != v[j]->bikePower || v[i]->gears != v[j]->gears ||
                           v[i]->maxSteerAngle != v[j]->maxSteerAngle || v[i]->stiffness != v[j]->stiffness ||
                           v[i]->health != v[j]->health;
      EXPECT_TRUE(differs) << "vehicles " << j << " and " << i << " handle alike";
    }
  }
}

// Every vehicle can be ridden: the autopilot takes each through the first level.
TEST_F(VehicleFiles, EveryVehicleRidesTheFirstLevel) {
  for (std::size_t i = 0; i < Shipped().vehicles.size(); ++i) {
    // A new runtime for each ride, so that no vehicle starts in a world that still holds the
    // previous course and bike.
    rt = std::make_unique<app::Runtime>(testing_support::TestOptions());
    const RideReport r = RideLevel(world(), Shipped().levels[0], *Shipped().vehicles[i]);
    std::cout << Shipped().vehicles[i]->name << ": " << r.Line() << "\n";
    EXPECT_TRUE(r.finished) << Shipped().vehicles[i]->name << ": " << r.Line();
  }
}

}  // namespace
