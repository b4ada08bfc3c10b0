#pragma once
// The desktop stand-in of the Pulse Ads network. Start-up and loads complete after a
// delay; listeners are called on the frame loop (from a LateFrame hook), never inside
// the call that caused them. A shown placement draws a full-screen test ad with a
// countdown and a close button: closing before the countdown ends completes as
// skipped, after it as completed. A placement shows once per load.
//
// Settings (Set): fill 0..1, init ok|fail, initlatency S, loadlatency S,
// loaderror none|nofill|internal|timeout, showerror on|off, completion normal|unknown,
// video S, seed N. Offline (Device) makes loads fail and shows fail with no connection.
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/ads/pulse_ads.h"
#include "engine/core/hook_handle.h"
#include "engine/core/random.h"

namespace engine {

class World;
class Device;
class AdOverlay;
class AdActivity;

class PulseAdsStandIn : public pulse::PulseAds {
public:
  struct Settings {
    double fillRate = 1.0;
    bool initSucceeds = true;
    double initSeconds = 0.5;
    double loadSeconds = 1.0;
    std::string loadError = "none";
    bool showFails = false;
    bool unknownCompletion = false;  // completions report the undetermined state
    double videoSeconds = 5.0;
  };

  PulseAdsStandIn(World& world, Device* device, AdOverlay* overlay, AdActivity* activity);

  void Initialize(const std::string& gameId, bool testMode,
                  std::weak_ptr<pulse::InitializationListener> listener) override;
  bool IsInitialized() const override { return initialized_; }
  void Load(const std::string& placementId, std::weak_ptr<pulse::LoadListener> listener) override;
  void Show(const std::string& placementId, std::weak_ptr<pulse::ShowListener> listener) override;

  Settings settings;
  std::string Set(std::string_view key, std::string_view value);
  static std::string Check(std::string_view key, std::string_view value);
  bool testMode() const { return testMode_; }
  const std::string& gameId() const { return gameId_; }

private:
  void After(double seconds, std::function<void()> step);
  void Deliver();
  void Note(std::string_view kind, std::string_view what, std::string_view detail = {});

  World& world_;
  Device* device_;
  AdOverlay* overlay_;
  AdActivity* activity_;
  Random random_{2};
  bool initialized_ = false;
  bool initializing_ = false;
  bool testMode_ = false;
  std::string gameId_;
  std::set<std::string> ready_;  // loaded placements
  struct Step {
    double due;
    long long order;
    std::function<void()> step;
  };
  std::vector<Step> steps_;
  long long order_ = 0;
  HookHandle hook_;
};

}  // namespace engine
