// Render demo: a small lit course with fog, sky, point lights and a 2D overlay.
//   render_demo [--screenshot out.png] [--frames N] [--width W] [--height H] [--hidden] [--msaa N]
//               [--anisotropy N] [--camera x,y,z,yawDeg,pitchDeg]
// With --frames it renders N frames (time advances 1/60 s per frame) and exits,
// writing the last frame to the screenshot file when one is given.
#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <glm/gtc/quaternion.hpp>

#include "demo_scene.h"
#include "engine/core/log.h"
#include "engine/render/renderer.h"
#include "engine/render/screenshot.h"
#include "engine/render/window.h"

namespace {

struct Args {
  std::string screenshot;
  int frames = 0;  // 0: until the window is closed
  int width = 1280;
  int height = 720;
  bool hidden = false;
  int msaa = 4;
  float anisotropy = 0.0f;  // 0: the renderer's choice
  bool customCamera = false;
  glm::vec3 cameraPosition{0.0f};
  glm::vec2 cameraYawPitch{0.0f};  // degrees
};

// An option that takes a value reads the next word through ++i, so the loop steps over it. Given
// as the last word, such an option matches no branch and ends in the usage text. False makes main
// exit with 2.
bool ParseArgs(int argc, char** argv, Args& a) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool hasValue = i + 1 < argc;
    if (arg == "--screenshot" && hasValue) a.screenshot = argv[++i];
    else if (arg == "--frames" && hasValue) a.frames = std::atoi(argv[++i]);
    else if (arg == "--width" && hasValue) a.width = std::atoi(argv[++i]);
    else if (arg == "--height" && hasValue) a.height = std::atoi(argv[++i]);
    else if (arg == "--msaa" && hasValue) a.msaa = std::atoi(argv[++i]);
    else if (arg == "--anisotropy" && hasValue) a.anisotropy = static_cast<float>(std::atof(argv[++i]));
    else if (arg == "--hidden") a.hidden = true;
    else if (arg == "--camera" && hasValue) {
      float v[5] = {};
      // All five numbers are required: 1,2,3 converts only three and the whole command line is
      // refused.
      if (std::sscanf(argv[++i], "%f,%f,%f,%f,%f", &v[0], &v[1], &v[2], &v[3], &v[4]) != 5) return false;
      a.customCamera = true;
      a.cameraPosition = {v[0], v[1], v[2]};
      a.cameraYawPitch = {v[3], v[4]};
    }
    else {
      std::fprintf(stderr,
                   "usage: render_demo [--screenshot out.png] [--frames N] [--width W] [--height H] [--hidden] "
                   "[--msaa N] [--anisotropy N] [--camera x,y,z,yawDeg,pitchDeg]\n");
      return false;
    }
  }
  // A screenshot needs a last frame to take, so without a positive --frames the run is one frame
  // long.
  if (!a.screenshot.empty() && a.frames <= 0) a.frames = 1;
  // atoi gives 0 for a word that is not a number, so --width abc is refused here.
  return a.width > 0 && a.height > 0;
}

}  // namespace

int main(int argc, char** argv) {
  Args args;
  if (!ParseArgs(argc, argv, args)) return 2;
  engine::WindowOptions options;
  options.width = args.width;
  options.height = args.height;
  options.title = "Render demo";
  options.hidden = args.hidden;
  // Only an open-ended run asks for vsync; a counted run need not wait for the display.
  options.vsync = args.frames == 0;
  options.msaaSamples = args.msaa;
  std::string error;
  std::unique_ptr<engine::Window> window = engine::Window::Create(options, &error);
  if (!window) return 1;
  std::unique_ptr<engine::Renderer> renderer = engine::Renderer::Create({args.anisotropy}, &error);
  if (!renderer) return 1;

  const demo::DemoAssets assets = demo::LoadDemoAssets(*renderer);
  engine::RenderList list;
  engine::Canvas2D canvas;
  double busySeconds = 0.0;
  int frame = 0;
  bool saved = true;
  while (!window->CloseRequested() && (args.frames == 0 || frame < args.frames)) {
    window->PumpEvents([&](const SDL_Event& e) {
      if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_ESCAPE) window->RequestClose();
    });
    const auto start = std::chrono::steady_clock::now();
    // Time comes from the frame number, not the clock: frame 90 is at 1.5 s on a fast or a slow
    // machine.
    const float t = static_cast<float>(frame) / 60.0f;
    const glm::ivec2 size = window->DrawableSize();
    demo::BuildDemoScene(assets, t, list);
    // Set after the scene is built, so the command line has the last word on the camera.
    if (args.customCamera) {
      list.camera.position = args.cameraPosition;
      // The right factor turns first: pitch about X, then yaw about the upright Y axis, which
      // keeps the horizon level.
      list.camera.rotation = glm::angleAxis(glm::radians(args.cameraYawPitch.x), glm::vec3(0, 1, 0)) *
                             glm::angleAxis(glm::radians(args.cameraYawPitch.y), glm::vec3(1, 0, 0));
    }
    renderer->DrawScene(list, size);
    demo::BuildDemoOverlay(assets, t, glm::vec2(size), canvas);
    renderer->DrawCanvas(canvas, size);
    renderer->Finish();
    // The span closes after Finish and before the swap, so a wait for vsync is not counted as
    // drawing.
    busySeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ++frame;
    // frame has already been counted up, so equality means the last frame. The picture is taken
    // before the swap, since a GL back buffer is undefined after it.
    if (!args.screenshot.empty() && args.frames > 0 && frame == args.frames)
      saved = engine::SaveScreenshot(args.screenshot, size, &error);
    window->SwapBuffers();
  }
  const engine::RenderStats s = renderer->Stats();
  // With no frame drawn the divisor is 1, so the average reads 0 instead of dividing by zero.
  engine::log::Info("render demo: " + std::to_string(frame) + " frames, " +
                    std::to_string(busySeconds * 1000.0 / std::max(frame, 1)) + " ms drawing per frame; last: " +
                    std::to_string(s.itemsDrawn) + " items drawn, " + std::to_string(s.itemsCulled) + " culled, " +
                    std::to_string(s.drawCalls) + " draw calls, " + std::to_string(s.triangles) + " triangles");
  renderer.reset();  // GL objects go before the context
  return saved ? 0 : 1;
}
