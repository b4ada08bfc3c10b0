/*
 * Turns UTF-8 text into lines and positioned glyph rectangles. LayoutText decodes the text, shapes
 * it at the wanted size and breaks it into lines, then shrinks, drops or cuts what does not fit
 * and finally walks a pen along each line to emit glyphs. MeasureText uses the same shaping and
 * breaking for the size alone. Lines are index ranges into the decoded text, so the text, glyph
 * and kerning arrays must stay the same length.
 */
#include "engine/ui/text_layout.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// The text's glyphs at one size, looked up once: kern[i] is the kerning before glyph i.
struct Shaped {
  std::u32string text;
  std::vector<FontGlyph> glyphs;
  std::vector<float> kern;
};

Shaped Shape(Font& font, const std::u32string& text, float px) {
  Shaped s;
  s.text = text;
  s.glyphs.reserve(text.size());
  s.kern.reserve(text.size());
  char32_t prev = 0;
  for (char32_t c : text) {
    // A newline takes an empty glyph and zero kerning to keep the arrays in step with the text,
    // and clears prev so that no kerning reaches across it.
    if (c == U'\n') {
      s.glyphs.push_back({});
      s.kern.push_back(0);
      prev = 0;
      continue;
    }
    s.glyphs.push_back(font.Glyph(c, px));
    s.kern.push_back(prev ? font.Kerning(prev, c, px) : 0.0f);
    prev = c;
  }
  return s;
}

// A line: characters [begin, end) of the shaped text, optionally ended by an ellipsis.
struct Line {
  std::size_t begin = 0, end = 0;
  bool ellipsis = false;
};

struct Measure {
  float pen = 0;   // advance width
  float ink = 0;   // right edge of the ink
  float left = 0;  // left edge of the ink (below 0 when the first glyph overhangs)
  float right() const { return std::max(pen, ink); }
  // left is 0 or below, so an overhang widens the line: pen 50, ink 52 and left -2 give 54.
  float width() const { return right() - left; }
};

// Holds all that was looked up at one font size. A different size needs a new Layouter, as
// advances and kerning belong to px.
struct Layouter {
  // A pointer rather than a reference, so that LayoutText can assign a new Layouter over the old
  // one while shrinking.
  Font* font;
  float px;
  Shaped shaped;
  FontGlyph dots;  // the ellipsis glyph
  // `last` is the index one past the final character kept, so the pair is that character and the
  // dots.
  float dotsKern(std::size_t last) const {
    return last == 0 ? 0.0f : font->Kerning(shaped.text[last - 1], U'\u2026', px);
  }

  Layouter(Font& f, const std::u32string& text, float size) : font(&f), px(size), shaped(Shape(f, text, size)) {
    dots = f.Glyph(U'\u2026', px);
  }

  bool Space(std::size_t i) const { return shaped.text[i] == U' '; }

  // Trailing spaces do not count.
  Measure MeasureLine(const Line& l) const {
    Measure m;
    std::size_t end = l.end;
    while (end > l.begin && Space(end - 1)) --end;
    for (std::size_t i = l.begin; i < end; ++i) {
      const FontGlyph& g = shaped.glyphs[i];
      // The first glyph's kerning refers to a character on the line before and is left out, as
      // BreakParagraph also does.
      if (i > l.begin) m.pen += shaped.kern[i];
      if (!Space(i)) {
        m.ink = std::max(m.ink, m.pen + g.x1);
        m.left = std::min(m.left, m.pen + g.x0);
      }
      m.pen += g.advance;
    }
    if (l.ellipsis) {
      if (end > l.begin) m.pen += dotsKern(end);
      m.ink = std::max(m.ink, m.pen + dots.x1);
      m.left = std::min(m.left, m.pen + dots.x0);
      m.pen += dots.advance;
    }
    return m;
  }

  // Greedy breaking at spaces; a word longer than the width breaks where it must.
  std::vector<Line> Break(float maxWidth) const {
    std::vector<Line> lines;
    const std::size_t n = shaped.text.size();
    std::size_t para = 0;
    // Runs at least once, so empty text gives one empty line, and text ending in a newline gives
    // an empty last line.
    while (true) {
      std::size_t nl = shaped.text.find(U'\n', para);
      std::size_t paraEnd = nl == std::u32string::npos ? n : nl;
      std::size_t lineEnd = paraEnd;
      // Leaves out the carriage return of a CRLF line end.
      if (lineEnd > para && shaped.text[lineEnd - 1] == U'\r') --lineEnd;
      BreakParagraph(para, lineEnd, maxWidth, lines);
      if (nl == std::u32string::npos) break;
      para = nl + 1;
    }
    return lines;
  }

  void BreakParagraph(std::size_t start, std::size_t end, float maxWidth, std::vector<Line>& out) const {
    // A width of 0 or less turns wrapping off. An empty paragraph still adds a line, which keeps
    // blank lines in the height.
    if (maxWidth <= 0 || start >= end) {
      out.push_back({start, end});
      return;
    }
    // Each pass takes at least one character, because the width test applies only after the first
    // one; a width narrower than a glyph therefore still ends.
    while (start < end) {
      float pen = 0;
      std::size_t lastSpace = std::u32string::npos;
      std::size_t i = start;
      for (; i < end; ++i) {
        const FontGlyph& g = shaped.glyphs[i];
        float k = i > start ? shaped.kern[i] : 0.0f;
        // A space does not trigger a break even past the width, since trailing spaces are trimmed
        // from the line anyway.
        if (Space(i)) {
          lastSpace = i;
        } else if (i > start && pen + k + std::max(g.advance, g.x1) > maxWidth) {
          break;
        }
        pen += k + g.advance;
      }
      if (i >= end) {
        out.push_back({start, end});
        return;
      }
      std::size_t lineEnd = i, next = i;
      // In "ab cde", if the e does not fit, i is 5 and lastSpace 2: the line becomes [0, 2) and
      // the next starts at 3, after the space. Without such a space the word is split at i.
      if (lastSpace != std::u32string::npos && lastSpace > start) lineEnd = next = lastSpace;
      while (lineEnd > start && Space(lineEnd - 1)) --lineEnd;
      while (next < end && Space(next)) ++next;
      out.push_back({start, lineEnd});
      start = next;
    }
  }

  // Shortens the line (adding the ellipsis when asked) until it fits maxWidth.
  void Cut(Line& l, float maxWidth, bool ellipsis) const {
    // Set before measuring, so that the width of the dots counts while characters are removed.
    l.ellipsis = ellipsis;
    while (l.end > l.begin && MeasureLine(l).width() > maxWidth) --l.end;
    while (l.end > l.begin && Space(l.end - 1)) --l.end;
    if (MeasureLine(l).width() > maxWidth) l.ellipsis = false;  // not even the dots fit
  }
};

// Spacing acts between baselines and not below the last line. Three lines with lineHeight 20,
// spacing 1, ascent 15 and descent -5 take 2 * 20 + 20 = 60.
float BlockHeight(const FontMetrics& m, int lines, float spacing) {
  if (lines <= 0) return 0;
  return static_cast<float>(lines - 1) * m.lineHeight * spacing + (m.ascent - m.descent);
}

// A box side of 0 or less sets no limit. The half pixel of slack keeps rounding noise from
// counting as overflow; LayoutText uses the same slack when it clips.
bool Fits(const Layouter& lay, const std::vector<Line>& lines, const TextLayoutParams& p) {
  FontMetrics m = lay.font->Metrics(lay.px);
  if (p.box.y > 0 && BlockHeight(m, static_cast<int>(lines.size()), p.lineSpacing) > p.box.y + 0.5f) return false;
  if (p.box.x > 0)
    for (auto& l : lines)
      if (lay.MeasureLine(l).width() > p.box.x + 0.5f) return false;
  return true;
}

}  // namespace

TextLayout LayoutText(Font& font, std::string_view utf8, const TextLayoutParams& p) {
  TextLayout out;
  std::u32string text = DecodeUtf8(utf8);
  float px = std::max(1.0f, p.pixelSize);
  float wrapWidth = p.wrap ? p.box.x : 0.0f;
  Layouter lay(font, text, px);
  std::vector<Line> lines = lay.Break(wrapWidth);

  if (p.overflow == TextOverflow::Shrink) {
    float minPx = std::max(1.0f, std::min(p.minPixelSize, px));
    while (px > minPx && !Fits(lay, lines, p)) {
      // Rounding down makes the size fall on each pass, for example 24, 22, 20, 18, until the text
      // fits or minPx is reached. Text that is still too big then goes through the clipping below.
      px = std::max(minPx, std::floor(px * 0.92f));
      lay = Layouter(font, text, px);
      lines = lay.Break(wrapWidth);
    }
  }

  FontMetrics m = font.Metrics(px);
  const float lh = m.lineHeight * p.lineSpacing;
  const bool clip = p.overflow != TextOverflow::Overflow;
  const bool ellipsis = p.overflow == TextOverflow::Ellipsis;

  if (clip && p.box.y > 0) {
    // Lines are dropped from the bottom, and a box too low for one line keeps none.
    int keep = static_cast<int>(lines.size());
    while (keep > 0 && BlockHeight(m, keep, p.lineSpacing) > p.box.y + 0.5f) --keep;
    if (keep < static_cast<int>(lines.size())) {
      out.truncated = true;
      lines.resize(static_cast<std::size_t>(keep));
      // The last kept line gets the dots even if it fits by itself, to show that lines are
      // missing. It is cut to the box width here, so the next loop does not cut it again.
      if (ellipsis && keep > 0 && p.box.x > 0) lay.Cut(lines.back(), p.box.x, true);
    }
  }
  if (clip && p.box.x > 0)
    for (auto& l : lines)
      if (lay.MeasureLine(l).width() > p.box.x + 0.5f) {
        out.truncated = true;
        lay.Cut(l, p.box.x, ellipsis);
      }

  int n = static_cast<int>(lines.size());
  float blockH = BlockHeight(m, n, p.lineSpacing);
  // Relies on the alignment values running row by row, three to a row: 5 gives column 2 and row 1,
  // the right side at middle height.
  int col = static_cast<int>(p.align) % 3, row = static_cast<int>(p.align) / 3;
  float top = 0;
  if (row == 1) top = (p.box.y - blockH) * 0.5f;
  if (row == 2) top = p.box.y - blockH;

  UiTextureId atlas = font.drawsBoxes() ? kNoTexture : font.AtlasFor(px).texture;
  float widest = 0;
  out.glyphs.reserve(text.size());
  for (int li = 0; li < n; ++li) {
    const Line& l = lines[static_cast<std::size_t>(li)];
    Measure lm = lay.MeasureLine(l);
    float right = lm.right();
    float w = lm.width();
    widest = std::max(widest, w);
    float x = 0;
    if (col == 1) x = (p.box.x - w) * 0.5f;
    if (col == 2) x = p.box.x - w;
    x -= lm.left;  // the pen starts right of a left overhang
    // Whole pixels keep glyphs crisp; round towards the inside of the box.
    float pen = std::round(x);
    // With an overhang of 2.4, a left-aligned x is 2.4; rounding to 2 would put the ink 0.4
    // outside the box, so the pen moves up to 3.
    if (pen + lm.left < 0 && x + lm.left >= 0) pen = std::ceil(x);
    if (p.box.x > 0 && pen + right > p.box.x && x + right <= p.box.x) pen = std::floor(x);
    // Each baseline is rounded from its exact position, so rounding errors do not add up from line
    // to line.
    float baseline = std::round(top + m.ascent + static_cast<float>(li) * lh);
    auto emit = [&](const FontGlyph& g, char32_t c) {
      // Spaces and glyphs without width add no rectangle; the loop below still moves the pen past
      // them.
      if (c == U' ' || g.x1 <= g.x0) return;
      LaidGlyph lg;
      lg.rect = {pen + g.x0, baseline + g.y0, g.x1 - g.x0, g.y1 - g.y0};
      lg.uv = g.uv;
      lg.box = g.box;
      lg.texture = g.box ? kNoTexture : atlas;
      lg.character = c;
      out.glyphs.push_back(lg);
    };
    // Trims the same trailing spaces as MeasureLine, so the dots land where the measured width put
    // them.
    std::size_t end = l.end;
    while (end > l.begin && lay.Space(end - 1)) --end;
    for (std::size_t i = l.begin; i < end; ++i) {
      if (i > l.begin) pen += lay.shaped.kern[i];
      emit(lay.shaped.glyphs[i], text[i]);
      pen += lay.shaped.glyphs[i].advance;
    }
    if (l.ellipsis) {
      if (end > l.begin) pen += lay.dotsKern(end);
      emit(lay.dots, U'\u2026');
    }
  }
  out.lineCount = n;
  out.pixelSize = px;
  out.size = {widest, blockH};
  return out;
}

glm::vec2 MeasureText(Font& font, std::string_view utf8, float px, float maxWidth) {
  Layouter lay(font, DecodeUtf8(utf8), px);
  std::vector<Line> lines = lay.Break(maxWidth);
  float widest = 0;
  for (auto& l : lines) widest = std::max(widest, lay.MeasureLine(l).width());
  return {widest, BlockHeight(font.Metrics(px), static_cast<int>(lines.size()), 1.0f)};
}

}  // namespace engine
