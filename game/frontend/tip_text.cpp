/*
 * Writes a loading panel's two labels, one on enable and the other on each slider change.
 */
#include "game/frontend/tip_text.h"

#include <cmath>

#include "engine/core/world.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"

namespace game {

void TipText::OnEnable() {
  if (msgs.empty()) return;
  int pick = world().random().Range(0, static_cast<int>(msgs.size()));
  if (engine::Text* t = tipText.get()) t->text = "Tip: " + msgs[static_cast<std::size_t>(pick)];
}

void TipText::SliderVal() {
  engine::Slider* s = loadingSlider.get();
  engine::Text* t = loadingText.get();
  if (!s || !t) return;
  // Rounding to nearest means the label reads 100% from about 0.995, slightly before the bar is
  // full.
  t->text = std::to_string(static_cast<long>(std::lround(s->value() * 100.0f))) + "%";
}

}  // namespace game
