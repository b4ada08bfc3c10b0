#pragma once
// Turns SDL2 mouse, finger and window-size events into the interface's pointer events.
// The mouse acts as one finger (kMousePointerId) while its left button is down;
// SDL's synthetic copies (touch-as-mouse, mouse-as-touch) are skipped so a finger is
// never seen twice. The event is passed as an opaque pointer so callers need not
// include SDL.
namespace engine {

class UiSystem;

// Returns true when it used the event. Positions are converted to drawable pixels.
bool FeedSdlPointerEvent(UiSystem& ui, const void* sdlEvent);

}  // namespace engine
