#pragma once
// What the browser test reads from a running game in the browser build: a widget's
// place on the page (to touch it like a player), the state dump and a stored value.
// The functions are exported to the page as stunt_web_* (see web_hooks.cpp).
namespace app {

class Runtime;

// The runtime the hooks read; null when none runs.
void SetWebHookRuntime(Runtime* runtime);

}  // namespace app
