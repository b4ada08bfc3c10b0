#pragma once
// Pictures the interface draws with: font atlases (one channel of coverage) and
// RGBA pictures, held as plain pixels with a version so a renderer uploads each
// once and again only after a change. Id 0 is "no texture": plain colour.
#include <cstdint>
#include <map>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

namespace engine {

using UiTextureId = std::uint32_t;
constexpr UiTextureId kNoTexture = 0;

enum class UiPixelFormat {
  Rgba8,   // straight alpha
  Alpha8,  // coverage only: drawn as white with that alpha, times the vertex colour
};

struct UiTexture {
  int width = 0;
  int height = 0;
  UiPixelFormat format = UiPixelFormat::Rgba8;
  std::vector<std::uint8_t> pixels;  // rows top to bottom
  std::uint32_t version = 1;
};

// A region of a texture, with an optional nine-slice border (in texture pixels:
// left, top, right, bottom) for panels and buttons that stretch.
struct UiSprite {
  UiTextureId texture = kNoTexture;
  glm::vec4 uv{0, 0, 1, 1};      // u0, v0, u1, v1 (v0 is the top row)
  glm::vec2 pixelSize{0, 0};     // size of the region in texture pixels
  glm::vec4 border{0, 0, 0, 0};  // nine-slice border in texture pixels
  bool valid() const { return texture != kNoTexture; }
  bool sliced() const { return border.x > 0 || border.y > 0 || border.z > 0 || border.w > 0; }
};

class UiTextures {
public:
  UiTextureId Add(UiTexture texture);
  // Replaces the pixels of an existing texture (bumps its version). False for an unknown id.
  bool Replace(UiTextureId id, UiTexture texture);
  void Remove(UiTextureId id);
  const UiTexture* Get(UiTextureId id) const;
  // Pixels to change in place; the version goes up (renderers upload it again).
  UiTexture* Edit(UiTextureId id);
  const std::map<UiTextureId, UiTexture>& all() const { return textures_; }
  // Sprite covering a whole texture.
  UiSprite WholeSprite(UiTextureId id, glm::vec4 border = {0, 0, 0, 0}) const;

private:
  std::map<UiTextureId, UiTexture> textures_;
  UiTextureId next_ = 1;
};

}  // namespace engine
