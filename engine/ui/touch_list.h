#pragma once
// The fingers on the screen as components read them in a frame: id, position, the
// movement since the last frame and a phase. Pointer events arrive between frames;
// after each frame ended touches are dropped and the others become Stationary.
#include <optional>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/ui/pointer_event.h"

namespace engine {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
  int id = 0;
  glm::vec2 position{0, 0};  // window pixels
  glm::vec2 delta{0, 0};     // since the last frame
  TouchPhase phase = TouchPhase::Began;
};

class TouchList {
public:
  void Apply(const PointerEvent& e);
  // Called once a frame after components ran.
  void EndFrame();
  void Clear() { touches_.clear(); }

  int touchCount() const { return static_cast<int>(touches_.size()); }
  const Touch& touch(int index) const { return touches_[static_cast<std::size_t>(index)]; }
  const std::vector<Touch>& touches() const { return touches_; }
  std::optional<Touch> Find(int id) const;

private:
  std::vector<Touch> touches_;
};

}  // namespace engine
