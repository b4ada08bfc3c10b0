// Headless runs switch sprite painting off: the layout (places, sizes, borders) must be
// the one a drawing run gets, with no atlas pixels held.
#include "engine/ui/ui_sprites.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/ui/ui_texture.h"

namespace engine {
namespace {

UiTexture Icon(int w, int h) {
  UiTexture t;
  t.width = w;
  t.height = h;
  t.pixels.assign(static_cast<std::size_t>(w * h * 4), 200);
  return t;
}

// The stock sprites and an icon, in the order screens ask for them; enough to fill a
// page and start a second one.
std::vector<UiSprite> Ask(UiSprites& sprites) {
  std::vector<UiSprite> out;
  for (int r : {32, 48, 64, 96, 128, 200, 230, 256}) out.push_back(sprites.RoundedRect(r));
  for (int r : {0, 8, 40, 120, 256}) out.push_back(sprites.Shadow(r, 16));
  out.push_back(sprites.Disc());
  out.push_back(sprites.Ring(6));
  out.push_back(sprites.Cached("icon", [] { return Icon(40, 30); }, {2, 2, 2, 2}));
  out.push_back(sprites.Pack(Icon(1100, 20)));  // too wide for a page: a texture of its own
  out.push_back(sprites.RoundedRect(32));       // asked again: the same sprite
  return out;
}

TEST(UiSprites, WithoutPaintingTheLayoutIsTheSameAndNoPixelsAreHeld) {
  UiTextures paintedTextures, bareTextures;
  UiSprites painted(paintedTextures), bare(bareTextures);
  bare.SetPainting(false);
  const auto a = Ask(painted), b = Ask(bare);
  ASSERT_EQ(a.size(), b.size());
  ASSERT_GE(painted.pageCount(), 2u) << "the case should spill onto a second page";
  EXPECT_EQ(painted.pageCount(), bare.pageCount());
  for (std::size_t i = 0; i < a.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(a[i].uv, b[i].uv);
    EXPECT_EQ(a[i].pixelSize, b[i].pixelSize);
    EXPECT_EQ(a[i].border, b[i].border);
    EXPECT_TRUE(b[i].valid());
    const UiTexture* tex = bareTextures.Get(b[i].texture);
    ASSERT_NE(tex, nullptr);
    EXPECT_EQ(tex->pixels.size(), static_cast<std::size_t>(tex->width * tex->height * 4)) << "a texture a renderer could take";
  }
  std::size_t held = 0;
  for (const auto& [id, tex] : bareTextures.all()) held += tex.pixels.size();
  EXPECT_LT(held, 64u);
  const UiTexture* page = paintedTextures.Get(a[0].texture);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->width, UiSprites::kPageSize) << "painting on: the full atlas page";
}

}  // namespace
}  // namespace engine
