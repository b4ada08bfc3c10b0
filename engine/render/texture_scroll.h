#pragma once
// Scrolls the texture of an object's renderer: every frame the offset of each of its
// materials moves by `speed` (texture repeats a second), wrapped to [0, 1) so it never
// loses precision. Water, conveyor belts, moving chains.
#include <glm/vec2.hpp>

#include "engine/core/component.h"

namespace engine {

class TextureScroll : public Component {
public:
  glm::vec2 speed{0.05f, 0.0f};
  void OnFrame() override;
};

}  // namespace engine
