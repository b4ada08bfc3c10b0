#include <gtest/gtest.h>

#include <cmath>
#include <glm/glm.hpp>
#include <vector>

#include "engine/core/world.h"
#include "engine/path/path_components.h"

using namespace engine;

TEST(Spline, FractionsFollowArcLength) {
  Spline s({{0, 0, 0}, {0, 0, 10}, {0, 0, 30}});  // straight, uneven point spacing
  EXPECT_NEAR(s.length(), 30.0f, 0.05f);
  EXPECT_NEAR(s.Evaluate(0.5).z, 15.0f, 0.1f);
  EXPECT_NEAR(s.Project({3, 0, 7.5f}), 0.25, 0.005);
  EXPECT_EQ(s.Project({0, 0, -5}), 0.0);
  EXPECT_EQ(s.Project({0, 0, 99}), 1.0);
  Spline empty;
  EXPECT_EQ(empty.Project({1, 2, 3}), 0.0);
  Spline one({{4, 0, 0}});
  EXPECT_EQ(one.Evaluate(0.7), glm::vec3(4, 0, 0));
}

// A closed figure eight: the path crosses itself at the origin, where the nearest point of
// the whole path may lie on the other branch.
TEST(SplineProjector, FractionGrowsSteadilyAlongALoopThatCrossesItself) {
  World w;
  PathComponent* path = nullptr;
  SplineProjector* proj = nullptr;
  w.Build("Path", [&](Object& o) {
    path = &o.AddComponent<PathComponent>();
    std::vector<glm::vec3> pts;
    for (int i = 0; i < 24; ++i) {
      float t = 6.2831853f * static_cast<float>(i) / 24.0f;
      pts.push_back({20.0f * std::sin(t), 0.0f, 20.0f * std::sin(t) * std::cos(t)});
    }
    path->spline.SetPoints(pts, true);
  });
  Object& bike = w.Build("Bike", [&](Object& o) {
    proj = &o.AddComponent<SplineProjector>();
    proj->SetPath(path);
  });
  double last = -1.0, lastGlobal = -1.0;
  int drops = 0, globalDrops = 0;
  const int steps = 600;
  for (int i = 0; i < steps; ++i) {
    double f = static_cast<double>(i) / steps;
    // A rider weaving half a metre to either side of the line.
    glm::vec3 side = glm::normalize(glm::cross(path->WorldDirection(f), glm::vec3(0, 1, 0)));
    glm::vec3 p = path->WorldPoint(f) + side * (0.5f * std::sin(static_cast<float>(i)));
    bike.node().SetPosition(p);
    double r = proj->Project();
    if (r < last - 1e-9) ++drops;
    last = r;
    double g = path->Project(p);
    if (g < lastGlobal - 1e-9) ++globalDrops;
    lastGlobal = g;
  }
  EXPECT_GT(globalDrops, 0);  // the fixture does cross near itself
  EXPECT_EQ(drops, 0);
  EXPECT_GT(last, 0.97);
  // Crossing the seam wraps to the start, and a reposition far away is found again.
  bike.node().SetPosition(path->WorldPoint(0.01));
  EXPECT_LT(proj->Project(), 0.05);
  bike.node().SetPosition(path->WorldPoint(0.25) + glm::vec3(0, 15, 0));
  EXPECT_NEAR(proj->Project(), 0.25, 0.02);
}
