#pragma once
// Paints small pictures (button faces, shadows, icons) from signed-distance shapes,
// anti-aliased, into straight-alpha RGBA pixels ready to register as a UiTexture.
// Distances are pixels, negative inside; pixel centres sit at (x + 0.5, y + 0.5).
#include <functional>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/ui/ui_texture.h"
#include "engine/ui/ui_types.h"

namespace engine {

class SpritePainter {
public:
  using Shape = std::function<float(glm::vec2)>;
  using Paint = std::function<UiColor(glm::vec2)>;

  // `clear` is the colour of empty pixels; its RGB matters where filtering blends
  // into the edge (white suits shapes that are tinted later).
  SpritePainter(int width, int height, UiColor clear = {1, 1, 1, 0});

  int width() const { return w_; }
  int height() const { return h_; }
  // Blends `color` over the shape. `softness` widens the edge (1 = one pixel).
  void Fill(const Shape& shape, UiColor color, float softness = 1.0f);
  void Fill(const Shape& shape, const Paint& paint, float softness = 1.0f);
  // Cuts the shape out (makes it transparent).
  void Erase(const Shape& shape, float softness = 1.0f);
  UiColor Pixel(int x, int y) const { return px_[static_cast<std::size_t>(y * w_ + x)]; }
  UiTexture ToTexture() const;

  static float Circle(glm::vec2 p, glm::vec2 centre, float radius);
  static float RoundedBox(glm::vec2 p, glm::vec2 centre, glm::vec2 halfSize, float radius);
  static float Polygon(glm::vec2 p, const std::vector<glm::vec2>& points);
  static float Capsule(glm::vec2 p, glm::vec2 a, glm::vec2 b, float radius);
  static float Ring(glm::vec2 p, glm::vec2 centre, float radius, float halfThickness);

private:
  int w_, h_;
  std::vector<UiColor> px_;
};

}  // namespace engine
