#include <SDL.h>

#include "engine/core/log.h"
#include "engine/platform/device_services.h"

namespace engine {

bool DesktopDeviceServices::OpenWebAddress(const std::string& address) {
  // SDL starts xdg-open with the address as its one argument: no shell reads it.
  if (SDL_OpenURL(address.c_str()) != 0) {
    log::Warning(std::string("SDL_OpenURL: ") + SDL_GetError());
    return false;
  }
  return true;
}

void DesktopDeviceServices::Vibrate() {
  if (SDL_GameController* pad = SDL_GameControllerFromPlayerIndex(0))
    SDL_GameControllerRumble(pad, 0x6000, 0x9000, 200);
}

void DesktopDeviceServices::KeepScreenOn(bool on) {
  if (on) SDL_DisableScreenSaver();
  else SDL_EnableScreenSaver();
}

void DesktopDeviceServices::SetVSync(bool on) {
  if (!SDL_GL_GetCurrentContext()) return;  // no window yet: nothing to set
  // Not for the console: many virtual and remote displays have no swap control.
  if (SDL_GL_SetSwapInterval(on ? 1 : 0) != 0) log::ToFile(std::string("swap interval: ") + SDL_GetError());
}

}  // namespace engine
