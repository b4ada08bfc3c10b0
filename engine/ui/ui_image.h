#pragma once
// A coloured rectangle or a picture (a texture region), stretched, nine-sliced, or
// filled by a fraction: horizontally, vertically or as a radial sweep of 360 degrees
// (a countdown ring). An optional bottom tint gives a vertical gradient.
#include "engine/ui/graphic.h"
#include "engine/ui/ui_texture.h"

namespace engine {

enum class ImageType { Simple, Sliced, Filled };
enum class FillMethod { Horizontal, Vertical, Radial360 };
// Horizontal: Left or Right; Vertical: Bottom or Top; Radial360: where the sweep starts.
enum class FillOrigin { Left, Right, Bottom, Top };

class UiImage : public Graphic {
public:
  UiSprite sprite;  // none: plain colour
  ImageType type = ImageType::Simple;
  FillMethod fillMethod = FillMethod::Horizontal;
  FillOrigin fillOrigin = FillOrigin::Left;
  bool fillClockwise = true;
  float fillAmount = 1.0f;  // 0..1
  bool preserveAspect = false;
  // Canvas units per sprite border pixel for nine-slicing.
  float sliceScale = 1.0f;
  // The colour at the bottom edge is color * bottomTint (vertical gradient).
  UiColor bottomTint{1, 1, 1, 1};
  // Drop shadow drawn under the image (a nine-sliced soft sprite, see UiSprites::Shadow),
  // `shadowSpread` canvas units larger on every side and moved by `shadowOffset`.
  // Alpha 0 turns it off.
  UiSprite shadowSprite;
  UiColor shadowColor{0, 0, 0, 0};
  glm::vec2 shadowOffset{0, 4};
  float shadowSpread = 8;
  float shadowSliceScale = 1.0f;  // canvas units per shadow border pixel

  void Paint(UiPaintContext& ctx) override;
  // Uses a whole texture registered with the interface system.
  void SetSprite(const UiSprite& s, ImageType t = ImageType::Simple) {
    sprite = s;
    type = t;
  }
};

}  // namespace engine
