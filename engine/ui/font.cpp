/*
 * Supplies the glyph quads, advances and kerning that text is laid out with, rasterising
 * characters as sizes are asked for. A requested size maps to a bucket; the first request for a
 * bucket renders the character set, packs the bitmaps into one texture and keeps that atlas as
 * long as the font, and later requests scale its glyphs by requested size over bucket. A font
 * without a face skips all this and hands out boxes. Textures live in a UiTextures that fonts only
 * refer to, so it must outlive them. Lookups fill caches without a lock, even in the const
 * Kerning, so calls on one font must not overlap between threads.
 */
#include "engine/ui/font.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <tuple>

#include "engine/core/log.h"

namespace engine {

namespace {

// Characters baked into every atlas: printable ASCII, Latin-1 and a few symbols game
// texts use. Others draw as boxes.
std::vector<char32_t> BakedCharacters() {
  // The two ranges leave out the control codes 127 to 159. U+FFFD is in the list because
  // DecodeUtf8 puts it in place of malformed bytes.
  std::vector<char32_t> cps;
  for (char32_t c = 32; c < 127; ++c) cps.push_back(c);
  for (char32_t c = 160; c < 256; ++c) cps.push_back(c);
  for (char32_t c : {0x2013, 0x2014, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2026, 0x20AC, 0x2190, 0x2191, 0x2192,
                     0x2193, 0x25B2, 0x25B6, 0x25BC, 0x25C0, 0x2605, 0x2713, 0x2715, 0xFFFD})
    cps.push_back(c);
  return cps;
}

constexpr int kPadding = 1;       // empty pixels around each glyph, so filtering stays inside it
constexpr int kMaxAtlasSide = 4096;

// A glyph to place in the atlas.
struct Placed {
  char32_t c = 0;
  GlyphBitmap bitmap;
  int x = -1, y = -1;  // top-left in the atlas; -1 when it found no room
};

// Shelf packing, tallest first: rows of glyphs left to right. Returns whether every glyph
// found room; those that did not keep x = -1.
bool Pack(std::vector<Placed*>& order, int width, int height) {
  // Positions are set afresh on each call, so Bake can run this again with a larger size. `shelf`
  // is the height of the tallest glyph in the current row.
  int x = kPadding, y = kPadding, shelf = 0;
  bool all = true;
  for (Placed* p : order) {
    const int w = p->bitmap.width, h = p->bitmap.height;
    p->x = p->y = -1;
    if (w + 2 * kPadding > width || h + 2 * kPadding > height) {
      all = false;
      continue;
    }
    // With width 256, x at 240 and a glyph 20 wide, 240 + 20 + 1 passes the edge, so the glyph
    // opens a new row just below the tallest one of this row.
    if (x + w + kPadding > width) {
      x = kPadding;
      y += shelf + kPadding;
      shelf = 0;
    }
    // The cursor stays put after a miss, so a lower glyph later in the order can still take the
    // space.
    if (y + h + kPadding > height) {
      all = false;
      continue;
    }
    p->x = x;
    p->y = y;
    x += w + kPadding;
    shelf = std::max(shelf, h);
  }
  return all;
}

// Copies a bitmap into the atlas at (x, y), clipped to the atlas: nothing is written past it.
void Blit(const GlyphBitmap& b, int x, int y, std::vector<unsigned char>& pixels, int width, int height) {
  // Also turns away the -1 of an unplaced glyph, and keeps both clipped sizes below from going
  // negative.
  if (x < 0 || y < 0 || x >= width || y >= height) return;
  const int w = std::min(b.width, width - x), h = std::min(b.height, height - y);
  for (int row = 0; row < h; ++row)
    std::copy_n(b.pixels.begin() + static_cast<std::ptrdiff_t>(row) * b.width, w,
                pixels.begin() + static_cast<std::ptrdiff_t>(y + row) * width + x);
}

}  // namespace

const FontGlyph* FontAtlas::Find(char32_t c) const {
  auto it = glyphs.find(c);
  return it == glyphs.end() ? nullptr : &it->second;
}

Font::Font(std::string name, UiTextures& textures, std::string source)
    : name_(std::move(name)), textures_(textures), source_(std::move(source)) {}

Font::~Font() {
  // An atlas with nothing inked never got a texture, so there is none to give back.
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
    if (size > 0) {
      data.resize(static_cast<std::size_t>(size));
      in.read(reinterpret_cast<char*>(data.data()), size);
    }
  }
  // Catches a failed open as well as a read that came up short. A file of zero bytes leaves the
  // stream good and goes on to FromBytes, which reports it as empty.
  if (!in) {
    log::Warning("ui: font file " + path.string() + " cannot be read; its text draws as boxes");
    return std::unique_ptr<Font>(new Font(path.stem().string(), textures, path.string()));
  }
  return FromBytes(path.stem().string(), std::move(data), textures, path.string());
}

std::unique_ptr<Font> Font::FromBytes(std::string name, std::vector<unsigned char> data, UiTextures& textures,
                                      const std::string& source) {
  std::unique_ptr<Font> font(new Font(std::move(name), textures, source));
  std::string what = "is empty";
  // Open is not called for empty data, so the preset "is empty" is what the warning then says.
  std::unique_ptr<FontFace> face = data.empty() ? nullptr : FontFace::Open(std::move(data), what);
  if (!face) {
    log::Warning("ui: font file " + source + " " + what + "; its text draws as boxes");
    return font;
  }
  font->face_ = std::move(face);
  return font;
}

void Font::WarnOnce(const std::string& what) {
  // One flag covers both failed renders and a full atlas, so whichever comes first is the one
  // logged.
  if (warned_) return;
  warned_ = true;
  log::Warning("ui: font file " + source_ + " " + what + "; such characters draw as boxes");
}

FontMetrics Font::Metrics(float px) const {
  // Without a face the proportions are fixed: 10 px gives ascent 8, descent -2 and line height 12.
  if (!face_) return {0.8f * px, -0.2f * px, 1.2f * px};
  const float s = px / static_cast<float>(face_->unitsPerEm());
  FontMetrics m;
  m.ascent = static_cast<float>(face_->ascender()) * s;
  m.descent = static_cast<float>(face_->descender()) * s;
  m.lineHeight = static_cast<float>(face_->lineHeight()) * s;
  return m;
}

float Font::Kerning(char32_t a, char32_t b, float px) const {
  if (!face_) return 0;
  // The first character fills the high 32 bits, so "AV" and "VA" are separate entries. The value
  // is in font units and serves every size.
  std::uint64_t key = (static_cast<std::uint64_t>(a) << 32) | b;
  auto it = kerning_.find(key);
  if (it == kerning_.end())  // two map lookups and a pair search: remember each pair
    it = kerning_.emplace(key, face_->Kerning(face_->GlyphIndex(a), face_->GlyphIndex(b))).first;
  const float bucket = BucketSize(px);
  const float k = static_cast<float>(it->second) * bucket / static_cast<float>(face_->unitsPerEm());
  // Hinted sizes keep the pen on whole pixels: kerning rounds as the advances do.
  return (bucket <= FontFace::kHintedUpTo ? std::round(k) : k) * px / bucket;
}

float Font::BucketSize(float px) {
  // The 0.01 keeps float noise from opening another bucket: 12.005 stays at 12. Above 24 the steps
  // widen to limit the number of atlases: 25 goes to 28, 70 to 72.
  float p = std::max(1.0f, std::ceil(px - 0.01f));
  if (p <= 24) return p;
  if (p <= 64) return std::ceil(p / 4.0f) * 4.0f;
  if (p <= 160) return std::ceil(p / 8.0f) * 8.0f;
  return 160;  // larger text scales up from the largest atlas
}

const FontAtlas& Font::AtlasFor(float px) {
  float bucket = BucketSize(px);
  // Exact float comparison works because both sides come from BucketSize.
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
  // The atlas is kept even when it holds no glyphs, so baking is not tried again for this bucket.
  // The vector owns pointers, so `last_` and references already returned survive its growth.
  atlases_.push_back(std::move(atlas));
  return *last_;
}

void Font::Bake(FontAtlas& atlas) {
  const float px = atlas.pixelSize;
  // No glyph of a sound font is wider or taller than a few ems; a damaged one may claim
  // any size, and is left out before FreeType allocates its bitmap.
  const int maxSide = std::min(kMaxAtlasSide - 2 * kPadding, static_cast<int>(4 * px) + 16);
  std::vector<Placed> glyphs;
  std::string error;
  for (char32_t c : BakedCharacters()) {
    const std::uint32_t index = face_->GlyphIndex(c);
    // Index 0 means the font lacks the character; left out of the atlas, it is drawn by Glyph as a
    // box.
    if (index == 0) continue;
    Placed p;
    p.c = c;
    if (!face_->Render(index, px, maxSide, p.bitmap, error)) {
      WarnOnce("cannot give glyph " + std::to_string(index) + " at " + std::to_string(static_cast<int>(px)) +
               " px (" + error + ")");
      continue;
    }
    glyphs.push_back(std::move(p));
  }
  // Holds pointers into `glyphs`, which must not grow from here on. Blank glyphs such as the space
  // need no room and stay out.
  std::vector<Placed*> order;
  for (Placed& p : glyphs)
    if (p.bitmap.width > 0 && p.bitmap.height > 0) order.push_back(&p);
  std::stable_sort(order.begin(), order.end(), [](const Placed* a, const Placed* b) {
    return std::tie(b->bitmap.height, b->bitmap.width) < std::tie(a->bitmap.height, a->bitmap.width);
  });
  // The smallest power-of-two texture (square, or twice as wide as tall) that holds
  // every glyph; at the largest, glyphs that find no room draw as boxes.
  int width = 256, height = 256;
  // Sizes go 256x256, 512x256, 512x512 and so on up to 4096x4096. Pack stands first in the
  // condition so that it also runs at the final size, and the positions always match the width and
  // height used below.
  while (!Pack(order, width, height) && height < kMaxAtlasSide) {
    if (width == height)
      width *= 2;
    else
      height *= 2;
  }
  std::vector<unsigned char> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
  const float invW = 1.0f / static_cast<float>(width), invH = 1.0f / static_cast<float>(height);
  for (const Placed& p : glyphs) {
    const GlyphBitmap& b = p.bitmap;
    const bool inked = b.width > 0 && b.height > 0;
    if (inked && p.x < 0) {
      WarnOnce("has glyphs too many or too large for one atlas at " + std::to_string(static_cast<int>(px)) + " px");
      continue;
    }
    FontGlyph g;
    g.advance = b.advance;
    if (inked) {
      Blit(b, p.x, p.y, pixels, width, height);
      g.x0 = static_cast<float>(b.left);
      // `top` counts up from the baseline while the quad's y runs down: a bitmap 9 high with top 9
      // spans y0 = -9 to y1 = 0.
      g.y0 = static_cast<float>(-b.top);
      g.x1 = g.x0 + static_cast<float>(b.width);
      g.y1 = g.y0 + static_cast<float>(b.height);
      g.uv = {static_cast<float>(p.x) * invW, static_cast<float>(p.y) * invH,
              static_cast<float>(p.x + b.width) * invW, static_cast<float>(p.y + b.height) * invH};
    }
    // Blank glyphs are stored too, with an empty quad, so a space still moves the pen by its own
    // advance.
    atlas.glyphs[p.c] = g;
  }
  if (order.empty()) return;  // nothing inked (blank or lacking glyphs): no texture
  UiTexture tex;
  tex.width = width;
  tex.height = height;
  tex.format = UiPixelFormat::Alpha8;
  tex.pixels = std::move(pixels);
  atlas.texture = textures_.Add(std::move(tex));
}

FontGlyph Font::BoxGlyph(char32_t c, float px) const {
  FontGlyph g;
  // At 20 px a box spans 1.6 to 10.4 across, stands 14 high on the baseline and advances 12; a
  // space only advances 6.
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
  // For 30 px from the 32 px atlas k is 0.9375, so an advance of 16 becomes 15. The uv stays as it
  // is, since it addresses the texture and not the screen.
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

void FontLibrary::SetFolder(std::filesystem::path folder) {
  folder_ = std::move(folder);
  // Destroys both fonts and their textures, so references from an earlier Get are invalid after
  // this; the next Get loads from the new folder.
  fonts_[0].reset();
  fonts_[1].reset();
}

Font& FontLibrary::Get(FontStyle style) {
  int i = style == FontStyle::Bold ? 1 : 0;
  // Load returns a font even on failure, so the dereference below holds and a bad file is neither
  // read nor logged again on each call.
  if (!fonts_[i]) fonts_[i] = Font::Load(folder_ / (i ? "DejaVuSans-Bold.ttf" : "DejaVuSans.ttf"), textures_);
  return *fonts_[i];
}

std::u32string DecodeUtf8(std::string_view s) {
  std::u32string out;
  out.reserve(s.size());
  std::size_t i = 0;
  while (i < s.size()) {
    auto b = static_cast<unsigned char>(s[i]);
    // The lead byte gives the sequence length; 0 marks a byte that cannot start one, such as a
    // stray continuation byte.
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
      // Each continuation byte adds six bits: E2 82 AC starts at 2, becomes 0x82, then 0x20AC, the
      // euro sign.
      c = (c << 6) | (cb & 0x3F);
    }
    if (!ok) {
      out.push_back(U'\uFFFD');
      // Skips just the lead byte, so the byte that broke the sequence is read again as a possible
      // start: C3 41 gives U+FFFD and then "A".
      ++i;
      continue;
    }
    out.push_back(c);
    i += static_cast<std::size_t>(len);
  }
  return out;
}

}  // namespace engine
