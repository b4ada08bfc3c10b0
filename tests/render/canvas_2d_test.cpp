// Canvas recording: one batch per run of equal texture and scissor, nested scissors,
// and shapes placed where the screen conventions (top-left origin, clockwise angles) say.
#include "engine/render/canvas_2d.h"

#include <functional>

#include <gtest/gtest.h>

namespace engine {
namespace {

// Records shapes into a Canvas2D and reads its vertex, index and batch lists back, so no window or
// device is involved. A batch is a run of the index list with one texture and one scissor, and the
// indices point into a vertex list shared by the batches; the tests check that the three agree.
// Expected counts follow from the geometry: a rectangle gives four vertices and six indices, a
// triangle three indices.
constexpr TextureHandle kFont{0, 1};
constexpr TextureHandle kIcons{1, 1};

TEST(Canvas2DTest, BatchesSplitOnlyOnTextureOrScissorChange) {
  struct Case {
    const char* name;
    std::function<void(Canvas2D&)> draw;
    std::vector<std::uint32_t> indexCounts;  // per batch
  };
  const Rect r{0, 0, 10, 10};
  const Case cases[] = {
      {"plain rects share a batch", [&](Canvas2D& c) { c.FillRect(r, {1, 0, 0, 1}); c.FillRect(r, {0, 1, 0, 1}); },
       {12}},
      {"texture change splits",
       [&](Canvas2D& c) {
         // Neighbours with equal state merge: the two kFont rects make the 12. The last plain rect
         // gets a batch of its own, since joining the first one would draw it under the textured
         // rects.
         c.FillRect(r, {1, 1, 1, 1});
         c.DrawTexturedRect(r, kFont);
         c.DrawTexturedRect(r, kFont);
         c.DrawTexturedRect(r, kIcons);
         c.FillRect(r, {1, 1, 1, 1});
       },
       {6, 12, 6, 6}},
      {"scissor change splits, pop returns to the outer state",
       [&](Canvas2D& c) {
         c.FillRect(r, {1, 1, 1, 1});
         c.PushScissor({0, 0, 5, 5});
         c.FillRect(r, {1, 1, 1, 1});
         c.PopScissor();
         c.FillRect(r, {1, 1, 1, 1});
       },
       {6, 6, 6}},
      {"pushing an equal scissor keeps the batch",
       [&](Canvas2D& c) {
         c.PushScissor({0, 0, 5, 5});
         c.FillRect(r, {1, 1, 1, 1});
         // Intersected with the outer scissor this gives the same rect. State is compared by
         // value, not by stack depth, so 6 + 6 indices stay in one batch.
         c.PushScissor({0, 0, 5, 5});
         c.FillRect(r, {1, 1, 1, 1});
       },
       {12}},
      {"empty scissor drops geometry",
       [&](Canvas2D& c) {
         c.PushScissor({0, 0, 5, 5});
         // Disjoint from the outer scissor, so the intersection is empty and the next rect leaves
         // neither indices nor a batch. After the pop the 5x5 scissor applies again and six
         // indices are recorded.
         c.PushScissor({10, 10, 5, 5});
         c.FillRect(r, {1, 1, 1, 1});
         c.PopScissor();
         c.FillRect(r, {1, 1, 1, 1});
       },
       {6}},
      {"triangle lists join plain batches",
       [&](Canvas2D& c) {
         // Four vertices hold one whole triangle, so the rect's batch grows to 6 + 3 = 9 indices.
         const CanvasVertex tri[4] = {{{0, 0}}, {{1, 0}}, {{0, 1}}, {{5, 5}}};
         c.FillRect(r, {1, 1, 1, 1});
         c.DrawTriangles(tri);  // the fourth vertex is ignored
       },
       {9}},
  };
  for (const Case& c : cases) {
    Canvas2D canvas;
    c.draw(canvas);
    std::vector<std::uint32_t> counts;
    std::uint32_t next = 0;
    for (const CanvasBatch& b : canvas.Batches()) {
      counts.push_back(b.indexCount);
      // For counts 6, 12, 6, 6 the batches must start at 0, 6, 18 and 24, and the final 30 must
      // equal the index list's size, so no index is left out or drawn twice.
      EXPECT_EQ(b.firstIndex, next) << c.name;  // batches tile the index list in order
      next += b.indexCount;
    }
    EXPECT_EQ(counts, c.indexCounts) << c.name;
    EXPECT_EQ(next, canvas.Indices().size()) << c.name;
    for (std::uint32_t i : canvas.Indices()) ASSERT_LT(i, canvas.Vertices().size()) << c.name;
  }
}

TEST(Canvas2DTest, NestedScissorsIntersect) {
  Canvas2D c;
  EXPECT_FALSE(c.CurrentScissor().has_value());
  c.PushScissor({10, 10, 100, 100});
  // Left is max(10, 50) = 50 and right min(110, 150) = 110, so the width is 60; top is max(10, 0)
  // = 10 and bottom min(110, 30) = 30, so the height is 20.
  c.PushScissor({50, 0, 100, 30});
  ASSERT_TRUE(c.CurrentScissor().has_value());
  EXPECT_EQ(*c.CurrentScissor(), (Rect{50, 10, 60, 20}));
  // This rect misses the scissor entirely but is still recorded: a non-empty scissor travels with
  // the batch and does not filter shapes here.
  c.FillRect({0, 0, 1, 1}, {1, 1, 1, 1});
  EXPECT_EQ(c.Batches().back().scissor, (Rect{50, 10, 60, 20}));
  c.PopScissor();
  c.PopScissor();
  c.PopScissor();  // one too many: ignored
  EXPECT_FALSE(c.CurrentScissor().has_value());
  c.Clear();
  EXPECT_TRUE(c.Empty());
  EXPECT_TRUE(c.Batches().empty());
}

TEST(Canvas2DTest, TexturedRectMapsUvCorners) {
  Canvas2D c;
  c.DrawTexturedRect({10, 20, 30, 40}, kIcons, {0.25f, 0.5f}, {0.75f, 1.0f}, {1, 0, 0, 1});
  ASSERT_EQ(c.Vertices().size(), 4u);
  for (const CanvasVertex& v : c.Vertices()) {
    // The corner is told from its position, so the order of the vertices does not matter: x = 10
    // is the left edge, otherwise it is the right edge at 40.
    const float u = v.position.x == 10 ? 0.25f : 0.75f;
    const float vv = v.position.y == 20 ? 0.5f : 1.0f;
    EXPECT_EQ(v.uv, glm::vec2(u, vv));
    EXPECT_EQ(v.color, glm::vec4(1, 0, 0, 1));
  }
  EXPECT_EQ(c.Batches().front().texture, kIcons);
}

TEST(Canvas2DTest, ArcAnglesStartUpAndRunClockwise) {
  Canvas2D c;
  const glm::vec2 centre(100, 100);
  c.FillArc(centre, 0, 50, 0, 90, {1, 1, 1, 1}, 4);
  const std::vector<CanvasVertex>& v = c.Vertices();
  // Guards the v.size() - 2 below. The checks lean on the vertex order: the first vertex and the
  // next to last lie on the outer rim.
  ASSERT_GE(v.size(), 4u);
  // First outer vertex straight up (smaller y), last one to the right.
  EXPECT_NEAR(v.front().position.x, 100.0f, 1e-4f);
  EXPECT_NEAR(v.front().position.y, 50.0f, 1e-4f);
  EXPECT_NEAR(v[v.size() - 2].position.x, 150.0f, 1e-4f);
  EXPECT_NEAR(v[v.size() - 2].position.y, 100.0f, 1e-4f);
  for (const CanvasVertex& p : v) EXPECT_LE(glm::distance(p.position, centre), 50.0f + 1e-3f);
}

TEST(Canvas2DTest, RoundedRectStaysInsideAndCoversMostOfIt) {
  Canvas2D c;
  const Rect r{10, 10, 200, 60};
  c.FillRoundedRect(r, 100, {1, 1, 1, 1});  // radius clamped to 30
  double area = 0;
  const auto& v = c.Vertices();
  const auto& idx = c.Indices();
  for (const CanvasVertex& p : v) {
    EXPECT_GE(p.position.x, r.x - 1e-3f);
    EXPECT_LE(p.position.x, r.x + r.width + 1e-3f);
    EXPECT_GE(p.position.y, r.y - 1e-3f);
    EXPECT_LE(p.position.y, r.y + r.height + 1e-3f);
  }
  for (std::size_t i = 0; i < idx.size(); i += 3) {
    const glm::vec2 a = v[idx[i]].position, b = v[idx[i + 1]].position, d = v[idx[i + 2]].position;
    // Half the cross product is the triangle's area, made positive so that winding does not
    // matter. Gaps would lower the sum and overlaps raise it.
    area += std::abs((b.x - a.x) * (d.y - a.y) - (b.y - a.y) * (d.x - a.x)) * 0.5;
  }
  // Four corners of radius 30 cut (4 - pi) * 900, about 773, from 12000, leaving about 11227. The
  // 1% margin allows for arcs built from straight segments.
  const double expected = 200.0 * 60.0 - (4.0 - 3.14159265) * 30.0 * 30.0;
  EXPECT_NEAR(area, expected, expected * 0.01);
}

TEST(Canvas2DTest, IndexedTrianglesPastTheVerticesAreDropped) {
  Canvas2D c;
  const CanvasVertex v[3] = {{{0, 0}}, {{1, 0}}, {{0, 1}}};
  // Index 3 is one past the three vertices, and one bad index refuses the whole call.
  const std::uint32_t bad[3] = {0, 1, 3};
  c.DrawIndexed(v, bad);
  EXPECT_TRUE(c.Empty());
  const std::uint32_t good[3] = {2, 1, 0};
  c.FillRect({0, 0, 1, 1}, {1, 1, 1, 1});
  c.DrawIndexed(v, good);
  EXPECT_EQ(c.Indices().size(), 9u);
  EXPECT_EQ(c.Indices()[6], 4u + 2u);  // offset by the rect's four vertices
}

}  // namespace
}  // namespace engine
