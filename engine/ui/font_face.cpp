#include "engine/ui/font_face.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <cmath>
#include <cstring>

namespace engine {

namespace {

// FreeType's error texts, from its own list (Debian's build leaves FT_Error_String out).
struct ErrorText {
  int code;
  const char* text;
};
#undef FTERRORS_H_
#define FT_ERRORDEF(e, v, s) {v, s},
#define FT_ERROR_START_LIST {
#define FT_ERROR_END_LIST {0, nullptr}};
constexpr ErrorText kErrorTexts[] =
#include FT_ERRORS_H

std::uint32_t Read32(const std::vector<unsigned char>& d, std::size_t at) {
  return static_cast<std::uint32_t>(d[at]) << 24 | static_cast<std::uint32_t>(d[at + 1]) << 16 |
         static_cast<std::uint32_t>(d[at + 2]) << 8 | d[at + 3];
}

// FreeType drops a table that runs past the end of the file and reads on, so a file cut
// short may load and draw blanks. An sfnt file (TrueType, OpenType, a collection's first
// face) is whole when its table directory and every table it lists lie inside it.
// Returns what is cut, or "" (also for files that are not sfnt: FreeType judges those).
std::string CutTable(const std::vector<unsigned char>& d) {
  if (d.size() < 4) return "";
  const std::uint32_t magic = Read32(d, 0);
  std::size_t dir = 0;
  if (magic == 0x74746366) {  // 'ttcf': the first face's directory
    if (d.size() < 16) return "its collection header";
    dir = Read32(d, 12);
  } else if (magic != 0x00010000 && magic != 0x74727565 && magic != 0x4F54544F) {  // 1.0, 'true', 'OTTO'
    return "";
  }
  if (dir > d.size() || d.size() - dir < 12) return "its table directory";
  const std::size_t tables = static_cast<std::size_t>(d[dir + 4]) << 8 | d[dir + 5];
  if ((d.size() - dir - 12) / 16 < tables) return "its table directory";
  for (std::size_t i = 0; i < tables; ++i) {
    const std::size_t rec = dir + 12 + 16 * i;
    const std::uint64_t end = std::uint64_t{Read32(d, rec + 8)} + Read32(d, rec + 12);
    if (end > d.size()) {
      std::string tag(d.begin() + static_cast<long>(rec), d.begin() + static_cast<long>(rec) + 4);
      for (char& c : tag)
        if (c < 0x20 || c > 0x7e) c = '?';  // the tag goes into a log line
      return "its '" + tag + "' table";
    }
  }
  return "";
}

std::string Describe(FT_Error e) {
  for (const ErrorText& t : kErrorTexts)
    if (t.text && t.code == e) return t.text;
  return "FreeType error " + std::to_string(e);
}

}  // namespace

struct FontFace::Impl {
  std::vector<unsigned char> data;  // FreeType reads the face from these bytes
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  float size = 0;  // em size the face is set to, pixels
  ~Impl() {
    if (face) FT_Done_Face(face);
    if (library) FT_Done_FreeType(library);
  }
};

FontFace::FontFace(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
FontFace::~FontFace() = default;

std::unique_ptr<FontFace> FontFace::Open(std::vector<unsigned char> data, std::string& error) {
  if (std::string cut = CutTable(data); !cut.empty()) {
    error = "is cut short (" + cut + " lies past the end)";
    return nullptr;
  }
  auto impl = std::make_unique<Impl>();
  impl->data = std::move(data);
  if (FT_Error e = FT_Init_FreeType(&impl->library)) {
    error = "cannot be read (" + Describe(e) + ")";
    return nullptr;
  }
  FT_Error e = FT_New_Memory_Face(impl->library, impl->data.data(), static_cast<FT_Long>(impl->data.size()), 0,
                                  &impl->face);
  if (e == FT_Err_Unknown_File_Format) {
    error = "is not a font";
    return nullptr;
  }
  if (e) {
    error = "is damaged (" + Describe(e) + ")";
    return nullptr;
  }
  FT_Face f = impl->face;
  if (!FT_IS_SCALABLE(f) || f->units_per_EM == 0) {
    error = "has no scalable outlines";
    return nullptr;
  }
  if (FT_Select_Charmap(f, FT_ENCODING_UNICODE) != 0) {
    error = "has no Unicode character map";
    return nullptr;
  }
  std::unique_ptr<FontFace> face(new FontFace(std::move(impl)));
  face->glyphCount_ = static_cast<std::uint32_t>(f->num_glyphs);
  face->unitsPerEm_ = f->units_per_EM;
  face->ascender_ = f->ascender;
  face->descender_ = f->descender;
  face->lineHeight_ = f->height > 0 ? f->height : f->ascender - f->descender;
  if (face->lineHeight_ <= 0) face->lineHeight_ = f->units_per_EM + f->units_per_EM / 5;
  return face;
}

std::uint32_t FontFace::GlyphIndex(char32_t c) const {
  const FT_UInt g = FT_Get_Char_Index(impl_->face, c);
  return g < glyphCount_ ? g : 0;
}

int FontFace::Kerning(std::uint32_t left, std::uint32_t right) const {
  if (!FT_HAS_KERNING(impl_->face)) return 0;
  FT_Vector v{};
  if (FT_Get_Kerning(impl_->face, left, right, FT_KERNING_UNSCALED, &v) != 0) return 0;
  return static_cast<int>(v.x);
}

bool FontFace::Render(std::uint32_t glyph, float px, int maxSide, GlyphBitmap& out, std::string& error) {
  FT_Face f = impl_->face;
  out = {};
  if (px != impl_->size) {
    if (FT_Error e = FT_Set_Char_Size(f, 0, static_cast<FT_F26Dot6>(std::lround(px * 64.0f)), 72, 72)) {
      error = Describe(e);
      return false;
    }
    impl_->size = px;
  }
  const bool hinted = px <= kHintedUpTo;
  const FT_Int32 flags = FT_LOAD_NO_BITMAP | (hinted ? FT_LOAD_TARGET_LIGHT : FT_LOAD_NO_HINTING);
  if (FT_Error e = FT_Load_Glyph(f, glyph, flags)) {
    error = Describe(e);
    return false;
  }
  FT_GlyphSlot slot = f->glyph;
  out.advance = hinted ? static_cast<float>(slot->advance.x) / 64.0f
                       : static_cast<float>(slot->linearHoriAdvance) / 65536.0f;
  if (slot->format != FT_GLYPH_FORMAT_OUTLINE) {
    error = "is not an outline";
    return false;
  }
  if (slot->outline.n_points == 0) return true;  // a blank glyph: advance only
  // The outline's box before anything is allocated: a damaged glyph can claim any size.
  FT_BBox box;
  FT_Outline_Get_CBox(&slot->outline, &box);
  const double limit = 64.0 * maxSide;
  if (static_cast<double>(box.xMax) - static_cast<double>(box.xMin) > limit ||
      static_cast<double>(box.yMax) - static_cast<double>(box.yMin) > limit) {
    error = "too large";
    return false;
  }
  if (FT_Error e = FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL)) {
    error = Describe(e);
    return false;
  }
  const FT_Bitmap& b = slot->bitmap;
  if (b.width == 0 || b.rows == 0) return true;
  if (b.pixel_mode != FT_PIXEL_MODE_GRAY || b.pitch < static_cast<int>(b.width) || !b.buffer) {
    error = "rendered in an unexpected pixel format";
    return false;
  }
  if (b.width > static_cast<unsigned>(maxSide) || b.rows > static_cast<unsigned>(maxSide)) {
    error = "too large";
    return false;
  }
  out.width = static_cast<int>(b.width);
  out.height = static_cast<int>(b.rows);
  out.left = slot->bitmap_left;
  out.top = slot->bitmap_top;
  out.pixels.resize(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height));
  for (int y = 0; y < out.height; ++y)
    std::memcpy(out.pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(out.width),
                b.buffer + static_cast<std::ptrdiff_t>(y) * b.pitch, static_cast<std::size_t>(out.width));
  return true;
}

}  // namespace engine
