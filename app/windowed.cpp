#include "app/windowed.h"

#include <SDL.h>

#include <chrono>
#include <iostream>
#include <thread>

#include "app/benchmark.h"
#include "app/runtime.h"
#include "app/script_runner.h"
#include "engine/core/log.h"
#include "engine/input/sdl_input.h"
#include "engine/render/renderer.h"
#include "engine/render/screenshot.h"
#include "engine/render/render_scene.h"
#include "engine/render/window.h"
#include "engine/render/canvas_2d.h"
#include "engine/ui/sdl_pointer.h"
#include "engine/ui/ui_draw_list.h"
#include "engine/ui/ui_render_bridge.h"
#include "engine/ui/ui_system.h"

#ifdef __EMSCRIPTEN__
#include "app/web_hooks.h"
#include "engine/platform/web_page.h"
#include "game/sound_library/sound_library.h"
#endif

namespace app {

int RunWindowed(const CommandLine& cl, const ScriptParseResult* script, FrameTimer* timer) {
  engine::WindowOptions wo;
  wo.width = cl.width;
  wo.height = cl.height;
  wo.title = "Stunt Bike";
  wo.api = cl.gles ? engine::GlApi::Es30 : engine::GlApi::Desktop33;
  wo.hidden = !cl.screenshot.empty() && std::getenv("DISPLAY") == nullptr;
  wo.vsync = timer == nullptr;  // the benchmark measures frames, not the display's refresh
  std::string error;
  auto window = engine::Window::Create(wo, &error);
  if (!window) return kNoDisplay;
  // With no display SDL falls back to a window nobody sees; that only makes sense for a
  // screenshot or when asked for by name (SDL_VIDEODRIVER), else the run goes headless.
  const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
  if ((driver == "offscreen" || driver == "dummy") && cl.screenshot.empty() && !std::getenv("SDL_VIDEODRIVER"))
    return kNoDisplay;
  auto renderer = engine::Renderer::Create({}, &error);
  if (!renderer) {
    engine::log::Error("cannot start the renderer: " + error);
    return kNoDisplay;
  }
  SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);
  engine::OpenFirstController();

  int rc = 0;
  {
    RuntimeOptions options = cl.RuntimeOptionsFor(false);
    options.renderDevice = renderer.get();
#ifdef __EMSCRIPTEN__
    engine::web::WebDeviceServices devices;
    options.soundCache = false;   // the clips are made anew on each visit
    options.writeLogFile = false;  // the log goes to the page's console
#else
    engine::DesktopDeviceServices devices;
#endif
    options.devices = &devices;
    Runtime rt(options);
    if (!cl.StartFirstScene(rt.world)) {
      std::cerr << NoSuchSceneMessage(cl.scene) << '\n';
      return 2;
    }

    // Dynamic resolution holds the target frame rate; a screenshot is drawn at the fixed
    // scale so that it does not depend on the machine's speed.
    rt.render->dynamicResolution = !cl.fixedScale && cl.screenshot.empty();
    rt.render->SetTargetFrameRate(cl.targetFps);
    using Clock = std::chrono::steady_clock;
    Clock::time_point frameStart = Clock::now();

    engine::UiRenderBridge bridge(*renderer);
    engine::UiDrawList drawList;
    engine::Canvas2D canvas;
#ifdef __EMSCRIPTEN__
    // A hidden tab is a focus loss (the ride pauses, the store is flushed), and what was
    // flushed goes into the browser's storage at once; any other write within a second.
    engine::web::OnVisibilityChange([&rt](bool visible) {
      rt.lifecycle.SetFocused(visible);
      if (!visible) engine::web::PersistSaves();
    });
    SetWebHookRuntime(&rt);
    struct Unhook {
      ~Unhook() { SetWebHookRuntime(nullptr); }
    } unhook;
    std::uint64_t writesSeen = rt.store->Writes();
    bool shown = false;
    auto webFrame = [&] {
      if (!shown) {
        shown = true;
        engine::web::ShowGame();
      }
      if (rt.store->Writes() != writesSeen) {
        writesSeen = rt.store->Writes();
        engine::web::PersistSoon(0.5);
      }
      engine::web::Poll(engine::web::Now());
      // No sound workers in the browser: one clip is made per frame once the first
      // screen is up (a first visit does not wait for them).
      game::SoundClipsOf(rt.world).MakeNext();
      // Quitting leaves the ride or the menu for the main menu: a page does not close itself.
      if (rt.devices->quitRequested()) {
        rt.devices->CancelQuit();
        LoadSceneChecked(rt.world, 1);
      }
      engine::web::NextFrame();
    };
#endif
    auto pump = [&] {
#ifdef __EMSCRIPTEN__
      engine::web::FitCanvas();
#endif
      rt.ui->SetScreenSize(glm::vec2(window->DrawableSize()));
      window->PumpEvents([&](const SDL_Event& e) {
        if (e.type == SDL_WINDOWEVENT) {
          switch (e.window.event) {
            case SDL_WINDOWEVENT_FOCUS_LOST:
            case SDL_WINDOWEVENT_MINIMIZED: rt.lifecycle.SetFocused(false); break;
            case SDL_WINDOWEVENT_FOCUS_GAINED:
            case SDL_WINDOWEVENT_RESTORED: rt.lifecycle.SetFocused(true); break;
            default: break;
          }
        }
        engine::FeedSdlPointerEvent(*rt.ui, &e);
        engine::FeedSdlEvent(rt.input, &e);
      });
    };
    // The benchmark's per-frame trace splits each frame into its parts; --frame-split
    // finishes the GPU's work after each so that the parts are the GPU's too.
    const bool split = timer != nullptr && cl.frameSplit;
    if (split) {
      timer->phasesFinished = true;
      renderer->countFragments = true;
      renderer->passFinished = [timer](bool view) {
        timer->EndPhase(view ? FramePhase::Scene : FramePhase::Upscale);
      };
    }
    auto drawFrame = [&] {
      if (timer) timer->EndPhase(FramePhase::Update);
      glm::ivec2 size = window->DrawableSize();
      rt.render->Draw(size);
      if (timer) timer->EndPhase(FramePhase::Scene);
      rt.ui->SetScreenSize(glm::vec2(size));
      for (engine::UiTextureId atlas : rt.ui->BakeFonts()) bridge.Prepare(atlas, rt.ui->textures());
      rt.ui->BuildDrawList(drawList);
      canvas.Clear();
      bridge.Record(drawList, rt.ui->textures(), canvas);
      renderer->DrawCanvas(canvas, size);
      if (split) renderer->Finish();
      if (timer) timer->EndPhase(FramePhase::Interface);
      if (split) timer->NoteRender(renderer->Stats());
    };
    bool shotTaken = false;
    auto present = [&](int frame) {
      if (!cl.screenshot.empty() && frame >= cl.frames && !shotTaken) {
        shotTaken = true;
        std::string err;
        if (!engine::SaveScreenshot(cl.screenshot, window->DrawableSize(), &err)) {
          engine::log::Error("screenshot failed: " + err);
          rc = 1;
        } else {
          std::cout << "screenshot saved to " << cl.screenshot.string() << '\n';
        }
        window->RequestClose();
      }
      // The frame's cost for the dynamic resolution: with vsync on, up to the end of the
      // GPU's work (the swap would add the wait for the display); without, the whole swap.
      const bool paced = SDL_GL_GetSwapInterval() != 0;
      if (paced && rt.render->dynamicResolution) renderer->Finish();
      Clock::time_point workEnd = Clock::now();
      if (timer) timer->NoteFrame(rt.render->quality.step, rt.render->renderScale());
      window->SwapBuffers();
      if (split) renderer->Finish();
      if (timer) timer->EndPhase(FramePhase::Swap);
      if (!paced) workEnd = Clock::now();
      rt.render->ReportFrameTime(std::chrono::duration<double>(workEnd - frameStart).count());
      frameStart = Clock::now();
    };

    if (script) {
      ScriptRunner runner(rt, std::cout);
      int frame = 0;
      runner.afterFrame = [&] {
        pump();
        drawFrame();
        present(++frame);
        if (timer) timer->Mark();
#ifdef __EMSCRIPTEN__
        webFrame();
#endif
        if (window->CloseRequested() || rt.devices->quitRequested()) runner.Stop();
        if (timer && cl.frames > 0 && frame > cl.frames) runner.Stop();  // the load frame and N timed
      };
      if (timer) {
        runner.waitForSounds = false;
        timer->renderer = window->RendererName();
        timer->dynamicScale = rt.render->dynamicResolution;
        timer->Begin();
      }
      rc = runner.Run(script->commands);
      // A script that ends before the frame asked for still leaves its picture: the
      // last frame, with a note, rather than no file and no word.
      if (!cl.screenshot.empty() && !shotTaken && rc == 0) {
        std::cout << "the script ended at frame " << frame << ", before --frames " << cl.frames
                  << ": the screenshot shows its last frame\n";
        drawFrame();
        present(cl.frames);
      }
    } else {
      using clock = std::chrono::steady_clock;
      auto last = clock::now();
      int frame = 0;
      while (!window->CloseRequested() && !rt.devices->quitRequested()) {
        auto now = clock::now();
        frameStart = now;
        double elapsed = std::chrono::duration<double>(now - last).count();
        last = now;
        if (!cl.screenshot.empty()) elapsed = 1.0 / 60.0;  // screenshots see a steady clock
        pump();
        rt.world.Frame(elapsed);
        drawFrame();
        present(++frame);
#ifdef __EMSCRIPTEN__
        webFrame();  // the browser's animation frames pace the loop
#else
        // Without vsync (the consent scene turns it off) the frames are paced to 60 a
        // second instead of running flat out.
        if (cl.screenshot.empty() && SDL_GL_GetSwapInterval() == 0)
          std::this_thread::sleep_until(now + std::chrono::microseconds(16667));
#endif
      }
    }
  }
  renderer.reset();  // before the window: GL objects need the context
  return rc;
}

}  // namespace app
