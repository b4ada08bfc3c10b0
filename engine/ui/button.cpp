/*
 * Turns pointer events into press, release and click events. The set of held pointer ids is the
 * whole press state: onPressed fires when it stops being empty, and onReleased when it empties,
 * whether by lift, cancel, disabling or lost interactability.
 */
#include "engine/ui/button.h"

#include "engine/core/object.h"

namespace engine {

bool Button::IsInteractable() const { return interactable && InteractableInHierarchy(object()); }

UiColor Button::StateColor() const { return StateColor(InteractableInHierarchy(object())); }

UiColor Button::StateColor(bool groupsInteractable) const {
  if (!interactable || !groupsInteractable) return disabledColor;
  return pressed() ? pressedColor : normalColor;
}

Graphic* Button::ResolvedTarget() const {
  if (Graphic* g = targetGraphic.get()) return g;
  return object().GetComponent<Graphic>();
}

void Button::OnPointerDown(const PointerEventData& e) {
  if (!IsInteractable() || !isActiveAndEnabled()) return;
  bool first = pointers_.empty();
  pointers_.insert(e.pointerId);
  if (first) onPressed.Invoke();
}

void Button::OnPointerUp(const PointerEventData& e, bool click) {
  // Ignores a pointer whose press was refused or has already been released, so it cannot click.
  if (pointers_.erase(e.pointerId) == 0) return;
  if (pointers_.empty()) onReleased.Invoke();
  // Checked again after onReleased, whose handler may have disabled the button.
  if (click && IsInteractable() && isActiveAndEnabled()) onClick.Invoke();
}

void Button::OnPointerCancel(int pointerId) {
  if (pointers_.erase(pointerId) && pointers_.empty()) onReleased.Invoke();
}

void Button::ReleaseAll() {
  if (pointers_.empty()) return;
  // Cleared before the event, so a handler that disables the button does not release it twice.
  pointers_.clear();
  onReleased.Invoke();
}

void Button::OnDisable() { ReleaseAll(); }

void Button::OnLateFrame() {
  // A group above can change without telling the button, so this is polled.
  if (pressed() && !IsInteractable()) ReleaseAll();
}

}  // namespace engine
