#pragma once
// Keeps the coin label on its object in step with the stored coin total: at start,
// then once a second (real time, so it also runs while the game is paused).
#include "engine/core/component.h"
#include "engine/core/weak_ref.h"

namespace engine {
class Text;
}

namespace game {

class UpdateCoins : public engine::Component {
public:
  engine::WeakRef<engine::Text> currencyText;  // the label on this object

  void OnCreate() override;
  void OnEnable() override;  // each time shown: now, then every second
  void UpdateCurrency();

private:
  engine::Routine Refresh();
};

}  // namespace game
