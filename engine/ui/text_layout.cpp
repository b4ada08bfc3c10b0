#include "engine/ui/text_layout.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

struct Line {
  std::u32string chars;
};

struct Measure {
  float pen = 0;   // advance width
  float ink = 0;   // right edge of the ink
  float left = 0;  // left edge of the ink (below 0 when the first glyph overhangs)
};

Measure MeasureRun(Font& font, const std::u32string& s, float px) {
  Measure m;
  char32_t prev = 0;
  for (char32_t c : s) {
    FontGlyph g = font.Glyph(c, px);
    float k = prev ? font.Kerning(prev, c, px) : 0.0f;
    m.pen += k;
    if (c != U' ') {
      m.ink = std::max(m.ink, m.pen + g.x1);
      m.left = std::min(m.left, m.pen + g.x0);
    }
    m.pen += g.advance;
    prev = c;
  }
  return m;
}

Measure MeasureTrimmed(Font& font, const std::u32string& s, float px) {
  std::u32string t = s;
  while (!t.empty() && t.back() == U' ') t.pop_back();
  return MeasureRun(font, t, px);
}

// Width the line's ink and advance need, overhangs included.
float Width(Font& font, const std::u32string& s, float px) {
  Measure m = MeasureTrimmed(font, s, px);
  return std::max(m.pen, m.ink) - m.left;
}

// Greedy line breaking of one paragraph (no '\n' inside).
void BreakParagraph(Font& font, const std::u32string& para, float px, float maxWidth, std::vector<Line>& out) {
  if (maxWidth <= 0) {
    out.push_back({para});
    return;
  }
  std::size_t start = 0;
  const std::size_t n = para.size();
  while (true) {
    float pen = 0;
    char32_t prev = 0;
    std::size_t lastSpace = std::u32string::npos;
    std::size_t i = start;
    bool broke = false;
    for (; i < n; ++i) {
      char32_t c = para[i];
      FontGlyph g = font.Glyph(c, px);
      float k = prev ? font.Kerning(prev, c, px) : 0.0f;
      if (c == U' ') {
        lastSpace = i;
      } else if (i > start && pen + k + std::max(g.advance, g.x1) > maxWidth) {
        std::size_t end = i, next = i;
        if (lastSpace != std::u32string::npos && lastSpace > start) {
          end = lastSpace;
          next = lastSpace;
        }
        while (end > start && para[end - 1] == U' ') --end;
        while (next < n && para[next] == U' ') ++next;
        out.push_back({para.substr(start, end - start)});
        start = next;
        broke = true;
        break;
      }
      pen += k + g.advance;
      prev = c;
    }
    if (!broke) {
      out.push_back({para.substr(start)});
      return;
    }
    if (start >= n) return;
  }
}

std::vector<Line> BreakLines(Font& font, const std::u32string& text, float px, float maxWidth) {
  std::vector<Line> lines;
  std::size_t start = 0;
  while (true) {
    std::size_t nl = text.find(U'\n', start);
    std::u32string para = text.substr(start, nl == std::u32string::npos ? std::u32string::npos : nl - start);
    if (!para.empty() && para.back() == U'\r') para.pop_back();
    BreakParagraph(font, para, px, maxWidth, lines);
    if (nl == std::u32string::npos) break;
    start = nl + 1;
  }
  return lines;
}

float BlockHeight(const FontMetrics& m, int lines, float spacing) {
  if (lines <= 0) return 0;
  return static_cast<float>(lines - 1) * m.lineHeight * spacing + (m.ascent - m.descent);
}

bool Fits(Font& font, const std::vector<Line>& lines, float px, const TextLayoutParams& p) {
  FontMetrics m = font.Metrics(px);
  if (p.box.y > 0 && BlockHeight(m, static_cast<int>(lines.size()), p.lineSpacing) > p.box.y + 0.5f) return false;
  if (p.box.x > 0)
    for (auto& l : lines)
      if (Width(font, l.chars, px) > p.box.x + 0.5f) return false;
  return true;
}

// Cuts `line` so that it (plus "…" when ellipsis) fits maxWidth.
void CutToWidth(Font& font, std::u32string& line, float px, float maxWidth, bool ellipsis) {
  auto with = [&](const std::u32string& s) { return ellipsis ? s + U'\u2026' : s; };
  while (!line.empty() && Width(font, with(line), px) > maxWidth) line.pop_back();
  while (!line.empty() && line.back() == U' ') line.pop_back();
  line = with(line);
  if (Width(font, line, px) > maxWidth) line.clear();
}

}  // namespace

TextLayout LayoutText(Font& font, std::string_view utf8, const TextLayoutParams& p) {
  TextLayout out;
  std::u32string text = DecodeUtf8(utf8);
  float px = std::max(1.0f, p.pixelSize);
  float wrapWidth = p.wrap ? p.box.x : 0.0f;
  std::vector<Line> lines = BreakLines(font, text, px, wrapWidth);

  if (p.overflow == TextOverflow::Shrink) {
    float minPx = std::max(1.0f, std::min(p.minPixelSize, px));
    while (px > minPx && !Fits(font, lines, px, p)) {
      px = std::max(minPx, std::floor(px * 0.92f));
      lines = BreakLines(font, text, px, wrapWidth);
    }
  }

  FontMetrics m = font.Metrics(px);
  const float lh = m.lineHeight * p.lineSpacing;
  const bool clip = p.overflow != TextOverflow::Overflow;
  const bool ellipsis = p.overflow == TextOverflow::Ellipsis;

  if (clip && p.box.y > 0) {
    int keep = static_cast<int>(lines.size());
    while (keep > 0 && BlockHeight(m, keep, p.lineSpacing) > p.box.y + 0.5f) --keep;
    if (keep < static_cast<int>(lines.size())) {
      out.truncated = true;
      lines.resize(static_cast<std::size_t>(keep));
      if (ellipsis && keep > 0 && p.box.x > 0) CutToWidth(font, lines.back().chars, px, p.box.x, true);
    }
  }
  if (clip && p.box.x > 0)
    for (auto& l : lines)
      if (Width(font, l.chars, px) > p.box.x + 0.5f) {
        out.truncated = true;
        CutToWidth(font, l.chars, px, p.box.x, ellipsis);
      }

  int n = static_cast<int>(lines.size());
  float blockH = BlockHeight(m, n, p.lineSpacing);
  int col = static_cast<int>(p.align) % 3, row = static_cast<int>(p.align) / 3;
  float top = 0;
  if (row == 1) top = (p.box.y - blockH) * 0.5f;
  if (row == 2) top = p.box.y - blockH;

  float widest = 0;
  for (int li = 0; li < n; ++li) {
    const std::u32string& s = lines[static_cast<std::size_t>(li)].chars;
    Measure lm = MeasureTrimmed(font, s, px);
    float right = std::max(lm.pen, lm.ink);
    float w = right - lm.left;
    widest = std::max(widest, w);
    float x = 0;
    if (col == 1) x = (p.box.x - w) * 0.5f;
    if (col == 2) x = p.box.x - w;
    x -= lm.left;  // the pen starts right of a left overhang
    // Whole pixels keep glyphs crisp; round towards the inside of the box.
    float pen = std::round(x);
    if (pen + lm.left < 0 && x + lm.left >= 0) pen = std::ceil(x);
    if (p.box.x > 0 && pen + right > p.box.x && x + right <= p.box.x) pen = std::floor(x);
    float baseline = std::round(top + m.ascent + static_cast<float>(li) * lh);
    char32_t prev = 0;
    for (char32_t c : s) {
      FontGlyph g = font.Glyph(c, px);
      if (prev) pen += font.Kerning(prev, c, px);
      if (c != U' ' && g.x1 > g.x0) {
        LaidGlyph lg;
        lg.rect = {pen + g.x0, baseline + g.y0, g.x1 - g.x0, g.y1 - g.y0};
        lg.uv = g.uv;
        lg.box = g.box;
        lg.texture = g.box ? kNoTexture : font.AtlasFor(px).texture;
        lg.character = c;
        out.glyphs.push_back(lg);
      }
      pen += g.advance;
      prev = c;
    }
  }
  out.lineCount = n;
  out.pixelSize = px;
  out.size = {widest, blockH};
  return out;
}

glm::vec2 MeasureText(Font& font, std::string_view utf8, float px, float maxWidth) {
  std::u32string text = DecodeUtf8(utf8);
  std::vector<Line> lines = BreakLines(font, text, px, maxWidth);
  float widest = 0;
  for (auto& l : lines) widest = std::max(widest, Width(font, l.chars, px));
  return {widest, BlockHeight(font.Metrics(px), static_cast<int>(lines.size()), 1.0f)};
}

}  // namespace engine
