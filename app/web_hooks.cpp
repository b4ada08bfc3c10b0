#include "app/web_hooks.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <sstream>
#include <string>

#include "app/runtime.h"
#include "app/script_runner.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/ui/ui_system.h"

namespace app {

namespace {
Runtime* hooked = nullptr;
std::string answer;  // what the last call returned, kept until the next one
}  // namespace

void SetWebHookRuntime(Runtime* runtime) { hooked = runtime; }

}  // namespace app

extern "C" {

// "x y" in page pixels (CSS) of the middle of the active widget at `path` (an object path
// as in scenario scripts), or "" when there is none or it is not shown.
EMSCRIPTEN_KEEPALIVE const char* stunt_web_point(const char* path) {
  app::answer.clear();
  if (app::hooked == nullptr || app::hooked->ui == nullptr) return app::answer.c_str();
  engine::Object* o = app::hooked->world.Find(path);
  if (o == nullptr || !o->activeInHierarchy()) return app::answer.c_str();
  auto t = app::hooked->ui->ScreenTransform(*o);
  if (!t) return app::answer.c_str();
  const glm::vec2 p = t->first.Apply(t->second * 0.5f);
  const double ratio = emscripten_get_device_pixel_ratio();
  app::answer = std::to_string(p.x / ratio) + " " + std::to_string(p.y / ratio);
  return app::answer.c_str();
}

// The scenario runner's state dump (one JSON document).
EMSCRIPTEN_KEEPALIVE const char* stunt_web_dump() {
  app::answer.clear();
  if (app::hooked == nullptr) return app::answer.c_str();
  std::ostringstream out;
  {
    app::ScriptRunner runner(*app::hooked, out);
    runner.Dump();
  }
  app::answer = out.str();
  return app::answer.c_str();
}

}  // extern "C"
