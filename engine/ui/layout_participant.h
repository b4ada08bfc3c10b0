#pragma once
// Components that take part in layout (layout groups, scroll views, sliders). For each
// object the interface system calls PrepareLayout before computing the object's own
// rectangle (it may change its own size), then ArrangeChildren with that size before
// the children are laid out (it may move them).
#include <glm/vec2.hpp>

namespace engine {

class LayoutParticipant {
public:
  virtual ~LayoutParticipant() = default;
  virtual void PrepareLayout() {}
  virtual void ArrangeChildren(glm::vec2 /*ownSize*/) {}
};

}  // namespace engine
