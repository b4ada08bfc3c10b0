/*
 * Paints an image into the draw list: an optional shadow first, then the face as a plain,
 * nine-sliced or partly filled picture. Paint settles the colour, the rectangle and the uv range
 * and puts them in a Painter, which the shape functions use to emit vertices. The draw list keeps
 * the current texture, so it is set before each of the two layers. Work is done in the widget's
 * local units, and points are taken to the screen only when a vertex is made.
 */
#include "engine/ui/ui_image.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/math.h"

namespace engine {

namespace {

// Colour and uv depend on where a point lies in `rect`, not on the piece being drawn, so slices
// and partial fills keep the shading and picture of the whole.
struct Painter {
  UiPaintContext& ctx;
  UiRect rect;        // drawn rectangle in local units
  glm::vec4 uv;       // uv over `rect`
  UiColor top, bottom;

  UiColor ColorAt(float y) const {
    float t = rect.h > 0 ? std::clamp((y - rect.y) / rect.h, 0.0f, 1.0f) : 0.0f;
    return top + (bottom - top) * t;
  }
  glm::vec2 UvAt(glm::vec2 p) const {
    glm::vec2 f = {rect.w > 0 ? (p.x - rect.x) / rect.w : 0, rect.h > 0 ? (p.y - rect.y) / rect.h : 0};
    return {uv.x + (uv.z - uv.x) * f.x, uv.y + (uv.w - uv.y) * f.y};
  }
  UiVertex Vertex(glm::vec2 local, glm::vec2 texUv) const {
    return {ctx.toScreen.Apply(local), texUv, ColorAt(local.y)};
  }
  UiVertex Vertex(glm::vec2 local) const { return Vertex(local, UvAt(local)); }

  void Quad(UiRect r, glm::vec4 quv) const {
    // Empty pieces are dropped here, so PaintSliced can pass slices of no width or height without
    // checking them.
    if (r.w <= 0 || r.h <= 0) return;
    ctx.list.AddQuad(Vertex({r.x, r.y}, {quv.x, quv.y}), Vertex({r.right(), r.y}, {quv.z, quv.y}),
                     Vertex({r.right(), r.bottom()}, {quv.z, quv.w}), Vertex({r.x, r.bottom()}, {quv.x, quv.w}));
  }
  void Quad(UiRect r) const {
    glm::vec2 a = UvAt(r.min()), b = UvAt(r.max());
    Quad(r, {a.x, a.y, b.x, b.y});
  }
};

// Direction of a sweep angle measured clockwise from straight up (screen y down).
glm::vec2 SweepDirection(float degrees) {
  float a = degrees * math::kDeg2Rad;
  return {std::sin(a), -std::cos(a)};
}

void PaintRadial(const Painter& p, float amount, FillOrigin origin, bool clockwise) {
  const UiRect& r = p.rect;
  glm::vec2 c = r.center();
  glm::vec2 half = r.size() * 0.5f;
  float start = origin == FillOrigin::Top ? 0.0f : origin == FillOrigin::Right ? 90.0f
              : origin == FillOrigin::Bottom ? 180.0f : 270.0f;
  float sweep = std::clamp(amount, 0.0f, 1.0f) * 360.0f;
  float sign = clockwise ? 1.0f : -1.0f;
  auto boundary = [&](float deg) {
    glm::vec2 d = SweepDirection(start + sign * deg);
    float tx = std::fabs(d.x) > 1e-6f ? half.x / std::fabs(d.x) : 1e30f;
    float ty = std::fabs(d.y) > 1e-6f ? half.y / std::fabs(d.y) : 1e30f;
    return c + d * std::min(tx, ty);
  };
  // Sweep angles (from the start, in the sweep direction) at which the corners lie.
  std::vector<float> corners;
  // Corners inside the sweep need their own points, or the straight edge between two boundary
  // points would cut them off. In a square swept clockwise from the top they lie at 45, 135, 225
  // and 315 degrees; an amount of 0.5 keeps the first two and gives three triangles.
  for (glm::vec2 k : {glm::vec2{1, -1}, glm::vec2{1, 1}, glm::vec2{-1, 1}, glm::vec2{-1, -1}}) {
    glm::vec2 d = k * half;
    float ang = std::atan2(d.x, -d.y) * math::kRad2Deg;  // clockwise from up
    // Adding 720 keeps the value positive for either direction, as fmod would otherwise return a
    // negative remainder.
    float rel = std::fmod((ang - start) * sign + 720.0f, 360.0f);
    // A corner that coincides with the start or end of the sweep is left out, since it would add a
    // triangle of no area.
    if (rel > 1e-4f && rel < sweep - 1e-4f) corners.push_back(rel);
  }
  std::sort(corners.begin(), corners.end());
  std::vector<glm::vec2> pts;
  pts.push_back(boundary(0));
  for (float a : corners) pts.push_back(boundary(a));
  pts.push_back(boundary(sweep));
  std::uint32_t centre = p.ctx.list.AddVertex(p.Vertex(c));
  std::uint32_t prev = p.ctx.list.AddVertex(p.Vertex(pts[0]));
  for (std::size_t i = 1; i < pts.size(); ++i) {
    std::uint32_t cur = p.ctx.list.AddVertex(p.Vertex(pts[i]));
    p.ctx.list.AddTriangle(centre, prev, cur);
    prev = cur;
  }
}

void PaintSliced(const Painter& p, const UiSprite& sprite, float sliceScale) {
  const UiRect& r = p.rect;
  const glm::vec4& uv = p.uv;
  // Borders in local units, shrunk evenly when the widget is smaller than both borders.
  glm::vec4 b = sprite.border * sliceScale;
  // Borders of 20 + 20 in a width of 30 give 0.75: each side is drawn 15 wide and the middle
  // column vanishes. The uv borders below are not shrunk, so the whole corner picture still shows.
  float sx = (b.x + b.z) > r.w ? r.w / (b.x + b.z) : 1.0f;
  float sy = (b.y + b.w) > r.h ? r.h / (b.y + b.w) : 1.0f;
  float xs[4] = {r.x, r.x + b.x * sx, r.right() - b.z * sx, r.right()};
  float ys[4] = {r.y, r.y + b.y * sy, r.bottom() - b.w * sy, r.bottom()};
  // The uv distance of one sprite pixel: 64 pixels over a uv width of 0.5 put a 16 pixel border
  // 0.125 in. pixelSize must not be zero.
  glm::vec2 texel = {(uv.z - uv.x) / sprite.pixelSize.x, (uv.w - uv.y) / sprite.pixelSize.y};
  float us[4] = {uv.x, uv.x + sprite.border.x * texel.x, uv.z - sprite.border.z * texel.x, uv.z};
  float vs[4] = {uv.y, uv.y + sprite.border.y * texel.y, uv.w - sprite.border.w * texel.y, uv.w};
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i)
      p.Quad({xs[i], ys[j], xs[i + 1] - xs[i], ys[j + 1] - ys[j]}, {us[i], vs[j], us[i + 1], vs[j + 1]});
}

}  // namespace

void UiImage::Paint(UiPaintContext& ctx) {
  UiColor c = FinalColor(ctx);
  if (c.a <= 0.0f) return;
  UiRect r{0, 0, ctx.size.x, ctx.size.y};
  if (r.w <= 0 || r.h <= 0) return;
  if (shadowColor.a > 0 && shadowSprite.valid()) {
    UiColor sc = shadowColor;
    // The shadow fades with the image's alpha but does not take its tint.
    sc.a *= c.a;
    // Grown on all sides, then shifted: a 200 by 80 image with spread 10 and offset (0, 5) gets a
    // shadow at (-10, -5) sized 220 by 100.
    UiRect sr{r.x - shadowSpread + shadowOffset.x, r.y - shadowSpread + shadowOffset.y, r.w + 2 * shadowSpread,
              r.h + 2 * shadowSpread};
    ctx.list.SetTexture(shadowSprite.texture);
    Painter sp{ctx, sr, shadowSprite.uv, sc, sc};
    if (shadowSprite.sliced()) {
      PaintSliced(sp, shadowSprite, shadowSliceScale);
    } else {
      sp.Quad(sr, shadowSprite.uv);
    }
  }
  ctx.list.SetTexture(sprite.texture);
  glm::vec4 uv = sprite.valid() ? sprite.uv : glm::vec4{0, 0, 1, 1};

  if (preserveAspect && sprite.valid() && sprite.pixelSize.x > 0 && sprite.pixelSize.y > 0 && type != ImageType::Sliced) {
    float aspect = sprite.pixelSize.x / sprite.pixelSize.y;
    // Fits the picture inside and centres it: a square sprite in 200 by 100 becomes 100 by 100 at
    // x = 50. The shadow above was already laid out from the full rectangle.
    if (r.w / r.h > aspect) {
      float w = r.h * aspect;
      r = {r.x + (r.w - w) * 0.5f, r.y, w, r.h};
    } else {
      float h = r.w / aspect;
      r = {r.x, r.y + (r.h - h) * 0.5f, r.w, h};
    }
  }
  Painter p{ctx, r, uv, c, c * bottomTint};

  if (type == ImageType::Filled) {
    float a = std::clamp(fillAmount, 0.0f, 1.0f);
    if (a <= 0.0f) return;
    switch (fillMethod) {
      case FillMethod::Horizontal: {
        float w = r.w * a;
        // The quad's uv comes from its place in the full rectangle, so the picture is uncovered,
        // not squeezed: 0.25 of a 200 wide image draws 50 units with the first quarter of the uv.
        // Any origin but Right fills from the left.
        p.Quad(fillOrigin == FillOrigin::Right ? UiRect{r.right() - w, r.y, w, r.h} : UiRect{r.x, r.y, w, r.h});
        return;
      }
      case FillMethod::Vertical: {
        float h = r.h * a;
        p.Quad(fillOrigin == FillOrigin::Top ? UiRect{r.x, r.y, r.w, h} : UiRect{r.x, r.bottom() - h, r.w, h});
        return;
      }
      case FillMethod::Radial360:
        if (a >= 1.0f) {
          p.Quad(r);
        } else {
          PaintRadial(p, a, fillOrigin, fillClockwise);
        }
        return;
    }
  }

  // A Sliced image whose sprite is invalid or has no borders falls through to the plain quad
  // below.
  if (type == ImageType::Sliced && sprite.valid() && sprite.sliced()) {
    PaintSliced(p, sprite, sliceScale);
    return;
  }
  p.Quad(r, uv);
}

}  // namespace engine
