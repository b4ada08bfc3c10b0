/*
 * Walks raw font bytes and returns a short phrase for the first problem it finds, or an empty
 * string. CheckDirectory locates the tables, CheckHeaders turns the loca table into glyph offsets,
 * and CheckCmap, CheckKern and CheckGlyph then follow the character maps, the kerning pairs and
 * the outlines. The steps share one Font record and their order matters: later ones rely on
 * offsets, counts and table ranges that earlier ones have proved. Reads go through Bytes, which
 * refuses to leave the data.
 */
#include "engine/ui/font_check.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

namespace engine {

namespace {

// Reads big-endian fields, refusing any read past the end of the data.
class Bytes {
public:
  Bytes(const unsigned char* data, std::size_t size) : data_(data), size_(size) {}
  std::size_t size() const { return size_; }
  // Compares by subtraction, since offset + count could wrap and look small. With 100 bytes,
  // offset 98 and count 4 fail because 4 > 2.
  bool Has(std::size_t offset, std::size_t count) const { return offset <= size_ && count <= size_ - offset; }
  // A refused read leaves `out` untouched, so a caller that ignores the result keeps the zero it
  // started with. U16 and U32 behave the same way.
  bool U8(std::size_t offset, unsigned& out) const {
    if (!Has(offset, 1)) return false;
    out = data_[offset];
    return true;
  }
  bool U16(std::size_t offset, unsigned& out) const {
    if (!Has(offset, 2)) return false;
    out = static_cast<unsigned>(data_[offset] << 8 | data_[offset + 1]);
    return true;
  }
  bool U32(std::size_t offset, std::uint32_t& out) const {
    if (!Has(offset, 4)) return false;
    // The upper bytes are widened before shifting: a first byte of 0x80 or more shifted by 24
    // would not fit a signed int.
    out = static_cast<std::uint32_t>(data_[offset]) << 24 | static_cast<std::uint32_t>(data_[offset + 1]) << 16 |
          static_cast<std::uint32_t>(data_[offset + 2]) << 8 | data_[offset + 3];
    return true;
  }
  // `tag` must hold at least four characters, because four are compared whatever its length.
  bool Tag(std::size_t offset, std::string_view tag) const {
    return Has(offset, 4) && std::memcmp(data_ + offset, tag.data(), 4) == 0;
  }

private:
  const unsigned char* data_;
  std::size_t size_;
};

struct Table {
  std::size_t offset = 0;
  std::size_t length = 0;
  // Tells an absent table from an empty one, which CheckKern needs because kern may be missing.
  bool found = false;
};

// Holds the bytes by reference, so they must outlive it. Including font.h here would make the name
// Font ambiguous in CheckTrueType.
struct Font {
  const Bytes& b;
  Table cmap, head, hhea, hmtx, loca, glyf, maxp, kern;
  unsigned numGlyphs = 0;
  unsigned locaFormat = 0;
  std::vector<std::uint32_t> glyphStart;  // numGlyphs + 1 offsets into glyf
};

std::string CheckDirectory(Font& f) {
  const Bytes& b = f.b;
  std::uint32_t version = 0;
  unsigned numTables = 0;
  if (!b.U32(0, version) || !b.U16(4, numTables)) return "is too short to be a font";
  if (version != 0x00010000 && !b.Tag(0, "true"))
    return b.Tag(0, "OTTO") ? "holds PostScript outlines, not TrueType" : "is not a TrueType font";
  if (!b.Has(12, std::size_t{16} * numTables)) return "is cut short (its table directory is incomplete)";
  const std::array<std::pair<const char*, Table*>, 8> wanted{{{"cmap", &f.cmap}, {"head", &f.head},
                                                              {"hhea", &f.hhea}, {"hmtx", &f.hmtx},
                                                              {"loca", &f.loca}, {"glyf", &f.glyf},
                                                              {"maxp", &f.maxp}, {"kern", &f.kern}}};
  // The whole directory is known to be present by now, so these reads of 16-byte records cannot
  // fail: tag at 0, offset at 8, length at 12.
  for (unsigned i = 0; i < numTables; ++i) {
    const std::size_t rec = 12 + std::size_t{16} * i;
    std::uint32_t offset = 0, length = 0;
    b.U32(rec + 8, offset);
    b.U32(rec + 12, length);
    for (auto& [tag, table] : wanted) {
      // The first record with a given tag wins; later ones are skipped.
      if (!b.Tag(rec, tag) || table->found) continue;
      if (!b.Has(offset, length)) return std::string("is cut short (its ") + tag + " table lies past the end)";
      *table = {offset, length, true};
    }
  }
  for (auto& [tag, table] : wanted)
    if (!table->found && std::string_view(tag) != "kern") return std::string("has no ") + tag + " table";
  return {};
}

std::string CheckHeaders(Font& f) {
  const Bytes& b = f.b;
  unsigned unitsPerEm = 0, locaFormat = 0, numGlyphs = 0, numMetrics = 0;
  if (f.head.length < 54 || !b.U16(f.head.offset + 18, unitsPerEm) || !b.U16(f.head.offset + 50, locaFormat))
    return "has a damaged head table";
  if (unitsPerEm < 16 || unitsPerEm > 16384 || locaFormat > 1) return "has a damaged head table";
  if (f.maxp.length < 6 || !b.U16(f.maxp.offset + 4, numGlyphs) || numGlyphs == 0) return "has a damaged maxp table";
  // numMetrics must not exceed numGlyphs, or the subtraction in the hmtx test below would wrap.
  if (f.hhea.length < 36 || !b.U16(f.hhea.offset + 34, numMetrics) || numMetrics == 0 || numMetrics > numGlyphs)
    return "has a damaged hhea table";
  // Four bytes for each full metric, then two for each remaining glyph: 10 glyphs with 4 metrics
  // need 16 + 12 = 28 bytes.
  if (f.hmtx.length < std::size_t{4} * numMetrics + std::size_t{2} * (numGlyphs - numMetrics))
    return "has a damaged hmtx table";
  f.numGlyphs = numGlyphs;
  f.locaFormat = locaFormat;
  const std::size_t entry = locaFormat ? 4 : 2;
  // The extra entry marks the end of the last glyph, so glyph g runs from glyphStart[g] to
  // glyphStart[g + 1].
  if (f.loca.length < entry * (numGlyphs + std::size_t{1})) return "has a damaged loca table";
  f.glyphStart.resize(numGlyphs + std::size_t{1});
  for (std::size_t i = 0; i <= numGlyphs; ++i) {
    std::uint32_t v = 0;
    unsigned short16 = 0;
    // Short offsets are stored halved: 300 means byte 600.
    if (locaFormat) b.U32(f.loca.offset + 4 * i, v);
    else if (b.U16(f.loca.offset + 2 * i, short16)) v = 2 * static_cast<std::uint32_t>(short16);
    // Offsets may not decrease, so end - start in CheckGlyph cannot wrap. Two equal offsets mean
    // an empty glyph.
    if (v > f.glyf.length || (i > 0 && v < f.glyphStart[i - 1])) return "has a damaged loca table";
    f.glyphStart[i] = v;
  }
  return {};
}

// A simple glyph: its contour ends, instructions, flags and coordinates all lie inside it,
// and no contour is a lone off-curve point (the rasteriser then reads the point after it,
// which for the last contour is past the outline).
struct Box {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  // Edges count as inside. The arguments are doubles because CheckGlyph passes scaled corners.
  bool Holds(double x, double y) const { return x >= x0 && x <= x1 && y >= y0 && y <= y1; }
};

// Reads the low 16 bits as two's complement: 0xFFFE gives -2.
int S16(unsigned v) { return static_cast<int>(static_cast<std::int16_t>(static_cast<std::uint16_t>(v))); }

// The glyph's box from its header; false for an empty glyph.
bool GlyphBox(const Font& f, unsigned glyph, Box& box) {
  const std::size_t start = f.glyf.offset + f.glyphStart[glyph];
  if (f.glyphStart[glyph + 1] == f.glyphStart[glyph]) return false;
  unsigned v[4] = {};
  // The results go unchecked because CheckGlyph has already passed this glyph, which proves its
  // ten header bytes are there.
  for (int i = 0; i < 4; ++i) f.b.U16(start + 2 + 2 * static_cast<std::size_t>(i), v[i]);
  box = {S16(v[0]), S16(v[1]), S16(v[2]), S16(v[3])};
  return true;
}

// The rasteriser sizes a glyph's bitmap from the box in its header and writes every point
// of the outline into it unclipped: each point must lie in the box.
bool SimpleGlyphFits(const Bytes& b, std::size_t at, std::size_t end, unsigned contours, const Box& box) {
  std::vector<unsigned> ends(contours);
  for (unsigned c = 0; c < contours; ++c) {
    // Contour ends are point indices and may not go down, so the last one gives the point count:
    // ends 3 and 7 mean 8 points.
    if (!b.U16(at + 10 + 2 * c, ends[c]) || (c > 0 && ends[c] < ends[c - 1])) return false;
  }
  std::size_t pos = at + 10 + std::size_t{2} * contours;
  unsigned instructions = 0;
  if (!b.U16(pos, instructions)) return false;
  pos += 2 + instructions;
  const std::size_t points = contours == 0 ? 0 : ends.back() + std::size_t{1};
  std::vector<unsigned char> onCurve(points);
  std::vector<unsigned char> flags(points);
  std::size_t xBytes = 0, yBytes = 0;
  // Expands the run-length coded flags to one per point and adds up how many coordinate bytes they
  // call for.
  for (std::size_t n = 0; n < points;) {
    unsigned flag = 0;
    if (pos >= end || !b.U8(pos++, flag)) return false;
    std::size_t repeat = 1;
    // Bit 8 says the next byte counts extra copies of this flag, so a count of 3 covers four
    // points.
    if (flag & 8) {
      unsigned r = 0;
      if (pos >= end || !b.U8(pos++, r)) return false;
      repeat += r;
    }
    // A run longer than the points left is cut, which keeps the writes below inside both vectors.
    repeat = std::min(repeat, points - n);
    // A short coordinate takes one byte, a repeated one none, any other two. A flag of 0x02
    // covering three points adds 3 bytes for x and 6 for y.
    xBytes += repeat * ((flag & 2) ? 1 : (flag & 16) ? 0 : 2);
    yBytes += repeat * ((flag & 4) ? 1 : (flag & 32) ? 0 : 2);
    for (std::size_t k = 0; k < repeat; ++k) {
      onCurve[n + k] = flag & 1;
      flags[n + k] = static_cast<unsigned char>(flag);
    }
    n += repeat;
  }
  for (unsigned c = 0; c < contours; ++c) {
    const unsigned first = c == 0 ? 0 : ends[c - 1] + 1;
    // Equality means the contour has exactly one point, so `first` is a valid index here.
    if (ends[c] == first && !onCurve[first]) return false;
  }
  // Settles the length of both coordinate arrays at once, so the loop below can read without
  // testing.
  if (pos + xBytes + yBytes > end) return false;
  // Coordinates, as the rasteriser reads them (16-bit sums of the deltas).
  std::vector<int> xs(points), ys(points);
  // All x deltas come before all y deltas, so pos carries over from the first pass to the second.
  for (int axis = 0; axis < 2; ++axis) {
    const unsigned shortBit = axis == 0 ? 2 : 4, sameBit = axis == 0 ? 16 : 32;
    int v = 0;
    for (std::size_t i = 0; i < points; ++i) {
      unsigned d = 0;
      if (flags[i] & shortBit) {
        b.U8(pos++, d);
        // For a short delta the same bit is the sign: set adds the byte, clear subtracts it.
        // Without the short bit it means the coordinate repeats and no bytes are read.
        v += (flags[i] & sameBit) ? static_cast<int>(d) : -static_cast<int>(d);
      } else if (!(flags[i] & sameBit)) {
        b.U16(pos, d);
        pos += 2;
        v += S16(d);
      }
      // Wraps the running sum to 16 bits: 32767 + 1 becomes -32768.
      v = S16(static_cast<unsigned>(v) & 0xffff);
      (axis == 0 ? xs : ys)[i] = v;
    }
  }
  for (std::size_t i = 0; i < points; ++i)
    if (!box.Holds(xs[i], ys[i])) return false;
  return true;
}

// Glyphs and, for composite ones, their parts (with no part leading back to itself).
std::string CheckGlyph(const Font& f, unsigned glyph, std::vector<char>& state, int depth) {
  // state is 0 for a glyph not yet seen, 1 while its parts are being followed and 2 once it has
  // passed.
  if (state[glyph] == 2) return {};
  // Meeting a 1 means a part led back to a glyph still open. The depth limit also bounds the
  // recursion for long chains without a loop.
  if (state[glyph] == 1 || depth > 16) return "has a composite glyph that contains itself";
  const Bytes& b = f.b;
  const std::size_t start = f.glyf.offset + f.glyphStart[glyph];
  const std::size_t end = f.glyf.offset + f.glyphStart[glyph + 1];
  if (end == start) {
    state[glyph] = 2;
    return {};
  }
  unsigned contours = 0, x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  if (end - start < 10 || !b.U16(start, contours) || !b.U16(start + 2, x0) || !b.U16(start + 4, y0) ||
      !b.U16(start + 6, x1) || !b.U16(start + 8, y1))
    return "has a damaged glyph";
  // The bitmap of a glyph is sized from its box: an inverted box gives a negative size.
  const Box box{S16(x0), S16(y0), S16(x1), S16(y1)};
  if (box.x0 > box.x1 || box.y0 > box.y1) return "has a damaged glyph (inverted box)";
  // The count is a signed 16-bit field, so 0x8000 and above are negative and mark a composite
  // glyph.
  if (contours < 0x8000) {
    if (!SimpleGlyphFits(b, start, end, contours, box)) return "has a damaged glyph";
    state[glyph] = 2;
    return {};
  }
  state[glyph] = 1;
  std::size_t pos = start + 10;
  // Starts with the continuation bit set so the first part is always read; after that each part's
  // own flags say whether another follows.
  for (unsigned more = 0x20; more & 0x20;) {
    unsigned flags = 0, part = 0;
    if (!b.U16(pos, flags) || !b.U16(pos + 2, part) || part >= f.numGlyphs) return "has a damaged composite glyph";
    // The part's placement as the rasteriser applies it: offsets, then a scale or matrix.
    double mtx[6] = {1, 0, 0, 1, 0, 0};
    unsigned u = 0;
    // Bit 2 marks the two arguments as x and y offsets, and bit 1 makes them 16-bit rather than
    // 8-bit. Without bit 2 the offsets stay 0.
    if (flags & 2) {
      if (flags & 1) {
        b.U16(pos + 4, u);
        mtx[4] = S16(u);
        b.U16(pos + 6, u);
        mtx[5] = S16(u);
      } else {
        b.U8(pos + 4, u);
        mtx[4] = static_cast<std::int8_t>(u);
        b.U8(pos + 5, u);
        mtx[5] = static_cast<std::int8_t>(u);
      }
    }
    pos += 4 + ((flags & 1) ? 4 : 2);
    auto f2dot14 = [&](std::size_t at) {
      unsigned v = 0;
      b.U16(at, v);
      // Fixed point with 14 fraction bits: 0x4000 gives 1.0 and 0x6000 gives 1.5.
      return S16(v) / 16384.0;
    };
    // One scale for both axes, a scale per axis, or a full 2x2 matrix. The bytes skipped below
    // must match the form chosen here.
    if (flags & 8) {
      mtx[0] = mtx[3] = f2dot14(pos);
    } else if (flags & 0x40) {
      mtx[0] = f2dot14(pos);
      mtx[3] = f2dot14(pos + 2);
    } else if (flags & 0x80) {
      for (int k = 0; k < 4; ++k) mtx[k] = f2dot14(pos + 2 * static_cast<std::size_t>(k));
    }
    pos += (flags & 8) ? 2 : (flags & 0x40) ? 4 : (flags & 0x80) ? 8 : 0;
    if (pos > end) return "has a damaged composite glyph";
    // The part must pass before GlyphBox reads its header. Its box can then stand in for its
    // points, which are known to lie inside it.
    if (std::string err = CheckGlyph(f, part, state, depth + 1); !err.empty()) return err;
    // The placed part must stay inside the composite's box (see SimpleGlyphFits).
    Box partBox;
    if (GlyphBox(f, part, partBox)) {
      // m and n are the lengths of the matrix rows as stored, and they multiply the offset too.
      // With scale 0.5 and x offset 100, x = 200 lands at 0.5 * (100 + 100) = 100.
      const double m = std::sqrt(mtx[0] * mtx[0] + mtx[1] * mtx[1]);
      const double n = std::sqrt(mtx[2] * mtx[2] + mtx[3] * mtx[3]);
      // A linear placement has its extremes at the corners, so testing four points covers the
      // whole part. Bit 1 of the index picks x and bit 2 picks y.
      for (int corner = 0; corner < 4; ++corner) {
        const double x = corner & 1 ? partBox.x1 : partBox.x0, y = corner & 2 ? partBox.y1 : partBox.y0;
        if (!box.Holds(m * (mtx[0] * x + mtx[2] * y + mtx[4]), n * (mtx[1] * x + mtx[3] * y + mtx[5])))
          return "has a composite glyph whose parts lie outside its box";
      }
    }
    more = flags;
  }
  state[glyph] = 2;
  return {};
}

// Every character-map subtable fits in the table, and every glyph it names exists.
std::string CheckCmap(const Font& f) {
  const Bytes& b = f.b;
  const std::size_t base = f.cmap.offset;
  const std::size_t tableEnd = base + f.cmap.length;
  unsigned count = 0;
  if (!b.U16(base + 2, count) || 4 + std::size_t{8} * count > f.cmap.length) return "has a damaged cmap table";
  const std::string bad = "has a damaged cmap table";
  for (unsigned i = 0; i < count; ++i) {
    std::uint32_t sub = 0;
    // Each 8-byte record ends with the subtable's offset, counted from the start of the cmap
    // table.
    b.U32(base + 4 + 8 * i + 4, sub);
    const std::size_t at = base + sub;
    unsigned format = 0;
    if (sub >= f.cmap.length || !b.U16(at, format) || at + 4 > tableEnd) return bad;
    if (format == 0) {
      // A 6-byte header plus one glyph byte for each of 256 codes.
      if (at + 262 > tableEnd) return bad;
      for (std::size_t k = 0; k < 256; ++k) {
        unsigned g = 0;
        b.U8(at + 6 + k, g);
        if (g >= f.numGlyphs) return bad;
      }
    } else if (format == 4) {
      unsigned length = 0, segX2 = 0, searchRange = 0, rangeShift = 0;
      b.U16(at + 2, length);
      b.U16(at + 6, segX2);
      b.U16(at + 8, searchRange);
      b.U16(at + 12, rangeShift);
      const std::size_t end = at + length;
      // segX2 is twice the segment count, so it must be even. Four arrays of segX2 bytes follow 16
      // bytes of header and padding: 3 segments need 16 + 24 = 40 bytes.
      if (end > tableEnd || segX2 == 0 || segX2 % 2 || searchRange > segX2 || rangeShift > segX2 ||
          at + 16 + std::size_t{4} * segX2 > end)
        return bad;
      const unsigned segs = segX2 / 2;
      for (unsigned s = 0; s < segs; ++s) {
        unsigned endCode = 0, startCode = 0, delta = 0, rangeOffset = 0;
        b.U16(at + 14 + 2 * s, endCode);
        b.U16(at + 16 + segX2 + 2 * s, startCode);
        b.U16(at + 16 + 2 * segX2 + 2 * s, delta);
        const std::size_t rangePos = at + 16 + 3 * std::size_t{segX2} + 2 * s;
        b.U16(rangePos, rangeOffset);
        if (startCode > endCode) continue;  // never matched
        // c is wider than 16 bits, so a segment ending at 0xFFFF still ends the loop.
        for (unsigned c = startCode; c <= endCode; ++c) {
          unsigned g = 0;
          if (rangeOffset == 0) {
            // The sum wraps at 16 bits, which lets delta act as a negative: 0x41 + 0xFFE0 gives
            // glyph 0x21.
            g = (c + delta) & 0xffff;
          } else {
            // The range offset counts from its own position in the file. With offset 8, the third
            // code of a segment is read at rangePos + 8 + 4.
            const std::size_t gPos = rangePos + rangeOffset + 2 * std::size_t{c - startCode};
            if (gPos + 2 > end || !b.U16(gPos, g)) return bad;
          }
          if (g >= f.numGlyphs) return bad;
        }
      }
    } else if (format == 6) {
      unsigned length = 0, entries = 0;
      b.U16(at + 2, length);
      b.U16(at + 8, entries);
      // Ten header bytes and two per entry, so 5 entries need a length of at least 20.
      if (at + length > tableEnd || 10 + std::size_t{2} * entries > length) return bad;
      for (unsigned k = 0; k < entries; ++k) {
        unsigned g = 0;
        b.U16(at + 10 + 2 * k, g);
        if (g >= f.numGlyphs) return bad;
      }
    } else if (format == 12 || format == 13) {
      std::uint32_t length = 0, groups = 0;
      b.U32(at + 4, length);
      b.U32(at + 12, groups);
      // Dividing avoids overflow in groups * 12: length 40 allows (40 - 16) / 12 = 2 groups. A
      // length under 16 wraps in the subtraction, but the last test still rejects it.
      if (length > f.cmap.length || at + length > tableEnd || groups > (length - 16) / 12 || length < 16) return bad;
      for (std::uint32_t k = 0; k < groups; ++k) {
        std::uint32_t first = 0, last = 0, glyph = 0;
        b.U32(at + 16 + 12 * k, first);
        b.U32(at + 20 + 12 * k, last);
        b.U32(at + 24 + 12 * k, glyph);
        // Format 12 counts glyphs up through the group, while 13 gives one glyph to all of it.
        // Codes 0x41 to 0x5A from glyph 10 reach glyph 35. The sum is 64-bit so that it cannot
        // wrap.
        if (last < first || glyph >= f.numGlyphs ||
            (format == 12 && std::uint64_t{glyph} + (last - first) >= f.numGlyphs))
          return bad;
      }
    }
  }
  return {};
}

std::string CheckKern(const Font& f) {
  if (!f.kern.found) return {};
  const Bytes& b = f.b;
  // Each pair takes 6 bytes after 18 of headers, so 100 pairs need 618 bytes.
  unsigned pairs = 0;
  // The first subtable, as it is read: version, count, subtable header, pair count.
  if (f.kern.length < 18 || !b.U16(f.kern.offset + 10, pairs) || 18 + std::size_t{6} * pairs > f.kern.length)
    return "has a damaged kern table";
  return {};
}

}  // namespace

std::string CheckTrueType(const unsigned char* data, std::size_t size) {
  const Bytes bytes(data, size);
  // The initialisers follow the field order of Font, so a new field there needs its place here.
  Font f{bytes, {}, {}, {}, {}, {}, {}, {}, {}, 0, 0, {}};
  std::string err = CheckDirectory(f);
  if (err.empty()) err = CheckHeaders(f);
  if (err.empty()) err = CheckCmap(f);
  if (err.empty()) err = CheckKern(f);
  if (!err.empty()) return err;
  // Shared by the whole loop, so a part used by many composites is examined once.
  std::vector<char> state(f.numGlyphs, 0);
  for (unsigned g = 0; g < f.numGlyphs; ++g)
    if (std::string e = CheckGlyph(f, g, state, 0); !e.empty()) return e;
  return {};
}

}  // namespace engine
