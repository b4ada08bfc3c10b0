#pragma once
// A loading panel's labels: a random tip each time it is shown, and the loading
// slider's value as a whole percentage.
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/weak_ref.h"

namespace engine {
class Slider;
class Text;
}  // namespace engine

namespace game {

class TipText : public engine::Component {
public:
  std::vector<std::string> msgs;  // the tips
  engine::WeakRef<engine::Text> tipText;
  engine::WeakRef<engine::Text> loadingText;
  engine::WeakRef<engine::Slider> loadingSlider;

  void OnEnable() override;
  // Bound to the slider's value change: "46%" for 0.456.
  void SliderVal();
};

}  // namespace game
