#pragma once
// Stock pictures for widgets, painted once and kept: rounded panels (nine-sliced),
// their soft drop shadows, and discs. All are white, to be tinted by widget colours.
#include <map>

#include "engine/ui/ui_texture.h"

namespace engine {

class UiSprites {
public:
  explicit UiSprites(UiTextures& textures) : textures_(textures) {}
  // Nine-sliced rounded rectangle with corners of `radius` texture pixels.
  UiSprite RoundedRect(int radius);
  // Nine-sliced soft shadow of a rounded rectangle: the shape plus `blur` pixels of
  // falloff on every side (draw it `blur` larger than the widget).
  UiSprite Shadow(int radius, int blur);
  // A filled disc, 128 pixels across.
  UiSprite Disc();
  // A ring, 128 pixels across, `thickness` pixels wide.
  UiSprite Ring(int thickness);

private:
  UiTextures& textures_;
  std::map<std::pair<int, int>, UiSprite> cache_;
};

}  // namespace engine
