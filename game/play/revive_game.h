#pragma once
// A stand-alone revive countdown: the first time its object becomes active it runs the
// five-second ring and label and then ends the run as failed, unless its object is
// hidden or destroyed first. It shows no panel and mutes nothing.
#include "engine/core/component.h"
#include "engine/core/weak_ref.h"

namespace engine {
class Text;
class UiImage;
}  // namespace engine

namespace game {

class ReviveGame : public engine::Component {
public:
  engine::WeakRef<engine::Text> reviveText;
  engine::WeakRef<engine::UiImage> reviveFiller;

  void OnStart() override;

private:
  engine::Routine Countdown();
  bool temp = false;
};

}  // namespace game
