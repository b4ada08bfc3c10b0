#pragma once
// What the stand-in ad networks draw over the game, with the interface widgets on a
// canvas above every screen (kept across scene loads, made on first use):
// - a banner as a labelled placeholder of its size (dp, shown at unitsPerDp canvas
//   units each) at its anchor; tapping it opens the ad;
// - a full-screen test ad (dimmed screen, title, countdown, close button "Close").
// Paths for scripts: "AdOverlay/Banner<id>", "AdOverlay/FullScreen/Close".
#include <functional>
#include <map>
#include <string>

#include "engine/core/hook_handle.h"
#include "engine/core/weak_ref.h"

namespace engine {

class World;
class Object;
class Text;

class AdOverlay {
public:
  explicit AdOverlay(World& world);
  AdOverlay(const AdOverlay&) = delete;
  AdOverlay& operator=(const AdOverlay&) = delete;

  // Canvas units per density-independent pixel (the reference canvas of 1280 x 720
  // stands for a landscape phone of 640 x 360 dp).
  float unitsPerDp = 2.0f;
  static constexpr int kSortOrder = 1000;

  // --- banners (anchor: the banner position integers 0..6) --------------------------
  int AddBanner(const std::string& title, int widthDp, int heightDp, int anchor, std::function<void()> onTap);
  void SetBannerVisible(int id, bool visible);
  void SetBannerAnchor(int id, int anchor);
  void RemoveBanner(int id);
  bool BannerVisible(int id) const;

  // --- full-screen ads --------------------------------------------------------------
  struct FullScreen {
    std::string title;  // e.g. "AdMob test ad: rewarded video"
    std::string unit;   // ad unit or placement shown under the title
    double seconds = 5;  // real seconds of the countdown
    std::string doneText = "Ad finished";
    std::string hint;  // under the countdown
    std::function<void()> onCountdownEnd;    // the countdown reached 0
    std::function<void(bool finished)> onClose;  // closed; finished: after the countdown
  };
  void OpenFullScreen(FullScreen ad);
  bool fullScreenOpen() const { return open_; }
  // Closes the full-screen ad as the close button does.
  void CloseFullScreen();
  double secondsLeft() const { return left_; }

private:
  Object& Root();
  void Update(double realDt);
  void PlaceBanner(Object& banner, int widthDp, int heightDp, int anchor);

  World& world_;
  WeakRef<Object> root_;
  struct Banner {
    WeakRef<Object> object;
    int widthDp = 0, heightDp = 0;
    std::function<void()> onTap;
  };
  std::map<int, Banner> banners_;
  int nextId_ = 1;
  WeakRef<Object> fullScreen_;
  WeakRef<Text> countdown_;
  FullScreen ad_;
  bool open_ = false;
  bool countdownDone_ = false;
  double left_ = 0;
  HookHandle hook_;
};

}  // namespace engine
