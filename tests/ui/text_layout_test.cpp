/*
 * Checks how text is broken into lines, fitted to a box, measured and decoded. Some tests go
 * through a label and the draw list, then read the layout the label kept; others call LayoutText
 * directly, where glyph rectangles are relative to the box's own corner. Both give a TextLayout
 * with placed glyphs, a line count and the size used. Widths depend on the font, so the tests
 * compare limits, counts and ratios instead of exact glyph positions.
 */
#include <string>

#include "engine/core/log.h"
#include "engine/ui/text.h"
#include "ui_fixture.h"

using namespace engine;
using uitest::Comp;
using uitest::Ref;
using uitest::UiFixture;

namespace {

const char* kLong =
    "Reach the finish line without falling into the water to unlock the next level and collect every "
    "stunt bonus on the way. Watch a video to revive once per run.";

struct WrapCase {
  float fontSize;
  TextAlign align;
  float width;
};

class TextWrap : public UiFixture, public ::testing::WithParamInterface<WrapCase> {};

// A long label wraps onto several lines and no glyph leaves its rectangle, at small
// and large sizes and with every horizontal alignment.
TEST_P(TextWrap, LongLabelWrapsInsideItsRectangle) {
  const WrapCase& c = GetParam();
  Text& t = CreateLabel(world, *canvas, "Label", {UiAnchor::TopLeft, {40, 30}, {c.width, 660}}, kLong, c.fontSize,
                        {1, 1, 1, 1}, FontStyle::Regular, c.align);
  t.overflow = TextOverflow::Overflow;  // nothing may be dropped: everything must fit by wrapping
  UiDrawList list;
  ui.BuildDrawList(list);
  // Read after BuildDrawList so that it reflects the overflow mode set above and matches the
  // vertices checked below.
  const TextLayout& layout = t.lastLayout();
  EXPECT_GT(layout.lineCount, 1);
  EXPECT_FALSE(layout.truncated);
  // Every character but the spaces is drawn.
  std::size_t letters = 0;
  // Counting bytes counts characters here because the text is plain ASCII. Spaces take up room but
  // produce no glyph.
  for (const char* p = kLong; *p; ++p) letters += *p != ' ';
  EXPECT_EQ(layout.glyphs.size(), letters);
  UiRect box = Comp<RectTransform>(t.object()).screenRect();
  ASSERT_FALSE(list.vertices.empty());
  for (auto& v : list.vertices) {
    EXPECT_GE(v.position.x, box.x - 0.01f);
    EXPECT_LE(v.position.x, box.right() + 0.01f);
    EXPECT_GE(v.position.y, box.y - 0.01f);
    EXPECT_LE(v.position.y, box.bottom() + 0.01f);
  }
  // Lines are stacked: glyphs of later lines sit lower.
  EXPECT_GT(layout.glyphs.back().rect.y, layout.glyphs.front().rect.y);
}

// Size, alignment and width together form the test name, so two cases may not share all three.
INSTANTIATE_TEST_SUITE_P(Sizes, TextWrap, ::testing::Values(
    WrapCase{16, TextAlign::TopLeft, 300}, WrapCase{24, TextAlign::Top, 300}, WrapCase{48, TextAlign::TopRight, 500},
    WrapCase{72, TextAlign::Center, 1200}, WrapCase{26, TextAlign::Left, 200}),
    [](const auto& p) {
      return "px" + std::to_string(static_cast<int>(p.param.fontSize)) + "_align" +
             std::to_string(static_cast<int>(p.param.align)) + "_w" + std::to_string(static_cast<int>(p.param.width));
    });

TEST_F(UiFixture, WordLongerThanTheBoxIsBrokenInsideIt) {
  Font& f = ui.fonts().Get(FontStyle::Regular);
  TextLayoutParams p;
  p.pixelSize = 32;
  p.box = {120, 400};
  p.overflow = TextOverflow::Overflow;
  // The word has no space to break at, so wrapping at spaces alone would leave one line wider than
  // 120.
  TextLayout l = LayoutText(f, "Supercalifragilistic", p);
  EXPECT_GT(l.lineCount, 1);
  for (auto& g : l.glyphs) EXPECT_LE(g.rect.right(), 120.01f);
}

struct OverflowCase {
  const char* name;
  TextOverflow overflow;
  bool wrap;
  glm::vec2 box;
};

class TextOverflowCases : public UiFixture, public ::testing::WithParamInterface<OverflowCase> {};

TEST_P(TextOverflowCases, TextThatDoesNotFitStaysInsideTheBox) {
  const OverflowCase& c = GetParam();
  Font& f = ui.fonts().Get(FontStyle::Bold);
  TextLayoutParams p;
  p.pixelSize = 40;
  p.box = c.box;
  p.wrap = c.wrap;
  p.overflow = c.overflow;
  p.minPixelSize = 8;
  TextLayout l = LayoutText(f, kLong, p);
  // An empty layout would pass the bounds loop without checking anything, and back() below needs
  // at least one glyph.
  ASSERT_FALSE(l.glyphs.empty()) << c.name;
  for (auto& g : l.glyphs) {
    EXPECT_LE(g.rect.right(), c.box.x + 0.6f) << c.name;
    EXPECT_LE(g.rect.bottom(), c.box.y + 0.6f) << c.name;
    EXPECT_GE(g.rect.x, -0.01f) << c.name;
  }
  // The ellipsis has to be the last glyph and still pass the bounds above, so letters must give
  // way to make room for it.
  if (c.overflow == TextOverflow::Ellipsis) {
    EXPECT_EQ(l.glyphs.back().character, U'\u2026') << c.name;
  }
  // The text cannot fit at 40, so a layout that kept that size would not have shrunk at all.
  if (c.overflow == TextOverflow::Shrink) {
    EXPECT_LT(l.pixelSize, 40) << c.name;
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, TextOverflowCases, ::testing::Values(
    OverflowCase{"truncate lines", TextOverflow::Truncate, true, {400, 100}},
    OverflowCase{"ellipsis on the last line", TextOverflow::Ellipsis, true, {400, 100}},
    OverflowCase{"ellipsis on one line", TextOverflow::Ellipsis, false, {400, 60}},
    OverflowCase{"shrink to fit", TextOverflow::Shrink, true, {400, 200}},
    OverflowCase{"shrink one line", TextOverflow::Shrink, false, {600, 60}}),
    [](const auto& p) { return uitest::CaseName(p.param.name); });

TEST_F(UiFixture, MeasureAndLineBreaks) {
  Font& f = ui.fonts().Get(FontStyle::Regular);
  EXPECT_GT(MeasureText(f, "WWWW", 24).x, MeasureText(f, "iiii", 24).x);
  glm::vec2 one = MeasureText(f, "Coins", 24), two = MeasureText(f, "Coins\n350", 24);
  FontMetrics m = f.Metrics(24);
  // A second line adds exactly one line height, whatever the height of the first.
  EXPECT_NEAR(two.y - one.y, m.lineHeight, 1e-3f);
  // Bigger type measures proportionally wider.
  EXPECT_NEAR(MeasureText(f, "Level 12", 48).x / MeasureText(f, "Level 12", 24).x, 2.0f, 0.08f);
}

TEST_F(UiFixture, NearbySizesShareOneAtlas) {
  Font& f = ui.fonts().Get(FontStyle::Regular);
  const FontAtlas& a = f.AtlasFor(26.0f);
  const FontAtlas& b = f.AtlasFor(27.5f);
  // Comparing addresses shows that both requests return the very same atlas, not two equal ones.
  EXPECT_EQ(&a, &b);
  // The shared atlas is at least as large as the bigger request, so neither size has to enlarge
  // its glyphs.
  EXPECT_GE(a.pixelSize, 27.5f);
  const UiTexture* tex = ui.textures().Get(a.texture);
  ASSERT_NE(tex, nullptr);
  EXPECT_EQ(tex->format, UiPixelFormat::Alpha8);
  EXPECT_NE(a.Find(U'A'), nullptr);
  // The ellipsis must be available because shortened text ends with it, even when the text itself
  // has none.
  EXPECT_NE(a.Find(U'\u2026'), nullptr);
}

TEST(FontFallback, MissingFileLogsOnceAndDrawsBoxes) {
  World world;
  UiSystem ui(world);
  log::SetQuiet(true);
  int lines = 0;
  // Counts only lines that mention the folder, so unrelated log output cannot upset the total.
  int id = log::AddListener([&](log::Level, std::string_view s) {
    if (s.find("nowhere") != std::string_view::npos) ++lines;
  });
  // Set before the first Get, so the font is looked for in a folder that does not exist.
  ui.fonts().SetFolder("/nowhere/fonts");
  Font& f = ui.fonts().Get(FontStyle::Regular);
  EXPECT_TRUE(f.drawsBoxes());
  TextLayoutParams p;
  p.pixelSize = 20;
  p.box = {200, 200};
  TextLayout l = LayoutText(f, "Level Complete", p);
  // A second request while the listener is still attached: the failure must not be logged again.
  ui.fonts().Get(FontStyle::Regular);
  log::RemoveListener(id);
  log::SetQuiet(false);
  EXPECT_EQ(lines, 1);
  // "Level Complete" has 14 characters, and the space gives no glyph even when boxes are drawn.
  ASSERT_EQ(l.glyphs.size(), 13u);
  for (auto& g : l.glyphs) {
    EXPECT_TRUE(g.box);
    EXPECT_LE(g.rect.right(), 200.01f);
  }
}

TEST(Utf8, MalformedBytesBecomeReplacementCharacters) {
  // Two-byte and three-byte sequences each become one character: C3 A9 gives 0x03 * 64 + 0x29 =
  // 0xE9.
  EXPECT_EQ(DecodeUtf8("A\xC3\xA9\xE2\x80\xA6"), (std::u32string{U'A', U'\u00E9', U'\u2026'}));
  // FF can never start a sequence, and C3 needs a following byte that the string does not have.
  // Each yields its own replacement character, and the x before them is kept.
  EXPECT_EQ(DecodeUtf8("x\xFF\xC3"), (std::u32string{U'x', U'\uFFFD', U'\uFFFD'}));
}

}  // namespace
