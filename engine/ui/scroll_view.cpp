/*
 * Keeps one scroll offset and moves the content's rectangle to match it. Dragging sets the offset
 * from the pointer, and OnLateFrame sets it while gliding or springing back; both go through
 * SetOffset, which reports changes of the normalized position. ArrangeChildren measures the range
 * and applies the offset to the content. A position set while there is no range waits in pending_
 * for the next layout.
 */
#include "engine/ui/scroll_view.h"

#include <algorithm>
#include <cmath>

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/ui/layout_participant.h"

namespace engine {

bool ScrollView::IsInteractable() const { return interactable && InteractableInHierarchy(object()); }

float ScrollView::normalizedPosition() const {
  if (pending_ >= 0) return pending_;
  if (range_ <= 0) return 0;
  return std::clamp(offset_ / range_, 0.0f, 1.0f);
}

void ScrollView::SetNormalizedPosition(float n) {
  float c = std::clamp(n, 0.0f, 1.0f);
  float before = normalizedPosition();
  velocity_ = 0;
  if (range_ > 0) {
    offset_ = c * range_;
    pending_ = -1;
  } else {
    pending_ = c;  // the content is not laid out yet
  }
  if (normalizedPosition() != before) onValueChanged.Invoke(normalizedPosition());
}

void ScrollView::SetOffset(float o) {
  float before = normalizedPosition();
  offset_ = o;
  // The normalized position is clamped, so movement past an end changes the offset without firing
  // the event.
  if (normalizedPosition() != before) onValueChanged.Invoke(normalizedPosition());
}

float ScrollView::LocalX(glm::vec2 screen) const {
  auto* rt = object().GetComponent<RectTransform>();
  return rt ? rt->ScreenToLocal(screen).x : screen.x;
}

float ScrollView::RubberBand(float raw) const {
  // Past an end the content follows the finger less and less (at most one viewport).
  auto band = [&](float over) {
    float v = std::max(viewWidth_, 1.0f);
    // With a viewport 200 wide, a pull of 100 past the end gives (1 - 1 / 1.275) * 200, so the
    // content moves about 43.
    return (1.0f - 1.0f / (over * 0.55f / v + 1.0f)) * v;
  };
  if (raw < 0) return -band(-raw);
  if (raw > range_) return range_ + band(raw - range_);
  return raw;
}

void ScrollView::OnBeginDrag(const PointerEventData& e) {
  if (!IsInteractable()) return;
  dragging_ = true;
  velocity_ = 0;
  dragStartOffset_ = offset_;
  dragStartX_ = LocalX(e.pressPosition);
  prevOffset_ = offset_;
}

void ScrollView::OnDrag(const PointerEventData& e) {
  if (!dragging_) return;
  // Moving the pointer left raises the offset: from offset 50, a drag from x 120 to 90 gives 80.
  float raw = dragStartOffset_ - (LocalX(e.position) - dragStartX_);
  SetOffset(elastic ? RubberBand(raw) : std::clamp(raw, 0.0f, std::max(0.0f, range_)));
}

void ScrollView::OnEndDrag(const PointerEventData&) { dragging_ = false; }

void ScrollView::ArrangeChildren(glm::vec2 ownSize) {
  RectTransform* c = content.get();
  if (!c) return;
  // The content sizes itself first, because a fitted row changes the sizeDelta from which the
  // range is computed below.
  for (auto& comp : c->object().components())
    if (auto* lp = dynamic_cast<LayoutParticipant*>(comp.get())) lp->PrepareLayout();
  viewWidth_ = ownSize.x;
  UiRect r = c->RectInParent(ownSize);
  range_ = std::max(0.0f, r.w - ownSize.x);
  if (pending_ >= 0) {
    offset_ = pending_ * range_;
    pending_ = -1;
  }
  // An elastic offset past an end is kept here for OnLateFrame to spring back; content that fits
  // the viewport goes straight to 0 unless it is being dragged.
  if (!elastic || (!dragging_ && range_ <= 0)) offset_ = std::clamp(offset_, 0.0f, range_);
  // Move the content so that its left edge sits offset_ left of the viewport's.
  c->anchoredPosition.x += -offset_ - r.x;
}

void ScrollView::OnLateFrame() {
  double dtd = world().clock().realDeltaTime;
  float dt = static_cast<float>(dtd);
  if (dt <= 0) return;
  if (dragging_) {
    // Follow the finger's speed, smoothed over a few frames.
    float v = (offset_ - prevOffset_) / dt;
    // A frame of 0.02 s takes over 20% of the new speed, one of 0.1 s or longer all of it.
    velocity_ = velocity_ + (v - velocity_) * std::min(1.0f, dt * 10.0f);
    prevOffset_ = offset_;
    return;
  }
  float o = offset_;
  bool outside = o < 0 || o > range_;
  if (outside && elastic) {
    // Critically damped spring back to the nearest end.
    float target = o < 0 ? 0.0f : range_;
    float omega = 2.0f / std::max(elasticity, 1e-3f);
    float x = omega * dt;
    // Approximates e^-x and stays below 1 for positive x, so the factor keeps damping on long
    // frames.
    float exp = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    float change = o - target;
    float temp = (springVelocity_ + omega * change) * dt;
    springVelocity_ = (springVelocity_ - omega * temp) * exp;
    o = target + (change + temp) * exp;
    if (std::fabs(o - target) < 0.05f) {
      o = target;
      springVelocity_ = 0;
    }
    velocity_ = 0;
  } else if (inertia && velocity_ != 0) {
    // The power of dt makes the decay independent of the frame rate: two half frames slow the
    // glide as much as one whole frame.
    velocity_ *= std::pow(decelerationRate, dt);
    if (std::fabs(velocity_) < 1.0f) velocity_ = 0;
    o += velocity_ * dt;
    if (!elastic) {
      float clamped = std::clamp(o, 0.0f, range_);
      if (clamped != o) velocity_ = 0;
      o = clamped;
    }
  } else {
    springVelocity_ = 0;
    velocity_ = 0;
  }
  if (o != offset_) SetOffset(o);
}

}  // namespace engine
