/*
 * Converts pointer positions to a value and the value to child anchors. A press or drag becomes a
 * fraction of the width between the end paddings and passes through SetValue, which constrains it
 * and notifies; layout maps value_ back using the same padding, so the two directions agree.
 */
#include "engine/ui/slider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/object.h"

namespace engine {

float Slider::Constrain(float v) const {
  float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
  v = std::clamp(v, lo, hi);
  if (wholeNumbers) v = std::round(v);
  return v;
}

float Slider::normalizedValue() const {
  if (maxValue == minValue) return 0;
  // Also works for a reversed range, where both differences are negative: from 10 to 0, a value of
  // 7.5 gives 0.25.
  return std::clamp((value_ - minValue) / (maxValue - minValue), 0.0f, 1.0f);
}

void Slider::SetValue(float v) {
  float c = Constrain(v);
  if (c == value_) return;
  value_ = c;
  onValueChanged.Invoke(value_);
}

void Slider::SetValueWithoutNotify(float v) { value_ = Constrain(v); }

bool Slider::IsInteractable() const { return interactable && InteractableInHierarchy(object()); }

void Slider::SetFromPointer(glm::vec2 screen) {
  auto* rt = object().GetComponent<RectTransform>();
  if (!rt || !IsInteractable()) return;
  glm::vec2 local = rt->ScreenToLocal(screen);
  float span = rt->size().x - 2 * endPadding;
  if (span <= 0) return;
  SetNormalizedValue(std::clamp((local.x - endPadding) / span, 0.0f, 1.0f));
}

void Slider::ArrangeChildren(glm::vec2 ownSize) {
  float n = normalizedValue();
  // Fill and handle are children of the slider: express the value as anchors.
  float span = ownSize.x - 2 * endPadding;
  // With width 200 and padding 10, n = 0 gives 0.05 and n = 0.5 gives 0.5.
  float x = ownSize.x > 0 ? (endPadding + span * n) / ownSize.x : n;
  if (RectTransform* f = fillRect.get()) {
    f->anchorMin.x = 0;
    f->anchorMax.x = x;
  }
  if (RectTransform* h = handleRect.get()) {
    h->anchorMin.x = x;
    h->anchorMax.x = x;
    h->pivot.x = 0.5f;
    h->anchoredPosition.x = 0;
  }
}

}  // namespace engine
