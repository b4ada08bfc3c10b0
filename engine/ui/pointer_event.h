#pragma once
// One decoded pointer event (a finger or the mouse acting as one), as the platform
// layer hands it to the interface: the SDL part only translates, the interface decides.
#include <glm/vec2.hpp>

namespace engine {

enum class PointerPhase { Began, Moved, Ended, Canceled };

struct PointerEvent {
  int id = 0;                 // stable while the finger is down; the mouse uses kMousePointerId
  PointerPhase phase = PointerPhase::Began;
  glm::vec2 position{0, 0};   // window pixels, origin top-left
};

constexpr int kMousePointerId = -1;

}  // namespace engine
