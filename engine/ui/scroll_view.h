#pragma once
// A horizontal scroll view. Its own rectangle is the viewport (give it a RectMask to
// clip); `content` is a child wider than the viewport, moved left and right.
// normalizedPosition 0 shows the content's left end, 1 its right end, and is clamped.
// Dragging moves the content with the finger; released, it glides on (inertia) and,
// when pulled past an end (elastic), springs back. Motion runs on real time, so it
// also works while the game is paused.
#include "engine/ui/layout_participant.h"
#include "engine/ui/pointer_target.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/value_event.h"

namespace engine {

class ScrollView : public Component, public PointerTarget, public LayoutParticipant {
public:
  WeakRef<RectTransform> content;
  bool inertia = true;
  float decelerationRate = 0.135f;  // velocity left after one second
  bool elastic = true;
  float elasticity = 0.1f;          // seconds to spring back
  bool interactable = true;
  ValueEvent<float> onValueChanged;  // normalized position

  float normalizedPosition() const;
  void SetNormalizedPosition(float n);
  // Content offset from its left end, canvas units (may lie past the ends while elastic).
  float offset() const { return offset_; }
  float velocity() const { return velocity_; }
  bool dragging() const { return dragging_; }
  // Scrollable distance after the last layout (content width minus viewport width).
  float range() const { return range_; }

  bool IsInteractable() const;
  bool AcceptsPointer() const override { return IsInteractable(); }
  bool TakesDrag() const override { return true; }
  void OnPointerDown(const PointerEventData&) override { velocity_ = 0; }
  void OnBeginDrag(const PointerEventData& e) override;
  void OnDrag(const PointerEventData& e) override;
  void OnEndDrag(const PointerEventData& e) override;
  void ArrangeChildren(glm::vec2 ownSize) override;
  void OnLateFrame() override;

private:
  float LocalX(glm::vec2 screen) const;
  void SetOffset(float o);
  float RubberBand(float raw) const;

  float offset_ = 0;
  float range_ = 0;
  float viewWidth_ = 0;
  float velocity_ = 0;  // units per second, positive moves towards the right end
  float pending_ = -1;  // normalized position to apply at the next layout
  bool dragging_ = false;
  float dragStartOffset_ = 0, dragStartX_ = 0, prevOffset_ = 0;
  float springVelocity_ = 0;
};

}  // namespace engine
