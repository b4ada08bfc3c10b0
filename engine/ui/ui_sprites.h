#pragma once
// Stock pictures for widgets, painted once and kept: rounded panels (nine-sliced),
// their soft drop shadows, discs, rings and any picture painted by code (icons). All
// share large atlas pages, so a screen of buttons draws from one texture (few draw
// calls). The stock ones are white, to be tinted by widget colours.
//
// Without a renderer (headless runs) painting can be switched off: every sprite keeps
// its place, size and border, but no pixels are painted or held (a page is then a
// 1x1 white texture), which saves the 4 MB atlas page and the painting time.
#include <functional>
#include <map>
#include <string>
#include <vector>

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
  // Any picture, painted by `paint` the first time `key` is asked for (icons).
  UiSprite Cached(const std::string& key, const std::function<UiTexture()>& paint, glm::vec4 border = {0, 0, 0, 0});

  // Puts an RGBA picture on an atlas page (or its own texture when it is too large).
  UiSprite Pack(const UiTexture& picture, glm::vec4 border = {0, 0, 0, 0});
  std::size_t pageCount() const { return pages_.size(); }

  // Off: sprites are laid out but not painted (see above). Set before the first sprite;
  // a page made while painting is off stays unpainted.
  void SetPainting(bool on) { painting_ = on; }
  bool painting() const { return painting_; }

  static constexpr int kPageSize = 1024;

private:
  // Paints a picture of w x h (only while painting) and packs it.
  UiSprite Place(int w, int h, glm::vec4 border, const std::function<UiTexture()>& paint);
  UiSprite Reserve(int w, int h, glm::vec4 border, const UiTexture* pic);

  struct Page {
    UiTextureId texture = kNoTexture;
    int x = 0, y = 0, rowHeight = 0;  // shelf packing: the current row
  };
  UiTextures& textures_;
  bool painting_ = true;
  std::vector<Page> pages_;
  std::map<std::pair<int, int>, UiSprite> cache_;
  std::map<std::string, UiSprite> named_;
};

}  // namespace engine
