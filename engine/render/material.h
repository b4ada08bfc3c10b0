#pragma once
// Surface look of a draw item. Colours are sRGB in [0, 1].
#include <glm/glm.hpp>

#include "engine/render/handles.h"

namespace engine {

struct Material {
  glm::vec4 baseColor{1.0f};  // rgb tint and alpha; multiplies the texture and vertex colours
  TextureHandle texture;      // null: none
  glm::vec2 textureOffset{0.0f};   // added to uv after tiling (scrolls the texture)
  glm::vec2 textureTiling{1.0f};   // uv = mesh uv * tiling + offset
  glm::vec3 emissive{0.0f};   // added after lighting; unaffected by lights
  bool alphaBlend = false;    // drawn after opaque items, back to front, without depth writes
  bool unlit = false;         // base colour (times texture) as is, no lighting
  bool doubleSided = false;   // draw back faces too (lit with the normal flipped)
  float specular = 0.2f;      // strength of the Blinn-Phong highlight, 0 for none
  float shininess = 32.0f;    // Blinn-Phong exponent
};

}  // namespace engine
