// Interface demo: a menu, the menu with the message popup, or the gameplay HUD with the
// driving controls, over the renderer's demo course.
//   ui_demo [--screen menu|popup|play] [--size WxH] [--screenshot out.png] [--frames N]
// With --screenshot it runs N frames (default 30, 1/60 s each, so animations settle),
// writes the last one and exits; otherwise it opens a window (mouse acts as a finger).
#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "demo_scene.h"
#include "demo_screens.h"
#include "engine/core/log.h"
#include "engine/render/renderer.h"
#include "engine/render/screenshot.h"
#include "engine/render/window.h"
#include "engine/ui/sdl_pointer.h"
#include "engine/ui/ui_render_bridge.h"

namespace {

// Parses the options, then builds the window, the renderer, the assets, the world with its
// interface and the bridge in that order, as the later ones need the earlier. Each pass of the
// loop feeds events to the interface, steps the world, draws the 3D scene and then lays the
// interface over it. The interface reaches the screen in three steps: UiSystem fills a draw list,
// the bridge records it into a canvas, and the renderer draws the canvas.
struct Args {
  uidemo::Screen screen = uidemo::Screen::Menu;
  int width = 1280, height = 720;
  std::string screenshot;
  int frames = 0;
};

// Returns false for an unknown option and also for a known one that comes last without its value,
// because `more` is then false and the chain falls through to the final else. When an option is
// repeated, the later value wins.
bool Parse(int argc, char** argv, Args& a) {
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    bool more = i + 1 < argc;
    if (arg == "--screen" && more) {
      std::string s = argv[++i];
      if (s == "menu") a.screen = uidemo::Screen::Menu;
      else if (s == "popup") a.screen = uidemo::Screen::Popup;
      else if (s == "play") a.screen = uidemo::Screen::Play;
      else return false;
    } else if (arg == "--size" && more) {
      // Both numbers must be read: "800x600" gives 2 and passes, "800" gives 1 and is refused.
      if (std::sscanf(argv[++i], "%dx%d", &a.width, &a.height) != 2) return false;
    } else if (arg == "--screenshot" && more) {
      a.screenshot = argv[++i];
    } else if (arg == "--frames" && more) {
      a.frames = std::atoi(argv[++i]);
    } else {
      return false;
    }
  }
  // Zero frames means no limit in the main loop, so a screenshot run needs a positive count or its
  // last frame would never come.
  if (!a.screenshot.empty() && a.frames <= 0) a.frames = 30;
  return a.width > 0 && a.height > 0;
}

}  // namespace

int main(int argc, char** argv) {
  Args args;
  if (!Parse(argc, argv, args)) {
    std::fprintf(stderr, "usage: ui_demo [--screen menu|popup|play] [--size WxH] [--screenshot out.png] [--frames N]\n");
    return 2;
  }
  engine::WindowOptions wo;
  wo.width = args.width;
  wo.height = args.height;
  wo.title = "Interface demo";
  wo.hidden = !args.screenshot.empty();
  // A screenshot run has nobody watching, so it need not wait for the display's refresh.
  wo.vsync = args.screenshot.empty();
  wo.msaaSamples = 4;
  std::string error;
  auto window = engine::Window::Create(wo, &error);
  if (!window) return 1;
  auto renderer = engine::Renderer::Create({}, &error);
  if (!renderer) return 1;

  demo::DemoAssets assets = demo::LoadDemoAssets(*renderer);
  engine::World world;
  engine::UiSystem ui(world);
  uidemo::LoggingTarget target;
  ui.SetScreenSize(glm::vec2(window->DrawableSize()));
  uidemo::BuildScreen(world, ui, args.screen, target);

  // Held by pointer so that it can be destroyed by hand ahead of the renderer; a plain local would
  // live until main returns.
  auto bridge = std::make_unique<engine::UiRenderBridge>(*renderer);
  engine::RenderList scene;
  engine::Canvas2D canvas;
  engine::UiDrawList list;
  double uiSeconds = 0;
  int frame = 0;
  bool ok = true;
  while (!window->CloseRequested() && (args.frames == 0 || frame < args.frames)) {
    window->PumpEvents([&](const SDL_Event& e) {
      if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_ESCAPE) window->RequestClose();
      engine::FeedSdlPointerEvent(ui, &e);
    });
    glm::ivec2 size = window->DrawableSize();
    ui.SetScreenSize(glm::vec2(size));
    // A fixed step, not measured time, so a given frame number shows the same moment however fast
    // the machine is.
    world.Frame(1.0 / 60.0);
    demo::BuildDemoScene(assets, static_cast<float>(frame) / 60.0f, scene);
    renderer->DrawScene(scene, size);
    // The timed span covers building the list and recording it, not the renderer's drawing.
    auto start = std::chrono::steady_clock::now();
    ui.BuildDrawList(list);
    canvas.Clear();
    bridge->Record(list, ui.textures(), canvas);
    uiSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    renderer->DrawCanvas(canvas, size);
    ++frame;
    // `frame` has already been incremented, so with 30 frames this matches on the last pass. It
    // comes before the swap because the back buffer's contents are undefined afterwards.
    if (!args.screenshot.empty() && frame == args.frames) ok = engine::SaveScreenshot(args.screenshot, size, &error);
    window->SwapBuffers();
  }
  engine::log::Info("ui demo: " + std::to_string(frame) + " frames, " + std::to_string(ui.elementCount()) +
                    " widgets, " + std::to_string(list.triangleCount()) + " triangles in " +
                    std::to_string(list.commands.size()) + " commands, " +
                    std::to_string(uiSeconds * 1000.0 / std::max(frame, 1)) + " ms per frame building the draw list");
  bridge.reset();  // its textures go before the renderer, which goes before the window
  renderer.reset();
  return ok ? 0 : 1;
}
