/*
 * Works in two steps that both walk the active children having a RectTransform. PrepareLayout adds
 * up their lengths and writes the sum to the object's own sizeDelta; ArrangeChildren then places
 * them one after another at a running cursor. Both take a child's sizeDelta as its length, which
 * matches its real size once the anchors are collapsed.
 */
#include "engine/ui/row_layout.h"

#include "engine/core/object.h"
#include "engine/ui/rect_transform.h"

namespace engine {

namespace {

template <class F>
void ForEachChildRect(Object& o, F&& f) {
  for (Node* n : o.node().children()) {
    Object& c = n->object();
    if (!c.activeSelf()) continue;
    if (auto* rt = c.GetComponent<RectTransform>()) f(*rt);
  }
}

}  // namespace

void RowLayout::PrepareLayout() {
  if (!fitContent) return;
  auto* own = object().GetComponent<RectTransform>();
  if (!own) return;
  int axis = vertical ? 1 : 0;
  float total = paddingStart + paddingEnd;
  int n = 0;
  ForEachChildRect(object(), [&](RectTransform& rt) {
    total += rt.sizeDelta[axis];
    ++n;
  });
  // Spacing lies between children and not after the last: three children of 50 with spacing 10 and
  // no padding give 150 + 20 = 170.
  if (n > 1) total += spacing * static_cast<float>(n - 1);
  // A fitted row does not stretch along its axis.
  own->anchorMax[axis] = own->anchorMin[axis];
  own->sizeDelta[axis] = total;
}

void RowLayout::ArrangeChildren(glm::vec2) {
  int axis = vertical ? 1 : 0, across = 1 - axis;
  float cursor = paddingStart;
  ForEachChildRect(object(), [&](RectTransform& rt) {
    rt.anchorMin[axis] = rt.anchorMax[axis] = 0;
    rt.pivot[axis] = 0;
    rt.anchoredPosition[axis] = cursor;
    rt.anchorMin[across] = rt.anchorMax[across] = 0.5f;
    rt.pivot[across] = 0.5f;
    rt.anchoredPosition[across] = 0;
    cursor += rt.sizeDelta[axis] + spacing;
  });
}

}  // namespace engine
