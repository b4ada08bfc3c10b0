#pragma once
// The garage: browse the vehicles on the showroom stand, see each one's price and
// property bars, buy a locked one with coins (or open vehicles 1 to 4 with a rewarded
// video) and take an owned one, which becomes the current vehicle.
#include <array>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/inspectable.h"
#include "engine/core/weak_ref.h"

namespace engine {
class Object;
class Text;
class UiImage;
}  // namespace engine

namespace game {

// One vehicle's garage record (scene content).
struct Players {
  int price = 0;               // coins
  std::vector<float> details;  // one fill 0..1 per property bar
};

class BusSelection : public engine::Component, public engine::Inspectable {
public:
  int vehicleID = 0;  // the vehicle on display (screen state only)
  std::vector<Players> players;
  std::array<std::string, 7> prefs{"Car001", "Car002", "Car003", "Car004", "Car005", "Car006", "Car007"};
  engine::WeakRef<engine::Text> priceText;
  engine::WeakRef<engine::Object> buy, next, watchVideo, lockIcon;
  engine::WeakRef<engine::Object> celebrations, explosionParticle;
  std::vector<engine::WeakRef<engine::UiImage>> detailImgs;

  void OnEnable() override;  // each opening: redraw, replay the display effect
  void OnStart() override;   // first opening: the stored current vehicle

  void Next();
  void Previous();
  void Buy();  // the purchase routine
  void Select();
  // Reward action of the garage's rewarded-video button (bound in the scene).
  void VideoCompleted();
  void AnalyticsEvent(const std::string& msg);
  void UIDetails(int id);
  void AnimateImageOverTime(engine::WeakRef<engine::UiImage> sliderUI, float seconds, float value);
  void PlaySFX(int id);

  std::string InspectName() const override { return "Garage"; }
  void Inspect(nlohmann::json& out) const override;

private:
  int lastIndex() const { return static_cast<int>(players.size()) - 1; }
  bool Owned(int id) const;
  void ReplayDisplayEffect();
  void Vibrate();
  engine::Routine BuyCar();
  engine::Routine FillBar(engine::WeakRef<engine::UiImage> bar, float seconds, float value);
};

// The video-count key and the ownership key of vehicles 1 to 4; nullptr for the others.
struct VideoUnlock {
  const char* countKey;
  const char* ownKey;
  const char* event;
};
const VideoUnlock* VideoUnlockFor(int vehicle);

}  // namespace game
