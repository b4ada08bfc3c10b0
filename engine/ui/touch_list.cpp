/*
 * Folds pointer events into one record per finger id, adding up the movement that arrives between
 * frames. The records are read during a frame, and EndFrame then drops the finished ones and
 * resets the rest, so it must run after the readers.
 */
#include "engine/ui/touch_list.h"

#include <algorithm>

namespace engine {

void TouchList::Apply(const PointerEvent& e) {
  auto it = std::find_if(touches_.begin(), touches_.end(), [&](const Touch& t) { return t.id == e.id; });
  switch (e.phase) {
    case PointerPhase::Began:
      if (it == touches_.end()) {
        touches_.push_back({e.id, e.position, {0, 0}, TouchPhase::Began});
      } else {  // a repeated down without an up: start afresh
        *it = {e.id, e.position, {0, 0}, TouchPhase::Began};
      }
      break;
    case PointerPhase::Moved:
      if (it == touches_.end()) return;
      it->delta += e.position - it->position;
      it->position = e.position;
      // A touch that goes down and moves within one frame stays Began, so readers still see its
      // start; the movement is in delta.
      if (it->phase != TouchPhase::Began) it->phase = TouchPhase::Moved;
      break;
    case PointerPhase::Ended:
    case PointerPhase::Canceled:
      if (it == touches_.end()) return;
      it->delta += e.position - it->position;
      it->position = e.position;
      it->phase = e.phase == PointerPhase::Ended ? TouchPhase::Ended : TouchPhase::Canceled;
      break;
  }
}

void TouchList::EndFrame() {
  std::erase_if(touches_, [](const Touch& t) { return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled; });
  for (auto& t : touches_) {
    t.phase = TouchPhase::Stationary;
    t.delta = {0, 0};
  }
}

std::optional<Touch> TouchList::Find(int id) const {
  for (auto& t : touches_)
    if (t.id == id) return t;
  return std::nullopt;
}

}  // namespace engine
