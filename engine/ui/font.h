#pragma once
// A font (its face read by FreeType, font_face.h) with glyph atlases baked on demand, one
// per pixel size bucket, into one-channel coverage textures. A font file that cannot be
// read, or that FreeType finds damaged or cut short, gives a font that draws every
// character as a box (one log line says why), so a bad file never stops the game; a
// glyph that cannot be rasterised draws as a box too (one line for the font).
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/ui/font_face.h"
#include "engine/ui/ui_texture.h"

namespace engine {

struct FontMetrics {
  float ascent = 0;      // above the baseline, positive
  float descent = 0;     // below the baseline, negative
  float lineHeight = 0;  // baseline to baseline
};

// One glyph at the size of the atlas it came from: the quad relative to the pen on the
// baseline (y down), its atlas region, and the pen advance. `box` marks a character the
// font cannot draw: the caller draws an outlined box over `quad` instead.
struct FontGlyph {
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  glm::vec4 uv{0, 0, 0, 0};
  float advance = 0;
  bool box = false;
};

// Glyphs baked at one pixel size.
class FontAtlas {
public:
  float pixelSize = 0;
  UiTextureId texture = kNoTexture;
  const FontGlyph* Find(char32_t c) const;
  std::unordered_map<char32_t, FontGlyph> glyphs;
};

class Font {
public:
  // Reads the file; on failure logs one line and returns a box-drawing font.
  static std::unique_ptr<Font> Load(const std::filesystem::path& path, UiTextures& textures);
  // The same from bytes in memory; `source` names them in the log line.
  static std::unique_ptr<Font> FromBytes(std::string name, std::vector<unsigned char> data, UiTextures& textures,
                                         const std::string& source);
  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  const std::string& name() const { return name_; }
  bool drawsBoxes() const { return !face_; }
  // The face glyphs come from (null for a box-drawing font).
  const std::shared_ptr<FontFace>& face() const { return face_; }

  FontMetrics Metrics(float pixelSize) const;
  // Kerning between two characters at a pixel size (usually negative or 0).
  float Kerning(char32_t a, char32_t b, float pixelSize) const;
  // The atlas to draw `pixelSize` from (baked on first use); its pixelSize is at least
  // the request, so glyphs scale down by pixelSize / atlas.pixelSize.
  const FontAtlas& AtlasFor(float pixelSize);
  // Glyph of `c` scaled to `pixelSize`; box glyphs for characters the font lacks.
  FontGlyph Glyph(char32_t c, float pixelSize);
  // Bucket a request falls into (exposed for tests and the benchmark).
  static float BucketSize(float pixelSize);
  std::size_t atlasCount() const { return atlases_.size(); }

private:
  Font(std::string name, UiTextures& textures, std::string source);
  FontGlyph BoxGlyph(char32_t c, float pixelSize) const;
  void Bake(FontAtlas& atlas);
  void WarnOnce(const std::string& what);

  std::string name_;
  UiTextures& textures_;
  std::string source_;  // the file (or bytes) named in log lines
  bool warned_ = false;  // a glyph could not be baked: said once
  std::shared_ptr<FontFace> face_;
  std::vector<std::unique_ptr<FontAtlas>> atlases_;
  FontAtlas* last_ = nullptr;  // the atlas asked for last (text mostly comes in one size)
  mutable std::unordered_map<std::uint64_t, int> kerning_;  // font units, by character pair
};

enum class FontStyle { Regular, Bold };

// The game's fonts: DejaVu Sans and DejaVu Sans Bold, loaded on first use.
class FontLibrary {
public:
  explicit FontLibrary(UiTextures& textures);
  ~FontLibrary();
  // Folder the font files are read from (default: the Debian DejaVu folder).
  void SetFolder(std::filesystem::path folder);
  Font& Get(FontStyle style);

private:
  UiTextures& textures_;
  std::filesystem::path folder_;
  std::unique_ptr<Font> fonts_[2];
};

// Decodes UTF-8; malformed bytes become U+FFFD.
std::u32string DecodeUtf8(std::string_view text);

}  // namespace engine
