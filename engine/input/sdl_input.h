#pragma once
// Feeds SDL2 keyboard and game-controller events to an InputRig. The event is passed
// as an opaque pointer so callers need not include SDL.
namespace engine {

class InputRig;

// Maps an SDL keycode to the rig's key code; -1 when the key has no code.
int KeyCodeFromSdl(int sdlKeycode);
// Handles keyboard, controller and focus events; returns true when it used the event.
bool FeedSdlEvent(InputRig& rig, const void* sdlEvent);
// Opens the first game controller, if any (call after SDL_Init with GAMECONTROLLER).
void OpenFirstController();

}  // namespace engine
