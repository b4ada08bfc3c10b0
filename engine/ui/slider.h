#pragma once
// A horizontal slider: a value between minValue and maxValue (whole numbers optional),
// set by pressing and dragging along it; onValueChanged gets the new value whenever it
// changes. The fill's right edge and the handle's centre follow the value.
#include "engine/ui/layout_participant.h"
#include "engine/ui/pointer_target.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/value_event.h"

namespace engine {

class Slider : public Component, public PointerTarget, public LayoutParticipant {
public:
  float minValue = 0;
  float maxValue = 1;
  bool wholeNumbers = false;
  bool interactable = true;
  ValueEvent<float> onValueChanged;
  WeakRef<RectTransform> fillRect;    // anchored from the left edge to the value
  WeakRef<RectTransform> handleRect;  // centred on the value
  // Part of the slider's width, at each end, that maps to the ends of the range
  // (room for the handle), in canvas units.
  float endPadding = 0;

  float value() const { return value_; }
  float normalizedValue() const;
  // Clamps (and rounds for whole numbers); fires onValueChanged when the value changed.
  void SetValue(float v);
  void SetValueWithoutNotify(float v);
  void SetNormalizedValue(float n) { SetValue(minValue + (maxValue - minValue) * n); }

  bool IsInteractable() const;
  bool AcceptsPointer() const override { return IsInteractable(); }
  bool TakesDrag() const override { return true; }
  void OnPointerDown(const PointerEventData& e) override { SetFromPointer(e.position); }
  void OnDrag(const PointerEventData& e) override { SetFromPointer(e.position); }
  void ArrangeChildren(glm::vec2 ownSize) override;

private:
  float Constrain(float v) const;
  void SetFromPointer(glm::vec2 screen);
  float value_ = 0;
};

}  // namespace engine
