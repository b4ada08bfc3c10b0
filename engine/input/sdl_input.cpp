/*
 * Translates SDL events into calls on an InputRig. Key and button events pass straight through
 * after mapping, but an axis event carries one axis while the rig takes stick and triggers whole,
 * so the latest values are kept in file-level variables and sent together. The controller handle
 * is file-level too, so one controller is open at a time, shared by every rig that is fed.
 */
#include "engine/input/sdl_input.h"

#include <SDL.h>

#include "engine/core/log.h"
#include "engine/input/input_rig.h"
#include "engine/input/key_codes.h"

namespace engine {

int KeyCodeFromSdl(int k) {
  // SDL keycodes for letters and digits are their ASCII values, as are the rig's, so they need no
  // table.
  if (k >= 'a' && k <= 'z') return k;
  if (k >= '0' && k <= '9') return k;
  switch (k) {
    case SDLK_SPACE: return keys::Space;
    case SDLK_RETURN: return keys::Return;
    case SDLK_ESCAPE: return keys::Escape;
    case SDLK_BACKSPACE: return keys::Backspace;
    case SDLK_TAB: return keys::Tab;
    case SDLK_UP: return keys::UpArrow;
    case SDLK_DOWN: return keys::DownArrow;
    case SDLK_RIGHT: return keys::RightArrow;
    case SDLK_LEFT: return keys::LeftArrow;
    case SDLK_HOME: return keys::Home;
    case SDLK_END: return keys::End;
    case SDLK_PAGEUP: return keys::PageUp;
    case SDLK_PAGEDOWN: return keys::PageDown;
    case SDLK_RSHIFT: return keys::RightShift;
    case SDLK_LSHIFT: return keys::LeftShift;
    case SDLK_RCTRL: return keys::RightControl;
    case SDLK_LCTRL: return keys::LeftControl;
    default: break;
  }
  // Both numberings run without gaps here: F3 becomes 282 + 2 = 284.
  if (k >= SDLK_F1 && k <= SDLK_F12) return keys::F1 + (k - SDLK_F1);
  return -1;
}

namespace {
// Sint16 reaches -32768, so full deflection that way gives slightly less than -1; the rig clamps
// it when the axis is read.
float AxisValue(Sint16 v) { return static_cast<float>(v) / 32767.0f; }
SDL_GameController* g_controller = nullptr;
float g_stickX = 0, g_stickY = 0, g_trigL = 0, g_trigR = 0;
}  // namespace

void OpenFirstController() {
  for (int i = 0; i < SDL_NumJoysticks(); ++i) {
    if (SDL_IsGameController(i)) {
      g_controller = SDL_GameControllerOpen(i);
      // A controller that fails to open leaves the handle null, and the loop goes on to the next
      // one.
      if (g_controller) {
        log::Info(std::string("game controller: ") + SDL_GameControllerName(g_controller));
        return;
      }
    }
  }
}

bool FeedSdlEvent(InputRig& rig, const void* event) {
  const SDL_Event& e = *static_cast<const SDL_Event*>(event);
  switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      // Auto-repeat counts as used but never reaches the rig.
      if (e.key.repeat) return true;
      int code = KeyCodeFromSdl(e.key.keysym.sym);
      if (code < 0) return false;
      if (e.type == SDL_KEYDOWN) rig.KeyDown(code); else rig.KeyUp(code);
      return true;
    }
    case SDL_CONTROLLERDEVICEADDED:
      // A controller already open is kept when another is plugged in.
      if (!g_controller) OpenFirstController();
      return true;
    case SDL_CONTROLLERAXISMOTION:
      switch (e.caxis.axis) {
        case SDL_CONTROLLER_AXIS_LEFTX: g_stickX = AxisValue(e.caxis.value); break;
        // SDL's stick y grows downwards and the rig's upwards, hence the sign change.
        case SDL_CONTROLLER_AXIS_LEFTY: g_stickY = -AxisValue(e.caxis.value); break;
        case SDL_CONTROLLER_AXIS_TRIGGERLEFT: g_trigL = AxisValue(e.caxis.value); break;
        case SDL_CONTROLLER_AXIS_TRIGGERRIGHT: g_trigR = AxisValue(e.caxis.value); break;
        default: return false;
      }
      rig.SetControllerStick(g_stickX, g_stickY);
      // The right trigger accelerates and the left one brakes, so right is passed first.
      rig.SetControllerTriggers(g_trigR, g_trigL);
      return true;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
      bool down = e.type == SDL_CONTROLLERBUTTONDOWN;
      switch (e.cbutton.button) {
        case SDL_CONTROLLER_BUTTON_A: rig.SetControllerButton(0, down); break;
        case SDL_CONTROLLER_BUTTON_B: rig.SetControllerButton(1, down); break;
        case SDL_CONTROLLER_BUTTON_X: rig.SetControllerButton(2, down); break;
        case SDL_CONTROLLER_BUTTON_Y: rig.SetControllerButton(3, down); break;
        // Sent as a key, so readers of the left shift see the shoulder button with the same held
        // state and edges.
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: if (down) rig.KeyDown(keys::LeftShift); else rig.KeyUp(keys::LeftShift); break;
        default: return false;
      }
      return true;
    }
    case SDL_WINDOWEVENT:
      // Drops all held input so that nothing stays pressed while the window is inactive; the event
      // is still reported as unused.
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) rig.ReleaseAll();
      return false;
    default: return false;
  }
}

}  // namespace engine
