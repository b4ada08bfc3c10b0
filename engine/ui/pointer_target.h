#pragma once
// Components that react to pointers (buttons, sliders, scroll views). A pointer that
// goes down is routed to the nearest pointer target at or above the widget it hit;
// when it moves further than the drag threshold the nearest target that takes drags
// gets the drag instead, and the pressed target is cancelled (no click).
#include <glm/vec2.hpp>

namespace engine {

struct PointerEventData {
  int pointerId = 0;
  glm::vec2 position{0, 0};       // window pixels
  glm::vec2 pressPosition{0, 0};  // where the pointer went down
  glm::vec2 delta{0, 0};          // since the previous event of this pointer
};

class PointerTarget {
public:
  virtual ~PointerTarget() = default;
  // False while not interactable (own flag or a fade group above).
  virtual bool AcceptsPointer() const = 0;
  // True for targets that want drags (sliders, scroll views).
  virtual bool TakesDrag() const { return false; }
  virtual void OnPointerDown(const PointerEventData&) {}
  // `click`: released over the target and not turned into a drag.
  virtual void OnPointerUp(const PointerEventData&, bool /*click*/) {}
  // The pointer went elsewhere (a drag took it, the press slid to another button).
  virtual void OnPointerCancel(int /*pointerId*/) {}
  virtual void OnBeginDrag(const PointerEventData&) {}
  virtual void OnDrag(const PointerEventData&) {}
  virtual void OnEndDrag(const PointerEventData&) {}
};

// True when no fade group at or above `object` turns interaction off.
class Object;
bool InteractableInHierarchy(const Object& object);

}  // namespace engine
