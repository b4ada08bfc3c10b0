#pragma once
// One face of a font file, opened with FreeType: character to glyph lookup, the face's
// metrics and kerning in font units, and rasterisation of a glyph by its index into a
// coverage bitmap. Glyph indices are the font's own, so a text shaper can sit on the
// same face later. The face owns the file's bytes and its own FreeType instance (no
// state is shared between faces); FreeType's types stay inside font_face.cpp.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

// A glyph rasterised at one pixel size: one byte of coverage a pixel, rows top to bottom.
struct GlyphBitmap {
  int width = 0, height = 0;
  int left = 0;  // pen to the bitmap's left edge, pixels
  int top = 0;   // baseline to the bitmap's top row, pixels, up positive
  float advance = 0;  // pen advance, pixels
  std::vector<unsigned char> pixels;
};

class FontFace {
public:
  // Up to this em size glyphs are hinted (FreeType's light hinting: snapped to the pixel
  // grid vertically, advances whole pixels); larger ones keep their exact outlines.
  static constexpr float kHintedUpTo = 24;

  // Opens the bytes (face 0 of a collection). A file FreeType cannot read, one without
  // scalable outlines or a Unicode map, and one whose tables run past its end give null
  // and say why in `error` (for a log line: "is cut short", "is not a font", ...).
  static std::unique_ptr<FontFace> Open(std::vector<unsigned char> data, std::string& error);
  ~FontFace();
  FontFace(const FontFace&) = delete;
  FontFace& operator=(const FontFace&) = delete;

  // Glyph index of a character; 0 when the font lacks it.
  std::uint32_t GlyphIndex(char32_t c) const;
  std::uint32_t glyphCount() const { return glyphCount_; }

  // Face metrics in font units (ascender above the baseline positive, descender below it
  // negative, line height baseline to baseline).
  int unitsPerEm() const { return unitsPerEm_; }
  int ascender() const { return ascender_; }
  int descender() const { return descender_; }
  int lineHeight() const { return lineHeight_; }

  // Kerning between two glyphs in font units (the kern table; usually negative or 0).
  int Kerning(std::uint32_t left, std::uint32_t right) const;

  // Rasterises a glyph at an em size in pixels. A glyph whose outline is larger than
  // `maxSide` pixels either way is not rasterised (false, "too large"); a glyph the file
  // cannot give is false with FreeType's reason in `error`.
  bool Render(std::uint32_t glyph, float pixelSize, int maxSide, GlyphBitmap& out, std::string& error);

private:
  struct Impl;
  explicit FontFace(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
  std::uint32_t glyphCount_ = 0;
  int unitsPerEm_ = 0, ascender_ = 0, descender_ = 0, lineHeight_ = 0;
};

}  // namespace engine
