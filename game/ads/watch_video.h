#pragma once
// On a watch-video button: picks the network with a rewarded video ready (AdMob
// first), makes the button's reward action the controller's reward event (replacing
// whatever was there) and shows the video 3 s of real time later.
#include <string>

#include "engine/core/component.h"
#include "engine/core/scene_event.h"
#include "engine/core/weak_ref.h"
#include "engine/ui/button.h"

namespace game {

class WatchVideo : public engine::Component {
public:
  engine::WeakRef<engine::Button> WatchVideoButton;  // unset: the button on this object
  engine::SceneEvent RewadFunction;                  // the reward action, bound in the scene

  void ShowWatchVideo();
  engine::Routine DelayAd(std::string network);

  // Stops this button's show sequences that wait for their video.
  void CancelPending();

  void OnStart() override;
  void OnDisable() override;

private:
  int pending_ = 0;  // show sequences waiting for their video
};

// Drops a rewarded show in progress without paying: every watch-video button's waiting
// sequence stops, a test ad on screen closes (so it pays nothing), the reward event is
// cleared and the rewarded loading panel comes down. For shortcuts that pay the reward
// themselves (a script's 'reward fire', the F9 key).
void DropRewardedShow(engine::World& world);

// Puts the hook on a watch-video button (in a scene builder) with this reward action.
WatchVideo& AddWatchVideo(engine::Object& button, engine::SceneEvent::Action reward);

}  // namespace game
