#pragma once
// The game window: SDL2 with an OpenGL 3.3 core context, current on the creating thread.
// Works on a desktop, under Xvfb (GLX) and with SDL_VIDEODRIVER=offscreen (EGL).
// SDL stays out of this header: events are handed out as SDL_Event by reference.
#include <functional>
#include <memory>
#include <string>

#include <glm/glm.hpp>

union SDL_Event;

namespace engine {

// The graphics API of the window's context: desktop OpenGL 3.3 core, or OpenGL ES 3.0
// (what Android phones give; Mesa offers it too). The renderer runs on either.
enum class GlApi { Desktop33, Es30 };

struct WindowOptions {
  int width = 1280;   // window size in screen units
  int height = 720;
  std::string title = "Game";
  bool vsync = true;
  bool hidden = false;     // no visible window (tests, screenshots)
  bool resizable = true;
  int msaaSamples = 0;     // 0: none; falls back to none when refused
  GlApi api = GlApi::Desktop33;
};

class Window {
 public:
  // Nullptr and *error (also logged) when SDL video or the asked-for context (3.3 core or
  // ES 3.0) is not available.
  static std::unique_ptr<Window> Create(const WindowOptions& options, std::string* error = nullptr);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Framebuffer size in pixels (larger than WindowSize on high-density screens).
  glm::ivec2 DrawableSize() const;
  glm::ivec2 WindowSize() const;
  void SetSize(int width, int height);
  void SetTitle(const std::string& title);
  // The GL renderer string, e.g. "llvmpipe (LLVM 15.0.6, 256 bits)".
  std::string RendererName() const;

  // Takes the next pending event; false when there is none. The window notes quit and
  // close requests itself before handing the event on.
  bool PollEvent(SDL_Event& out);
  // Hands every pending event to handler (the input module's hook).
  void PumpEvents(const std::function<void(const SDL_Event&)>& handler);
  bool CloseRequested() const;
  void RequestClose();
  void CancelClose();  // e.g. the player said no to "quit?"

  // Shows the frame just drawn.
  void SwapBuffers();
  void MakeCurrent();

  // For debug tools that need the native objects (SDL_Window*, SDL_GLContext).
  void* NativeWindow() const;
  void* NativeContext() const;

 private:
  Window();
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine
