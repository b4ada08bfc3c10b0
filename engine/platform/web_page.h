#pragma once
// The browser build's page: the canvas, the animation frames, visibility, the browser's
// persistent storage and the device services a phone's browser offers. Compiled only
// into the browser build (__EMSCRIPTEN__); the page itself is app/web/index.html.
#include <functional>

#include <glm/glm.hpp>

#include "engine/platform/device_services.h"

namespace engine::web {

// Gives the frame back to the browser and resumes at its next animation frame (a hidden
// tab gets none, so the game waits there). Never blocks the page.
void NextFrame();

// Makes the canvas's pixel size its size on the page times the device pixel ratio, and
// returns that size (the drawable size).
glm::ivec2 FitCanvas();

// Calls `onChange(visible)` when the tab is hidden or shown again.
void OnVisibilityChange(std::function<void(bool visible)> onChange);

// Copies the files under the saves folder into the browser's storage (IndexedDB) now;
// the page reports a failure (storage full or denied) on screen.
void PersistSaves();
// Persists within `delaySeconds` of the last call, from the frame loop (see Poll).
void PersistSoon(double delaySeconds);
// The frame loop's tick: runs a persist that is due. `nowSeconds` is the page's clock.
void Poll(double nowSeconds);
// The page's clock in seconds (performance.now()).
double Now();

// Tells the page that the game is up (it hides the loading note and shows the canvas).
void ShowGame();
// Writes a line to the page's console (the scenario runner's output).
void ConsoleLine(const char* text);

// The browser's vibration, screen wake lock and a new tab for addresses.
class WebDeviceServices : public DeviceServices {
public:
  void Vibrate() override;
  void KeepScreenOn(bool on) override;
  void SetVSync(bool) override {}  // the browser paces frames to the display
protected:
  bool OpenWebAddress(const std::string& address) override;
};

}  // namespace engine::web
