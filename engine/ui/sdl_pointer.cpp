/*
 * Translates one SDL event per call. Mouse coordinates are scaled from window points to drawable
 * pixels, finger fractions are multiplied by the interface's screen size, and both reach
 * UiSystem::Feed as an id, a phase and a position. Size changes update that same screen size, so
 * later finger positions depend on them having been fed.
 */
#include "engine/ui/sdl_pointer.h"

#include <SDL.h>

#include "engine/ui/ui_system.h"

namespace engine {

namespace {

// Window points to drawable pixels (they differ on high-density screens).
glm::vec2 PixelScale(Uint32 windowId) {
  SDL_Window* w = SDL_GetWindowFromID(windowId);
  if (!w) return {1, 1};
  int ww = 0, wh = 0, dw = 0, dh = 0;
  SDL_GetWindowSize(w, &ww, &wh);
  SDL_GL_GetDrawableSize(w, &dw, &dh);
  // A zero window size would divide by zero and a zero drawable would collapse positions to 0, so
  // both fall back to 1:1. A window 800 points wide with a 1600 pixel drawable gives 2.
  if (ww <= 0 || wh <= 0 || dw <= 0 || dh <= 0) return {1, 1};
  return {static_cast<float>(dw) / static_cast<float>(ww), static_cast<float>(dh) / static_cast<float>(wh)};
}

}  // namespace

bool FeedSdlPointerEvent(UiSystem& ui, const void* raw) {
  const auto& ev = *static_cast<const SDL_Event*>(raw);
  switch (ev.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      if (ev.button.which == SDL_TOUCH_MOUSEID || ev.button.button != SDL_BUTTON_LEFT) return false;
      glm::vec2 p = glm::vec2(static_cast<float>(ev.button.x), static_cast<float>(ev.button.y)) *
                    PixelScale(ev.button.windowID);
      ui.Feed({kMousePointerId, ev.type == SDL_MOUSEBUTTONDOWN ? PointerPhase::Began : PointerPhase::Ended, p});
      return true;
    }
    case SDL_MOUSEMOTION: {
      // Motion without the left button held is not fed, so hovering produces no Moved phase.
      if (ev.motion.which == SDL_TOUCH_MOUSEID || !(ev.motion.state & SDL_BUTTON_LMASK)) return false;
      glm::vec2 p = glm::vec2(static_cast<float>(ev.motion.x), static_cast<float>(ev.motion.y)) *
                    PixelScale(ev.motion.windowID);
      ui.Feed({kMousePointerId, PointerPhase::Moved, p});
      return true;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      if (ev.tfinger.touchId == SDL_MOUSE_TOUCHID) return false;
      // Finger positions are fractions of the window.
      glm::vec2 p = glm::vec2(ev.tfinger.x, ev.tfinger.y) * ui.screenSize();
      PointerPhase phase = ev.type == SDL_FINGERDOWN ? PointerPhase::Began
                         : ev.type == SDL_FINGERUP   ? PointerPhase::Ended
                                                     : PointerPhase::Moved;
      // Finger ids are 64-bit; keep them positive and clear of the mouse id.
      int id = static_cast<int>(static_cast<Uint64>(ev.tfinger.fingerId) & 0x3FFFFFFF);
      ui.Feed({id, phase, p});
      return true;
    }
    case SDL_WINDOWEVENT:
      if (ev.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
        SDL_Window* w = SDL_GetWindowFromID(ev.window.windowID);
        // The event's own sizes are in window points; they serve only as a fallback when the
        // window can't be found, and are otherwise overwritten with drawable pixels.
        int dw = ev.window.data1, dh = ev.window.data2;
        if (w) SDL_GL_GetDrawableSize(w, &dw, &dh);
        ui.SetScreenSize({static_cast<float>(dw), static_cast<float>(dh)});
        return true;
      }
      if (ev.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
        // Once focus is lost the matching release may not arrive here, so held pointers are
        // cancelled instead of staying pressed.
        ui.CancelAllPointers();
        return false;  // others (the input rig) want this too
      }
      return false;
    default:
      return false;
  }
}

}  // namespace engine
