#pragma once
// A vehicle's flashing light bar as the follow camera's light switch sees it: a
// component somewhere under the vehicle with an on/off flag. The bar's own flashing
// and siren live in the component that derives from it.
#include "engine/core/component.h"

namespace game {

class LightBar : public engine::Component {
public:
  bool activeLight = true;  // flashing (and siren) on
};

}  // namespace game
