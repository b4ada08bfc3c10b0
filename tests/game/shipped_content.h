#pragma once
// The shipped levels and vehicles, loaded once per test program (the game's own
// a world's GameContent follows the content options its runtime was given).
#include "game/content/content_library.h"

namespace testing_support {

inline const game::content::ContentSet& Shipped() {
  static const game::content::ContentSet set = game::content::LoadContent({});
  return set;
}

}  // namespace testing_support
