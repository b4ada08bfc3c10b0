#pragma once
// One opacity for a whole subtree (multiplied with groups above it and with each
// widget's own colour), and input flags for the subtree:
//   interactable false: buttons, sliders and scroll views below do not react (their
//     widgets still take the hit, so the tap does not fall through to what is beneath);
//   blocksInput true: the group's own rectangle catches pointers that nothing above
//     takes, even when the group is fully clear (a modal panel's backdrop);
//   ignoresInput true: nothing in the subtree takes pointers; they fall through.
#include "engine/core/component.h"

namespace engine {

class FadeGroup : public Component {
public:
  float alpha = 1.0f;
  bool interactable = true;
  bool blocksInput = false;
  bool ignoresInput = false;
};

}  // namespace engine
