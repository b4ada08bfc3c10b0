// Bad font files: each draws boxes with finite metrics and one log line saying what is wrong.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/ui/font.h"
#include "engine/ui/font_check.h"
#include "engine/ui/ui_texture.h"

namespace engine {
namespace {

// Reads the whole file into memory. A file that cannot be opened gives an empty vector instead of
// an error, so the caller has to check the size before using the bytes.
std::vector<unsigned char> DejaVu() {
  std::ifstream in("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

TEST(FontFile, TheGameFontsAreSound) {
  for (const char* name : {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf"}) {
    std::ifstream in(std::string("/usr/share/fonts/truetype/dejavu/") + name, std::ios::binary);
    std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(in), {}};
    ASSERT_FALSE(bytes.empty()) << name;
    EXPECT_EQ(CheckTrueType(bytes.data(), bytes.size()), "") << name;
  }
}

TEST(FontFile, DamagedFontsDrawBoxes) {
  const std::vector<unsigned char> good = DejaVu();
  // The cases below reach up to 200 * 1024 = 204800 bytes into this buffer by iterator arithmetic,
  // so a shorter or absent file must stop the test here.
  ASSERT_GT(good.size(), 300000u);
  auto cut = [&](std::size_t n) { return std::vector<unsigned char>(good.begin(), good.begin() + static_cast<long>(n)); };
  // Overwrites bytes in a copy and never grows it, so at plus the patch length must stay within
  // the file.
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
      {"three bytes", cut(3), "too short"},
      {"directory cut", cut(100), "table directory is incomplete"},
      {"cut at 200 KB", cut(200 * 1024), "lies past the end"},
      {"text", std::vector<unsigned char>(5000, 'x'), "is not a TrueType font"},
      {"PostScript outlines", patched(0, {'O', 'T', 'T', 'O'}), "PostScript"},
      {"too many tables", patched(4, {0xff, 0xff}), "table directory is incomplete"},
  };
  log::SetQuiet(true);
  for (const Case& c : cases) {
    UiTextures textures;
    std::vector<std::string> lines;
    // Attached before the font is created, so messages from loading are caught as well as those
    // from use. The lambda holds a reference to lines, so it must be removed before the loop body
    // ends.
    int id = log::AddListener([&](log::Level, std::string_view s) { lines.emplace_back(s); });
    auto font = Font::FromBytes("Test", c.bytes, textures, c.name);
    FontMetrics m = font->Metrics(20);
    FontGlyph g = font->Glyph(U'A', 20);
    // Asking for kerning after metrics and a glyph shows that using a broken font adds no further
    // log lines to the one expected.
    font->Kerning(U'A', U'V', 20);
    log::RemoveListener(id);
    EXPECT_TRUE(font->drawsBoxes()) << c.name;
    EXPECT_TRUE(std::isfinite(m.ascent) && std::isfinite(m.descent) && m.lineHeight > 0) << c.name;
    EXPECT_TRUE(g.box) << c.name;
    // Stops here on a wrong count because lines[0] is read next.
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
    // Whether the font loads or falls back to boxes is left open here; the metrics only have to be
    // finite.
    EXPECT_TRUE(std::isfinite(m.ascent) && std::isfinite(m.lineHeight)) << entry.path();
    font->Kerning(U'A', U'V', 20);
    for (char32_t ch : {U'A', U'g', U' ', U'\u00e9', U'\u20ac', U'\uffff'}) font->Glyph(ch, 14);
    font->Glyph(U'W', 72);
    ++count;
  }
  log::SetQuiet(false);
  // A folder with no entries would skip the loop and pass without testing anything.
  EXPECT_GT(count, 0);
}

}  // namespace
}  // namespace engine
