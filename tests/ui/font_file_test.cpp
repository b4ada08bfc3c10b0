// Bad font files: each draws boxes with finite metrics and one log line saying what is wrong.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <glm/vec4.hpp>
#include <iterator>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/ui/canvas.h"
#include "engine/ui/font.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_draw_list.h"
#include "engine/ui/ui_factory.h"
#include "engine/ui/ui_system.h"
#include "engine/ui/ui_texture.h"

namespace engine {
namespace {

// Reads the whole file into memory. A file that cannot be opened gives an empty vector instead of
// an error, so the caller has to check the size before using the bytes.
std::vector<unsigned char> DejaVu() {
  std::ifstream in("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// The game's own fonts load without a log line and bake every character they have.
TEST(FontFile, TheGameFontsAreSound) {
  for (const char* name : {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf"}) {
    UiTextures textures;
    std::vector<std::string> lines;
    int id = log::AddListener([&](log::Level, std::string_view s) { lines.emplace_back(s); });
    auto font = Font::Load(std::string("/usr/share/fonts/truetype/dejavu/") + name, textures);
    for (float px : {12.0f, 20.0f, 48.0f, 160.0f}) {
      const FontAtlas& atlas = font->AtlasFor(px);
      for (char32_t c : {U'A', U'g', U'\u00e9', U'\u2026', U'\u20ac', U'\u2605'})
        EXPECT_NE(atlas.Find(c), nullptr) << name << " " << px;
    }
    log::RemoveListener(id);
    EXPECT_FALSE(font->drawsBoxes()) << name;
    EXPECT_TRUE(lines.empty()) << name << ": " << (lines.empty() ? "" : lines[0]);
  }
}

// Each baked glyph's region lies inside its atlas, apart from every other, and is as
// large as the glyph's quad (one texel a pixel at the atlas's size).
TEST(FontFile, AtlasRegionsStayInsideAndApart) {
  UiTextures textures;
  auto font = Font::Load("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", textures);
  for (float px : {9.0f, 16.0f, 24.0f, 40.0f, 96.0f, 160.0f}) {
    const FontAtlas& atlas = font->AtlasFor(px);
    const UiTexture* tex = textures.Get(atlas.texture);
    ASSERT_NE(tex, nullptr) << px;
    ASSERT_EQ(tex->pixels.size(), static_cast<std::size_t>(tex->width) * static_cast<std::size_t>(tex->height));
    std::vector<glm::ivec4> regions;
    for (const auto& [c, g] : atlas.glyphs) {
      if (g.x1 <= g.x0) continue;
      const glm::ivec4 r{std::lround(g.uv.x * static_cast<float>(tex->width)), std::lround(g.uv.y * static_cast<float>(tex->height)),
                         std::lround(g.uv.z * static_cast<float>(tex->width)), std::lround(g.uv.w * static_cast<float>(tex->height))};
      EXPECT_TRUE(r.x >= 0 && r.y >= 0 && r.z <= tex->width && r.w <= tex->height) << px << " U+" << std::hex << static_cast<std::uint32_t>(c);
      EXPECT_EQ(r.z - r.x, std::lround(g.x1 - g.x0)) << px;
      EXPECT_EQ(r.w - r.y, std::lround(g.y1 - g.y0)) << px;
      for (const glm::ivec4& o : regions)
        ASSERT_FALSE(r.x < o.z && o.x < r.z && r.y < o.w && o.y < r.w) << px << " U+" << std::hex << static_cast<std::uint32_t>(c);
      regions.push_back(r);
    }
    EXPECT_GT(regions.size(), 200u) << px;
  }
}

// A glyph far larger than its size allows (a damaged glyph; the reproducer once wrote
// past the atlas while baking it) is left out: it draws as a box, the rest draws, and the
// font says so in one line however many sizes are baked.
TEST(FontFile, OversizedGlyphDrawsAsBoxWithOneLine) {
  UiTextures textures;
  std::vector<std::string> lines;
  log::SetQuiet(true);
  int id = log::AddListener([&](log::Level, std::string_view s) { lines.emplace_back(s); });
  auto font = Font::Load(std::filesystem::path(STUNT_SOURCE_DIR) / "tests/ui/font_crashes/font_raster_oob_write.ttf",
                         textures);
  for (float px = 10; px <= 160; px += 6) font->AtlasFor(px);
  const FontGlyph huge = font->Glyph(U'B', 20), plain = font->Glyph(U'A', 20);
  log::RemoveListener(id);
  log::SetQuiet(false);
  EXPECT_FALSE(font->drawsBoxes());
  EXPECT_TRUE(huge.box);
  EXPECT_FALSE(plain.box);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("too large"), std::string::npos) << lines[0];
}

TEST(FontFile, DamagedFontsDrawBoxes) {
  const std::vector<unsigned char> good = DejaVu();
  ASSERT_GT(good.size(), 300000u);
  auto cut = [&](std::size_t n) { return std::vector<unsigned char>(good.begin(), good.begin() + static_cast<long>(n)); };
  auto patched = [&](std::size_t at, std::vector<unsigned char> bytes) {
    auto out = good;
    std::copy(bytes.begin(), bytes.end(), out.begin() + static_cast<long>(at));
    return out;
  };
  struct Case {
    const char* name;
    std::vector<unsigned char> bytes;
    const char* reason;
  };
  const Case cases[] = {
      {"empty", {}, "is empty"},
      {"three bytes", cut(3), "is damaged"},
      {"directory cut", cut(100), "cut short (its table directory"},
      {"cut at 200 KB", cut(200 * 1024), "cut short (its 'glyf' table"},
      {"one byte short", cut(good.size() - 1), "cut short (its 'prep' table"},
      {"text", std::vector<unsigned char>(5000, 'x'), "is not a font"},
      {"PostScript outlines", patched(0, {'O', 'T', 'T', 'O'}), "is damaged"},
      {"too many tables", patched(4, {0xff, 0xff}), "cut short (its table directory"},
  };
  log::SetQuiet(true);
  for (const Case& c : cases) {
    UiTextures textures;
    std::vector<std::string> lines;
    int id = log::AddListener([&](log::Level, std::string_view s) { lines.emplace_back(s); });
    auto font = Font::FromBytes("Test", c.bytes, textures, c.name);
    FontMetrics m = font->Metrics(20);
    FontGlyph g = font->Glyph(U'A', 20);
    font->Kerning(U'A', U'V', 20);
    log::RemoveListener(id);
    EXPECT_TRUE(font->drawsBoxes()) << c.name;
    EXPECT_TRUE(std::isfinite(m.ascent) && std::isfinite(m.descent) && m.lineHeight > 0) << c.name;
    EXPECT_TRUE(g.box) << c.name;
    ASSERT_EQ(lines.size(), 1u) << c.name;
    EXPECT_NE(lines[0].find(c.name), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find(c.reason), std::string::npos) << c.name << ": " << lines[0];
  }
  log::SetQuiet(false);
}

// Inputs the font fuzzer (fuzz/font_fuzz.cpp) once crashed on: each loads and measures
// as the interface does, without reading outside the file.
TEST(FontFile, FuzzerFindsStayFixed) {
  const std::filesystem::path dir = std::filesystem::path(STUNT_SOURCE_DIR) / "tests/ui/font_crashes";
  int count = 0;
  log::SetQuiet(true);
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    std::ifstream in(entry.path(), std::ios::binary);
    std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(in), {}};
    UiTextures textures;
    auto font = Font::FromBytes("Test", bytes, textures, entry.path().filename().string());
    FontMetrics m = font->Metrics(20);
    EXPECT_TRUE(std::isfinite(m.ascent) && std::isfinite(m.lineHeight)) << entry.path();
    font->Kerning(U'A', U'V', 20);
    for (char32_t ch : {U'A', U'g', U' ', U'\u00e9', U'\u20ac', U'\uffff'}) font->Glyph(ch, 14);
    font->Glyph(U'\u2026', 30);
    font->Glyph(U'W', 72);
    ++count;
  }
  log::SetQuiet(false);
  EXPECT_GT(count, 0);
}

// The same inputs as the game's own fonts: labels of every style at small and large
// sizes are baked (ahead, as the windowed runner does, and on demand) and drawn; every
// quad stays finite and inside its atlas.
TEST(FontFile, FuzzerFindsDrawLabels) {
  const std::filesystem::path dir = std::filesystem::path(STUNT_SOURCE_DIR) / "tests/ui/font_crashes";
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "stunt_font_finds";
  log::SetQuiet(true);
  int count = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    std::filesystem::create_directories(folder);
    for (const char* name : {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf"})
      std::filesystem::copy_file(entry.path(), folder / name, std::filesystem::copy_options::overwrite_existing);
    World world;
    UiSystem ui(world);
    ui.fonts().SetFolder(folder);
    ui.SetScreenSize({1280, 720});
    Object& canvas = CreateCanvas(world, "Canvas");
    const float sizes[] = {9, 14, 20, 31, 48, 72, 150, 400};
    for (float size : sizes)
      for (FontStyle style : {FontStyle::Regular, FontStyle::Bold})
        CreateLabel(world, canvas, "Label", {UiAnchor::TopLeft, {10, 10}, {1200, 700}},
                    "Level 12 \u2026 AVgjW \u00e9\u20ac\u2605 \xff\xfe", size, {1, 1, 1, 1}, style);
    UiDrawList list;
    for (int frame = 0; frame < 40; ++frame) {
      for (UiTextureId id : ui.BakeFonts()) EXPECT_NE(ui.textures().Get(id), nullptr) << entry.path();
      world.Frame(1.0 / 60);
      list.Clear();
      ui.BuildDrawList(list);
    }
    EXPECT_FALSE(list.vertices.empty()) << entry.path();
    for (const UiVertex& v : list.vertices) {
      ASSERT_TRUE(std::isfinite(v.position.x) && std::isfinite(v.position.y)) << entry.path();
      ASSERT_TRUE(v.uv.x >= 0 && v.uv.x <= 1 && v.uv.y >= 0 && v.uv.y <= 1) << entry.path();
    }
    ++count;
  }
  std::filesystem::remove_all(folder);
  log::SetQuiet(false);
  EXPECT_GT(count, 0);
}

}  // namespace
}  // namespace engine
