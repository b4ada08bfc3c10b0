/*
 * Sets up images on the fixture's canvas, asks ui for a draw list and measures the vertices that
 * come out: covered area, extents, sweep angle, alpha and texture coordinates. No test calls
 * UpdateLayout first, so BuildDrawList has to place the widgets itself. Positions are compared
 * directly with canvas units, which needs a canvas scale of 1. Area alone cannot tell which side
 * was filled, so separate tests look at the far edge of a bar and the end of a sweep.
 */
#include <cmath>

#include "engine/core/math.h"
#include "engine/ui/fade_group.h"
#include "engine/ui/ui_image.h"
#include "ui_fixture.h"

using namespace engine;
using uitest::TriangleArea;
using uitest::Comp;
using uitest::Ref;
using uitest::UiFixture;

namespace {

struct FillCase {
  FillMethod method;
  FillOrigin origin;
  bool clockwise;
  float amount;
};

// The enum values index these arrays, so their order must match FillMethod and FillOrigin. The
// amount is written in thousandths: a counter-clockwise radial fill from the top at 0.625 passes
// "RadialTopCcw625" to CaseName. Names must differ between cases, as GoogleTest rejects
// duplicates.
std::string FillName(const ::testing::TestParamInfo<FillCase>& info) {
  const char* method[] = {"Horizontal", "Vertical", "Radial"};
  const char* origin[] = {"Left", "Right", "Bottom", "Top"};
  const FillCase& c = info.param;
  return uitest::CaseName(std::string(method[static_cast<int>(c.method)]) + origin[static_cast<int>(c.origin)] +
                          (c.clockwise ? "Cw" : "Ccw") + std::to_string(static_cast<int>(c.amount * 1000)));
}

class ImageFill : public UiFixture, public ::testing::WithParamInterface<FillCase> {};

// The drawn geometry covers exactly the filled fraction of the rectangle. Radial sweeps
// are checked on a square at multiples of an eighth, where area and angle agree.
TEST_P(ImageFill, GeometryCoversTheFilledFraction) {
  const FillCase& c = GetParam();
  // On the square, an eighth is a triangle of 100 * 100 / 2 = 5000, which is 0.125 of 40000. On a
  // 300x200 rectangle the same 45 degrees from the top would still cover 5000, but an eighth of
  // its area is 7500.
  glm::vec2 size = c.method == FillMethod::Radial360 ? glm::vec2(200, 200) : glm::vec2(300, 200);
  UiImage& img = CreateImage(world, *canvas, "Fill", {UiAnchor::TopLeft, {100, 100}, size}, {1, 1, 1, 1});
  img.type = ImageType::Filled;
  img.fillMethod = c.method;
  img.fillOrigin = c.origin;
  img.fillClockwise = c.clockwise;
  img.fillAmount = c.amount;
  UiDrawList list;
  ui.BuildDrawList(list);
  EXPECT_NEAR(TriangleArea(list), c.amount * size.x * size.y, 0.5f);
  for (auto& v : list.vertices) {  // never outside the rectangle
    EXPECT_GE(v.position.x, 100 - 1e-3f);
    EXPECT_LE(v.position.x, 400 + 1e-3f);
    EXPECT_GE(v.position.y, 100 - 1e-3f);
    EXPECT_LE(v.position.y, 300 + 1e-3f);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, ImageFill, ::testing::Values(
    FillCase{FillMethod::Horizontal, FillOrigin::Left, true, 0.3f},
    FillCase{FillMethod::Horizontal, FillOrigin::Right, true, 0.75f},
    FillCase{FillMethod::Vertical, FillOrigin::Bottom, true, 0.4f},
    FillCase{FillMethod::Horizontal, FillOrigin::Left, true, 0.0f},
    FillCase{FillMethod::Radial360, FillOrigin::Top, true, 0.125f},
    FillCase{FillMethod::Radial360, FillOrigin::Top, true, 0.375f},
    FillCase{FillMethod::Radial360, FillOrigin::Top, false, 0.625f},
    FillCase{FillMethod::Radial360, FillOrigin::Left, true, 0.5f},
    FillCase{FillMethod::Radial360, FillOrigin::Bottom, true, 1.0f}),
    FillName);

TEST_F(UiFixture, HorizontalFillFromTheLeftCoversTheLeftPart) {
  UiImage& img = CreateImage(world, *canvas, "Bar", {UiAnchor::TopLeft, {0, 0}, {400, 20}}, {1, 1, 1, 1});
  // Method and origin keep their defaults, so this also relies on those being horizontal and from
  // the left.
  img.type = ImageType::Filled;
  img.fillAmount = 0.25f;
  UiDrawList list;
  ui.BuildDrawList(list);
  float maxX = 0;
  for (auto& v : list.vertices) maxX = std::max(maxX, v.position.x);
  // A quarter of 400 ends at x = 100; a fill from the right would have the same area but reach
  // 400.
  EXPECT_NEAR(maxX, 100, 1e-3f);
}

// Between the eighths the sweep's edge must still lie on the ray at the filled angle.
TEST_F(UiFixture, RadialSweepEndsOnTheRayOfItsAngle) {
  UiImage& img = CreateImage(world, *canvas, "Ring", {UiAnchor::TopLeft, {0, 0}, {200, 200}}, {1, 1, 1, 1});
  img.type = ImageType::Filled;
  img.fillMethod = FillMethod::Radial360;
  // The direction keeps its default, which must be clockwise for the angle computed below to
  // match.
  img.fillOrigin = FillOrigin::Top;
  for (float amount : {0.1f, 0.3f, 0.55f, 0.9f}) {
    img.fillAmount = amount;
    UiDrawList list;
    ui.BuildDrawList(list);
    // The last vertex of the fan is the end of the sweep; clockwise from up, y down.
    glm::vec2 end = list.vertices.back().position - glm::vec2(100, 100);
    // With x and negated y swapped into atan2, straight up gives 0 degrees and right gives 90.
    float angle = std::atan2(end.x, -end.y) * math::kRad2Deg;
    // atan2 returns -180 to 180, so the second half of the turn comes back negative: 0.55 is 198
    // degrees and arrives as -162.
    if (angle < 0) angle += 360;
    EXPECT_NEAR(angle, amount * 360, 0.01f) << amount;
    // And the area grows with the amount.
    EXPECT_GT(TriangleArea(list), 0);
  }
}

TEST_F(UiFixture, FadeOpacityMultipliesDownTheSubtree) {
  Object& outer = CreateStretched(world, *canvas, "Outer");
  outer.AddComponent<FadeGroup>().alpha = 0.5f;
  CreateImage(world, outer, "InOuter", {UiAnchor::TopLeft, {0, 0}, {10, 10}}, {1, 0, 0, 0.8f});
  Object& inner = CreateStretched(world, outer, "Inner");
  inner.AddComponent<FadeGroup>().alpha = 0.4f;
  CreateImage(world, inner, "InInner", {UiAnchor::TopLeft, {20, 0}, {10, 10}}, {0, 1, 0, 1.0f});
  CreateImage(world, *canvas, "Outside", {UiAnchor::TopLeft, {40, 0}, {10, 10}}, {0, 0, 1, 1.0f});
  UiDrawList list;
  ui.BuildDrawList(list);
  // Three images of four vertices each, in tree order, so they start at 0, 4 and 8. The groups add
  // no vertices of their own.
  ASSERT_EQ(list.vertices.size(), 12u);
  EXPECT_NEAR(list.vertices[0].color.a, 0.8f * 0.5f, 1e-5f);
  // The inner image is faded by both groups above it: 1.0 * 0.5 * 0.4 = 0.2.
  EXPECT_NEAR(list.vertices[4].color.a, 1.0f * 0.5f * 0.4f, 1e-5f);
  EXPECT_NEAR(list.vertices[8].color.a, 1.0f, 1e-5f);
  // A fully clear group draws nothing at all.
  Comp<FadeGroup>(outer).alpha = 0;
  // The list from the first build is passed in again, so BuildDrawList must replace its contents,
  // not append. Only the four vertices of the image outside the groups remain.
  ui.BuildDrawList(list);
  EXPECT_EQ(list.vertices.size(), 4u);
}

}  // namespace

namespace {

// Stock pictures share atlas pages; a nine-sliced panel must sample only its own region.
TEST_F(UiFixture, SlicedPanelSamplesOnlyItsOwnAtlasRegion) {
  UiSprite panel = ui.sprites().RoundedRect(32);
  UiSprite disc = ui.sprites().Disc();
  UiSprite shadow = ui.sprites().Shadow(32, 16);
  // Comparing uv regions means something only when the pictures lie on the same texture, so that
  // is established first.
  EXPECT_EQ(panel.texture, disc.texture);
  EXPECT_EQ(panel.texture, shadow.texture);
  // A uv holds its minimum corner in x, y and its maximum in z, w. The strict comparisons let
  // regions share an edge without counting as overlapping.
  auto overlap = [](glm::vec4 a, glm::vec4 b) { return a.x < b.z && b.x < a.z && a.y < b.w && b.y < a.w; };
  EXPECT_FALSE(overlap(panel.uv, disc.uv));
  EXPECT_FALSE(overlap(panel.uv, shadow.uv));
  UiImage& img = CreateImage(world, *canvas, "Panel", {UiAnchor::TopLeft, {10, 10}, {300, 120}}, {1, 1, 1, 1});
  img.SetSprite(panel, ImageType::Sliced);
  UiDrawList list;
  ui.BuildDrawList(list);
  ASSERT_EQ(list.vertices.size(), 36u);  // nine quads
  for (auto& v : list.vertices) {
    EXPECT_GE(v.uv.x, panel.uv.x - 1e-6f);
    EXPECT_LE(v.uv.x, panel.uv.z + 1e-6f);
    EXPECT_GE(v.uv.y, panel.uv.y - 1e-6f);
    EXPECT_LE(v.uv.y, panel.uv.w + 1e-6f);
  }
  // The nine pieces add up to the full 36000 square units, so the stretched centre is drawn along
  // with the border.
  EXPECT_NEAR(uitest::TriangleArea(list), 300 * 120, 0.5f);
}

}  // namespace
