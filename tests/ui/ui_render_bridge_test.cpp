/*
 * Checks the step from UI draw lists to the render device: the bridge records a list into a
 * Canvas2D and uploads the textures it needs. The upload counter is the main probe, since it shows
 * whether a texture went up once, again after a change, or ahead of time through Prepare. Font
 * baking is tested along with it, because an atlas baked and prepared early should cost nothing
 * when its label appears. Image registration is checked for the formats it takes and refuses.
 */
#include "engine/core/log.h"
#include "engine/render/null_render_device.h"
#include "engine/ui/ui_render_bridge.h"
#include "ui_fixture.h"

using namespace engine;
using uitest::Ref;
using uitest::UiFixture;

namespace {

TEST_F(UiFixture, BridgeRecordsEveryTriangleAndUploadsTexturesOnce) {
  CreatePanel(world, *canvas, "Panel", {UiAnchor::Center, {0, 0}, {400, 300}}, {});
  CreateLabel(world, *canvas, "Title", {UiAnchor::Top, {0, 20}, {600, 80}}, "STUNT BIKE", 48);
  ScrollView& sv = CreateScrollView(world, *canvas, "Levels", {UiAnchor::Bottom, {0, -20}, {500, 120}});
  for (int i = 0; i < 8; ++i)
    CreateButton(world, Ref(sv.content).object(), "L" + std::to_string(i), {UiAnchor::TopLeft, {0, 0}, {100, 100}},
                 std::to_string(i + 1));
  NullRenderDevice device;
  UiRenderBridge bridge(device);
  UiDrawList list;
  Canvas2D out;
  ui.BuildDrawList(list);
  bridge.Record(list, ui.textures(), out);
  EXPECT_EQ(out.Indices().size(), list.indices.size());
  // Scissoring is compared by index count rather than by batch, so the check does not depend on
  // how commands are grouped into batches.
  std::size_t scissored = 0;
  for (auto& b : out.Batches()) scissored += b.scissor ? b.indexCount : 0;
  std::size_t expected = 0;
  for (auto& c : list.commands) expected += c.scissor ? c.indexCount : 0;
  EXPECT_EQ(scissored, expected);
  // Without this, a scroll view that clipped nothing would pass the comparison above as 0 == 0.
  EXPECT_GT(expected, 0u);
  std::size_t first = bridge.uploads();
  EXPECT_GE(first, 3u);  // panel, shadow, glyph atlases

  out.Clear();
  ui.BuildDrawList(list);
  bridge.Record(list, ui.textures(), out);
  EXPECT_EQ(bridge.uploads(), first);  // nothing changed: nothing uploaded

  // A changed texture goes up again, under the same device handle.
  UiTextureId atlas = ui.fonts().Get(FontStyle::Regular).AtlasFor(48).texture;
  TextureHandle before = bridge.DeviceTexture(atlas);
  // The copy has the same pixels, so it is the Replace call, not a difference in content, that
  // causes the upload.
  UiTexture copy = *ui.textures().Get(atlas);
  ui.textures().Replace(atlas, copy);
  out.Clear();
  bridge.Record(list, ui.textures(), out);
  EXPECT_EQ(bridge.uploads(), first + 1);
  EXPECT_EQ(bridge.DeviceTexture(atlas), before);
  EXPECT_TRUE(device.IsValid(before));
}

// A hidden label's atlas is baked before the label shows: showing it then bakes and
// uploads nothing. The same canvases again bake nothing; a new canvas (a new scene) does.
TEST_F(UiFixture, FontsBakedForHiddenLabelsBeforeTheyShow) {
  Text& big = CreateLabel(world, *canvas, "Countdown", {UiAnchor::Center, {0, 0}, {400, 200}}, "3", 150,
                          {1, 1, 1, 1}, FontStyle::Bold);
  big.object().SetActive(false);
  Font& bold = ui.fonts().Get(FontStyle::Bold);
  const std::size_t atlases = bold.atlasCount();
  EXPECT_TRUE(ui.BakeFonts().empty()) << "the canvas's first frame is left alone";
  EXPECT_EQ(bold.atlasCount(), atlases);
  // The second call for this canvas does the work: one bold atlas for size 150. The third, below,
  // finds nothing left.
  const std::vector<UiTextureId> baked = ui.BakeFonts();
  ASSERT_EQ(bold.atlasCount(), atlases + 1);
  ASSERT_EQ(baked.size(), 1u);
  EXPECT_EQ(baked[0], bold.AtlasFor(150).texture);
  EXPECT_TRUE(ui.BakeFonts().empty());

  NullRenderDevice device;
  UiRenderBridge bridge(device);
  // Prepare uploads without drawing, so the count taken next already includes the atlas.
  for (UiTextureId id : baked) bridge.Prepare(id, ui.textures());
  const std::size_t uploads = bridge.uploads();
  EXPECT_TRUE(device.IsValid(bridge.DeviceTexture(baked[0])));
  big.object().SetActive(true);
  UiDrawList list;
  Canvas2D out;
  ui.BuildDrawList(list);
  bridge.Record(list, ui.textures(), out);
  EXPECT_EQ(bold.atlasCount(), atlases + 1);
  EXPECT_EQ(bridge.uploads(), uploads + 0) << "only the atlas, and it was up already";

  Object& next = CreateCanvas(world, "NextScene");
  CreateLabel(world, next, "Result", {UiAnchor::Center, {0, 0}, {400, 100}}, "WIN", 90);
  CreateLabel(world, next, "Small", {UiAnchor::Center, {0, 0}, {400, 100}}, "win", 70);
  // The new canvas gets the same grace call as the first one, even though both its labels are
  // waiting.
  EXPECT_TRUE(ui.BakeFonts().empty());
  // One atlas a call, the largest first.
  Font& regular = ui.fonts().Get(FontStyle::Regular);
  // Declarators are initialized left to right, so first holds the earlier bake, size 90, and
  // second holds size 70.
  std::vector<UiTextureId> first = ui.BakeFonts(), second = ui.BakeFonts();
  ASSERT_EQ(first.size(), 1u);
  ASSERT_EQ(second.size(), 1u);
  EXPECT_EQ(first[0], regular.AtlasFor(90).texture);
  EXPECT_EQ(second[0], regular.AtlasFor(70).texture);
  EXPECT_TRUE(ui.BakeFonts().empty());
}

TEST(RegisterImage, AcceptsRgbaAndCoverageRejectsTheRest) {
  UiTextures textures;
  Image rgba(8, 4, 4), mask(8, 4, 1), bad(8, 4, 3), broken(8, 4, 4);
  // An 8 x 4 image with 4 channels needs 128 bytes; with 10 it must be refused although its
  // channel count is fine.
  broken.pixels.resize(10);
  UiTextureId a = RegisterImage(textures, rgba), b = RegisterImage(textures, mask);
  ASSERT_NE(a, kNoTexture);
  ASSERT_NE(b, kNoTexture);
  EXPECT_EQ(textures.Get(a)->format, UiPixelFormat::Rgba8);
  EXPECT_EQ(textures.Get(b)->format, UiPixelFormat::Alpha8);
  // The checks up to SetQuiet(false) are EXPECTs, which do not leave the test on failure, so
  // logging is turned back on either way.
  log::SetQuiet(true);
  EXPECT_EQ(RegisterImage(textures, bad), kNoTexture);
  EXPECT_EQ(RegisterImage(textures, broken), kNoTexture);
  EXPECT_EQ(RegisterImage(textures, Image{}), kNoTexture);
  log::SetQuiet(false);
  // Only the two accepted images are stored; a refused one leaves no entry behind.
  EXPECT_EQ(textures.all().size(), 2u);
}

}  // namespace
