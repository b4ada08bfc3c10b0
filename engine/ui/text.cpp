/*
 * Lays out and draws a label in window pixels. Paint multiplies the font size and box by the scale
 * on screen and calls LayoutText when key_ no longer matches. PaintGlyphs then adds a textured
 * quad per glyph, or four thin ones outlining a box glyph, first for the shadow and then for the
 * text on top.
 */
#include "engine/ui/text.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/ui_system.h"

namespace engine {

namespace {

void PaintGlyphs(UiPaintContext& ctx, const TextLayout& layout, glm::vec2 originPx, float invScale,
                 const Affine2& toScreen, bool axisAligned, UiColor color) {
  // An upright label adds glyph pixels to the rounded origin, which keeps them on whole pixels.
  // Otherwise the scale is divided out first, because toScreen applies it again.
  auto corner = [&](glm::vec2 px) {
    return axisAligned ? originPx + px : toScreen.Apply(px * invScale);
  };
  for (const LaidGlyph& g : layout.glyphs) {
    const UiRect& r = g.rect;
    if (g.box) {
      ctx.list.SetTexture(kNoTexture);
      // The outline is at least one pixel thick; a box 28 pixels tall gets 2. The side edges leave
      // out the corners, so a translucent colour is not blended twice there.
      float t = std::max(1.0f, std::round(r.h / 14.0f));
      UiRect edges[4] = {{r.x, r.y, r.w, t}, {r.x, r.bottom() - t, r.w, t}, {r.x, r.y + t, t, r.h - 2 * t},
                         {r.right() - t, r.y + t, t, r.h - 2 * t}};
      for (auto& e : edges)
        ctx.list.AddQuad({corner(e.min()), {0, 0}, color}, {corner({e.right(), e.y}), {1, 0}, color},
                         {corner(e.max()), {1, 1}, color}, {corner({e.x, e.bottom()}), {0, 1}, color});
      continue;
    }
    ctx.list.SetTexture(g.texture);
    ctx.list.AddQuad({corner(r.min()), {g.uv.x, g.uv.y}, color}, {corner({r.right(), r.y}), {g.uv.z, g.uv.y}, color},
                     {corner(r.max()), {g.uv.z, g.uv.w}, color}, {corner({r.x, r.bottom()}), {g.uv.x, g.uv.w}, color});
  }
}

}  // namespace

void Text::Paint(UiPaintContext& ctx) {
  float scale = ctx.toScreen.Scale();
  if (scale <= 0 || text.empty()) {
    layout_ = {};
    return;
  }
  Font& font = ctx.ui.fonts().Get(style);
  // Position and colour are not compared, so a label that moves or fades keeps its layout.
  // Comparing field by field avoids copying the string into a Key when nothing changed.
  bool same = key_.text == text && key_.pixelSize == fontSize * scale && key_.scale == scale &&
              key_.lineSpacing == lineSpacing && key_.minFontSize == minFontSize * scale &&
              key_.box == ctx.size * scale && key_.style == style && key_.alignment == alignment && key_.wrap == wrap &&
              key_.overflow == overflow;
  if (!same) {
    Key key{text, fontSize * scale, scale, lineSpacing, minFontSize * scale, ctx.size * scale, style, alignment, wrap,
            overflow};
    TextLayoutParams p;
    p.pixelSize = key.pixelSize;
    p.box = key.box;
    p.align = alignment;
    p.wrap = wrap;
    p.overflow = overflow;
    p.lineSpacing = lineSpacing;
    p.minPixelSize = key.minFontSize;
    layout_ = LayoutText(font, text, p);
    key_ = std::move(key);
  }
  UiColor c = FinalColor(ctx);
  // This comes after the layout, so lastLayout is up to date even for a label too faint to draw.
  if (c.a <= 0.0f) return;
  bool axisAligned = ctx.toScreen.AxisAligned() && ctx.toScreen.ex.x > 0 && ctx.toScreen.ey.y > 0;
  // Whole pixels keep the glyphs crisp.
  glm::vec2 origin = glm::round(ctx.toScreen.Apply({0, 0}));
  float inv = 1.0f / scale;
  if (shadowColor.a > 0) {
    UiColor sc = shadowColor;
    // The shadow fades with the text: a shadow alpha of 0.5 on a label at 0.5 draws at 0.25.
    sc.a *= c.a;
    glm::vec2 off = shadowOffset * scale;
    Affine2 shifted = ctx.toScreen;
    shifted.t += off;
    PaintGlyphs(ctx, layout_, origin + glm::round(off), inv, shifted, axisAligned, sc);
  }
  PaintGlyphs(ctx, layout_, origin, inv, ctx.toScreen, axisAligned, c);
}

glm::vec2 Text::PreferredSize(UiSystem& ui, float maxWidth) const {
  return MeasureText(ui.fonts().Get(style), text, fontSize, maxWidth);
}

}  // namespace engine
