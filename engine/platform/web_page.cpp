/*
 * Connects the engine to the browser page: frame waiting, canvas size, visibility, saves and
 * device services. Small JavaScript functions do the page's side, and those that go through
 * window.stunt do nothing when the page has not defined it. Saves are synced either at once or by
 * a deadline that PersistSoon sets and Poll checks, so Poll has to be called regularly.
 */
#include "engine/platform/web_page.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <cmath>
#include <utility>

#include "engine/core/log.h"

namespace engine::web {

namespace {

// The page's side of each call lives in app/web/index.html (window.stunt).
EM_ASYNC_JS(void, WaitAnimationFrame, (), { await new Promise((resolve) => requestAnimationFrame(resolve)); });

EM_JS(void, SyncSavesToStorage, (), { if (window.stunt) window.stunt.persist(); });
EM_JS(void, PageShowGame, (), { if (window.stunt) window.stunt.gameShown(); });
EM_JS(void, PageVibrate, (int ms), { if (navigator.vibrate) navigator.vibrate(ms); });
EM_JS(void, PageKeepAwake, (int on), { if (window.stunt) window.stunt.keepAwake(!!on); });
EM_JS(int, PageOpenTab, (const char* address), {
  const w = window.open(UTF8ToString(address), "_blank", "noopener,noreferrer");
  return w === null ? 0 : 1;
});
EM_JS(void, PageConsoleLine, (const char* text), { console.log(UTF8ToString(text)); });

// A function-local static is built on first use, so the listener exists whenever it is asked for.
// It holds one callback; a later registration replaces it.
std::function<void(bool)>& VisibilityListener() {
  static std::function<void(bool)> listener;
  return listener;
}

EM_BOOL OnVisibility(int, const EmscriptenVisibilityChangeEvent* e, void*) {
  if (VisibilityListener()) VisibilityListener()(e->hidden == 0);
  return EM_FALSE;
}

double persistDue = -1;  // page clock seconds; negative: nothing pending

}  // namespace

void NextFrame() { WaitAnimationFrame(); }

// Sizes the drawing buffer in device pixels: 800 CSS pixels at ratio 1.5 give 1200. A collapsed
// canvas still gets 1 by 1.
glm::ivec2 FitCanvas() {
  double cssW = 0, cssH = 0;
  emscripten_get_element_css_size("#canvas", &cssW, &cssH);
  const double ratio = emscripten_get_device_pixel_ratio();
  const int w = std::max(1, static_cast<int>(std::lround(cssW * ratio)));
  const int h = std::max(1, static_cast<int>(std::lround(cssH * ratio)));
  int curW = 0, curH = 0;
  emscripten_get_canvas_element_size("#canvas", &curW, &curH);
  // Setting a canvas size clears its contents even when the size is unchanged, hence the
  // comparison.
  if (curW != w || curH != h) emscripten_set_canvas_element_size("#canvas", w, h);
  return {w, h};
}

void OnVisibilityChange(std::function<void(bool visible)> onChange) {
  VisibilityListener() = std::move(onChange);
  emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, OnVisibility);
}

void PersistSaves() {
  // This sync also covers any save still waiting, so its deadline is dropped.
  persistDue = -1;
  SyncSavesToStorage();
}

void PersistSoon(double delaySeconds) {
  const double due = Now() + delaySeconds;
  // The earliest deadline wins: with 12 pending, a call at 11 asking for 5 seconds (16) changes
  // nothing, while one asking for 0.5 moves it to 11.5. Repeated calls therefore cannot postpone a
  // save.
  if (persistDue < 0 || due < persistDue) persistDue = due;
}

// `nowSeconds` must come from the same clock as Now(), which the deadline was computed from.
void Poll(double nowSeconds) {
  if (persistDue >= 0 && nowSeconds >= persistDue) PersistSaves();
}

double Now() { return emscripten_get_now() / 1000.0; }

void ShowGame() { PageShowGame(); }
void ConsoleLine(const char* text) { PageConsoleLine(text); }

void WebDeviceServices::Vibrate() { PageVibrate(200); }
void WebDeviceServices::KeepScreenOn(bool on) { PageKeepAwake(on ? 1 : 0); }

bool WebDeviceServices::OpenWebAddress(const std::string& address) {
  if (PageOpenTab(address.c_str()) != 0) return true;
  log::Warning("the browser did not open a tab for " + address + " (pop-ups blocked?)");
  return false;
}

}  // namespace engine::web
