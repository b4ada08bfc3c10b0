/*
 * Loads TrueType fonts and supplies glyphs and metrics for text of a given pixel size. Load reads
 * the file and FromBytes checks and opens it; Glyph then finds the atlas for the size through
 * AtlasFor, which bakes it on first use, and scales the stored glyph to the exact size. A font
 * that could not be opened has no face_, and it draws boxes, as do characters absent from an
 * atlas, so layout still works. FontLibrary holds one lazily loaded font per style, and DecodeUtf8
 * yields code points in the form Glyph takes.
 */
#include "engine/ui/font.h"

#include <stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <fstream>

#include "engine/core/log.h"
#include "engine/ui/font_check.h"

namespace engine {

namespace {

// Characters baked into every atlas: printable ASCII, Latin-1 and a few symbols game
// texts use. Others draw as boxes.
std::vector<int> BakedCharacters() {
  std::vector<int> cps;
  for (int c = 32; c < 127; ++c) cps.push_back(c);
  for (int c = 160; c < 256; ++c) cps.push_back(c);
  for (int c : {0x2013, 0x2014, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2026, 0x20AC, 0x2190, 0x2191, 0x2192,
                0x2193, 0x25B2, 0x25B6, 0x25BC, 0x25C0, 0x2605, 0x2713, 0x2715, 0xFFFD})
    cps.push_back(c);
  return cps;
}

}  // namespace

// The opened font. The info points into data and does not copy it, so both must live and die
// together. The vertical metrics are in font units: multiply by emScale and the pixel size.
struct Font::Face {
  std::vector<unsigned char> data;
  stbtt_fontinfo info{};
  float emScale = 0;  // scale for a 1-pixel em
  int ascent = 0, descent = 0, lineGap = 0;
};

const FontGlyph* FontAtlas::Find(char32_t c) const {
  auto it = glyphs.find(c);
  return it == glyphs.end() ? nullptr : &it->second;
}

Font::Font(std::string name, UiTextures& textures) : name_(std::move(name)), textures_(textures) {}

Font::~Font() {
  // The textures are held by the shared UiTextures, which must therefore outlive the font.
  for (auto& a : atlases_)
    if (a->texture != kNoTexture) textures_.Remove(a->texture);
}

std::unique_ptr<Font> Font::Load(const std::filesystem::path& path, UiTextures& textures) {
  std::ifstream in(path, std::ios::binary);
  std::vector<unsigned char> data;
  if (in) {
    in.seekg(0, std::ios::end);
    std::streamoff size = in.tellg();
    in.seekg(0, std::ios::beg);
    // A failed tellg gives -1, which must not reach resize.
    if (size > 0) {
      data.resize(static_cast<std::size_t>(size));
      in.read(reinterpret_cast<char*>(data.data()), size);
    }
  }
  // Covers a failed open, seek or short read. An empty file passes with no data, and FromBytes
  // reports it.
  if (!in) {
    log::Warning("ui: font file " + path.string() + " cannot be read; its text draws as boxes");
    return std::unique_ptr<Font>(new Font(path.stem().string(), textures));
  }
  return FromBytes(path.stem().string(), std::move(data), textures, path.string());
}

std::unique_ptr<Font> Font::FromBytes(std::string name, std::vector<unsigned char> data, UiTextures& textures,
                                      const std::string& source) {
  std::unique_ptr<Font> font(new Font(std::move(name), textures));
  // An empty result means the data passed. This runs before stbtt_InitFont because stb_truetype
  // follows the offsets in the file without range checks.
  const std::string what = data.empty() ? "is empty" : CheckTrueType(data.data(), data.size());
  if (!what.empty()) {
    log::Warning("ui: font file " + source + " " + what + "; its text draws as boxes");
    return font;
  }
  auto face = std::make_unique<Face>();
  // Moved to its final place first, as stbtt_InitFont stores a pointer to these bytes.
  face->data = std::move(data);
  if (!stbtt_InitFont(&face->info, face->data.data(), 0)) {
    log::Warning("ui: font file " + source + " is not a TrueType font; its text draws as boxes");
    return font;
  }
  // Positioning tables (GPOS) are not checked: kerning comes from the kern table alone.
  face->info.gpos = 0;
  face->emScale = stbtt_ScaleForMappingEmToPixels(&face->info, 1.0f);
  stbtt_GetFontVMetrics(&face->info, &face->ascent, &face->descent, &face->lineGap);
  font->face_ = std::move(face);
  return font;
}

FontMetrics Font::Metrics(float px) const {
  if (!face_) return {0.8f * px, -0.2f * px, 1.2f * px};
  float s = face_->emScale * px;
  FontMetrics m;
  m.ascent = static_cast<float>(face_->ascent) * s;
  m.descent = static_cast<float>(face_->descent) * s;
  // The descent is negative below the baseline, so subtracting it adds its depth.
  m.lineHeight = static_cast<float>(face_->ascent - face_->descent + face_->lineGap) * s;
  return m;
}

float Font::Kerning(char32_t a, char32_t b, float px) const {
  if (!face_) return 0;
  // Both characters in one key, the first in the high half, so AV and VA are separate pairs. The
  // cached value is in font units and serves every size.
  std::uint64_t key = (static_cast<std::uint64_t>(a) << 32) | b;
  auto it = kerning_.find(key);
  if (it == kerning_.end())  // the font's pair lookup is slow: remember each pair
    it = kerning_.emplace(key, stbtt_GetCodepointKernAdvance(&face_->info, static_cast<int>(a), static_cast<int>(b)))
             .first;
  return static_cast<float>(it->second) * face_->emScale * px;
}

float Font::BucketSize(float px) {
  // The small slack stops rounding noise from choosing a larger atlas: 24.005 still gives 24.
  float p = std::max(1.0f, std::ceil(px - 0.01f));
  // Sizes are rounded up in growing steps, which limits the number of atlases and mostly shrinks
  // glyphs instead of enlarging them: 13.2 gives 14, 30 gives 32 and 70 gives 72.
  if (p <= 24) return p;
  if (p <= 64) return std::ceil(p / 4.0f) * 4.0f;
  if (p <= 160) return std::ceil(p / 8.0f) * 8.0f;
  return 160;  // larger text scales up from the largest atlas
}

const FontAtlas& Font::AtlasFor(float px) {
  float bucket = BucketSize(px);
  // Shortcut for runs of text at one size. Comparing floats exactly works because bucket sizes are
  // whole numbers.
  if (last_ && last_->pixelSize == bucket) return *last_;
  for (auto& a : atlases_)
    if (a->pixelSize == bucket) {
      last_ = a.get();
      return *last_;
    }
  auto atlas = std::make_unique<FontAtlas>();
  atlas->pixelSize = bucket;
  if (face_) Bake(*atlas);
  last_ = atlas.get();
  // Stored even if baking failed, so a bad size is not baked and warned about again for each
  // glyph. Atlases are allocated singly, so last_ stays valid when the vector grows.
  atlases_.push_back(std::move(atlas));
  return *last_;
}

void Font::Bake(FontAtlas& atlas) {
  std::vector<int> wanted;
  // Characters the font lacks are left out, so Glyph finds nothing for them and draws its own box.
  for (int c : BakedCharacters())
    if (stbtt_FindGlyphIndex(&face_->info, c) != 0) wanted.push_back(c);
  std::vector<stbtt_packedchar> packed(wanted.size());
  // Small sizes are oversampled horizontally so glyphs placed at fractional pixels stay sharp.
  unsigned int oversample = atlas.pixelSize <= 40 ? 2 : 1;
  // Doubles the side until all the glyphs fit, with a new bitmap and packing context for each try.
  // If 4096 is still too small, the atlas stays without glyphs.
  for (int side = 256; side <= 4096; side *= 2) {
    std::vector<unsigned char> pixels(static_cast<std::size_t>(side) * static_cast<std::size_t>(side), 0);
    stbtt_pack_context pc;
    if (!stbtt_PackBegin(&pc, pixels.data(), side, side, 0, 1, nullptr)) break;
    stbtt_PackSetOversampling(&pc, oversample, 1);
    stbtt_pack_range range{};
    range.font_size = STBTT_POINT_SIZE(atlas.pixelSize);  // em size in pixels
    range.array_of_unicode_codepoints = wanted.data();
    range.num_chars = static_cast<int>(wanted.size());
    range.chardata_for_range = packed.data();
    int ok = stbtt_PackFontRanges(&pc, face_->data.data(), 0, &range, 1);
    stbtt_PackEnd(&pc);
    if (!ok) continue;
    float inv = 1.0f / static_cast<float>(side);
    for (std::size_t i = 0; i < wanted.size(); ++i) {
      const stbtt_packedchar& p = packed[i];
      FontGlyph g;
      // Offsets run from the pen position on the baseline with y downwards, so the top of a letter
      // is negative.
      g.x0 = p.xoff;
      g.y0 = p.yoff;
      g.x1 = p.xoff2;
      g.y1 = p.yoff2;
      // Atlas pixels become fractions of the side: x0 = 128 in a 512 atlas gives 0.25.
      g.uv = {static_cast<float>(p.x0) * inv, static_cast<float>(p.y0) * inv, static_cast<float>(p.x1) * inv,
              static_cast<float>(p.y1) * inv};
      g.advance = p.xadvance;
      atlas.glyphs[static_cast<char32_t>(wanted[i])] = g;
    }
    UiTexture tex;
    tex.width = side;
    tex.height = side;
    tex.format = UiPixelFormat::Alpha8;
    tex.pixels = std::move(pixels);
    atlas.texture = textures_.Add(std::move(tex));
    return;
  }
  log::Warning("ui: font " + name_ + " could not be baked at " + std::to_string(static_cast<int>(atlas.pixelSize)) +
               " px; its text draws as boxes");
}

FontGlyph Font::BoxGlyph(char32_t c, float px) const {
  FontGlyph g;
  // A space only advances. Other characters get a box standing on the baseline: at 20 px it spans
  // x 1.6 to 10.4, rises 14 and advances 12.
  g.box = c != U' ';
  g.advance = (c == U' ' ? 0.3f : 0.6f) * px;
  g.x0 = 0.08f * px;
  g.x1 = 0.52f * px;
  g.y0 = -0.7f * px;
  g.y1 = 0;
  return g;
}

FontGlyph Font::Glyph(char32_t c, float px) {
  if (!face_) return BoxGlyph(c, px);
  const FontAtlas& atlas = AtlasFor(px);
  const FontGlyph* g = atlas.Find(c);
  if (!g) return BoxGlyph(c, px);
  // From bucket size to requested size: 30 px text uses the 32 px atlas at k = 0.9375. The uv
  // stays as it is, since the texture area is the same.
  float k = px / atlas.pixelSize;
  FontGlyph out = *g;
  out.x0 *= k;
  out.x1 *= k;
  out.y0 *= k;
  out.y1 *= k;
  out.advance *= k;
  return out;
}

FontLibrary::FontLibrary(UiTextures& textures)
    : textures_(textures), folder_("/usr/share/fonts/truetype/dejavu") {}

FontLibrary::~FontLibrary() = default;

// Destroys the loaded fonts, so references obtained from Get must not be used afterwards; the next
// Get loads from the new folder.
void FontLibrary::SetFolder(std::filesystem::path folder) {
  folder_ = std::move(folder);
  fonts_[0].reset();
  fonts_[1].reset();
}

Font& FontLibrary::Get(FontStyle style) {
  int i = style == FontStyle::Bold ? 1 : 0;
  // Load returns a font even when the file cannot be read, so the pointer is set and the file is
  // not tried again on each call.
  if (!fonts_[i]) fonts_[i] = Font::Load(folder_ / (i ? "DejaVuSans-Bold.ttf" : "DejaVuSans.ttf"), textures_);
  return *fonts_[i];
}

// Bad input does not stop decoding: a byte that starts no complete sequence becomes U+FFFD, and
// decoding goes on at the next byte.
std::u32string DecodeUtf8(std::string_view s) {
  std::u32string out;
  out.reserve(s.size());
  std::size_t i = 0;
  while (i < s.size()) {
    auto b = static_cast<unsigned char>(s[i]);
    // The leading bits give the sequence length: 0xC3 >> 5 is 6, so two bytes. Zero marks a stray
    // continuation byte or an invalid lead.
    int len = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
    if (len == 0 || i + static_cast<std::size_t>(len) > s.size()) {
      out.push_back(U'\uFFFD');
      ++i;
      continue;
    }
    char32_t c = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
    bool ok = true;
    for (int k = 1; k < len; ++k) {
      auto cb = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
      if ((cb & 0xC0) != 0x80) {
        ok = false;
        break;
      }
      // Each continuation byte adds six bits: E2 82 AC grows from 0x2 to 0x82 to 0x20AC.
      c = (c << 6) | (cb & 0x3F);
    }
    if (!ok) {
      out.push_back(U'\uFFFD');
      // Skips just the lead byte, so C3 41 gives U+FFFD and then A, not one lost letter.
      ++i;
      continue;
    }
    out.push_back(c);
    i += static_cast<std::size_t>(len);
  }
  return out;
}

}  // namespace engine
