#pragma once
// A button: taps (onClick), and holds for controls that act while pressed (onPressed
// when the first finger goes down on it, onReleased when the last one lets go, wherever
// it is then). The target graphic is tinted by state. A button that is hidden or loses
// interactability while held is released (onReleased fires), so a hold never sticks.
#include <set>

#include "engine/core/scene_event.h"
#include "engine/ui/graphic.h"
#include "engine/ui/pointer_target.h"

namespace engine {

class Button : public Component, public PointerTarget {
public:
  SceneEvent onClick;
  SceneEvent onPressed;
  SceneEvent onReleased;
  bool interactable = true;

  UiColor normalColor{1, 1, 1, 1};
  UiColor pressedColor{0.78f, 0.78f, 0.78f, 1};
  UiColor disabledColor{0.55f, 0.55f, 0.55f, 0.6f};
  // Scale of the widget while pressed (1: none), about its pivot.
  float pressedScale = 1.0f;
  // A finger holding a button of slide group g (not 0) that slides onto another button
  // of the same group moves its press there (steering arrows: slide from left to right
  // without lifting the thumb). The new button is pressed before the old one lets go.
  int slideGroup = 0;
  // Tinted by state; the Graphic on the same object when empty.
  WeakRef<Graphic> targetGraphic;

  bool pressed() const { return !pointers_.empty(); }
  bool IsInteractable() const;  // own flag and every fade group above
  UiColor StateColor() const;
  // The same, given whether the fade groups above allow interaction (found by the caller).
  UiColor StateColor(bool groupsInteractable) const;
  float VisualScale() const { return pressed() ? pressedScale : 1.0f; }
  Graphic* ResolvedTarget() const;

  bool AcceptsPointer() const override { return IsInteractable(); }
  void OnPointerDown(const PointerEventData& e) override;
  void OnPointerUp(const PointerEventData& e, bool click) override;
  void OnPointerCancel(int pointerId) override;
  void OnDisable() override;
  void OnLateFrame() override;

private:
  void ReleaseAll();
  std::set<int> pointers_;
};

}  // namespace engine
