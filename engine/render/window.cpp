/*
 * Opens an SDL window with an OpenGL 3.3 core or OpenGL ES 3.0 context and turns SDL's event queue
 * into a close flag. Create() sets the context attributes, makes the window and context, makes the
 * context current, checks what the driver really gave, and only then hands the Window out; on each
 * failure the destructor releases what exists so far. Events pass through PollEvent(), which notes
 * close requests before the caller sees them. Acting on the flag is left to the caller.
 */
#include "engine/render/window.h"

#include <SDL.h>
#include "engine/render/gl_api.h"

#ifdef __EMSCRIPTEN__
#include <emscripten/html5.h>
#endif

#include "engine/core/log.h"

namespace engine {

struct Window::Impl {
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
  bool closeRequested = false;
};

Window::Window() : impl_(std::make_unique<Impl>()) {}

// The context goes before the window it was made for. Either may be null when Create() gave up
// early. SDL counts subsystem inits, so this quit pairs with the one successful init in Create().
Window::~Window() {
  if (impl_->context != nullptr) SDL_GL_DeleteContext(impl_->context);
  if (impl_->window != nullptr) SDL_DestroyWindow(impl_->window);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

namespace {

bool Fail(std::string* error, const std::string& what) {
  log::Error("window: " + what);
  if (error != nullptr) *error = what;
  return false;
}

// SDL reads these attributes when it creates the window and the context, so they have to be set
// before both. The reset clears what an earlier attempt or window left behind.
void SetContextAttributes(int msaaSamples, GlApi api) {
  SDL_GL_ResetAttributes();
  if (api == GlApi::Es30) {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    // ES copies the picture into the filters' RGBA texture only from an RGBA buffer.
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
  } else {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, SDL_GL_CONTEXT_FORWARD_COMPATIBLE_FLAG);
  }
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, msaaSamples > 0 ? 1 : 0);
  SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, msaaSamples > 0 ? msaaSamples : 0);
}

}  // namespace

std::unique_ptr<Window> Window::Create(const WindowOptions& options, std::string* error) {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    Fail(error, std::string("SDL video is not available: ") + SDL_GetError());
    return nullptr;
  }
  std::unique_ptr<Window> w(new Window());  // from here the destructor undoes the init
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
  flags |= options.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
  if (options.resizable) flags |= SDL_WINDOW_RESIZABLE;

  // Multisampling is asked for first and dropped when the driver refuses it.
  for (int samples : {options.msaaSamples, 0}) {
    // With msaaSamples 4 the passes ask for 4 samples, then 0. With msaaSamples 0 the first
    // failure ends the loop, as a second pass would only repeat it.
    SetContextAttributes(samples, options.api);
    w->impl_->window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                        options.width, options.height, flags);
    if (w->impl_->window != nullptr) w->impl_->context = SDL_GL_CreateContext(w->impl_->window);
    if (w->impl_->context != nullptr) break;
    // The pixel format is fixed when a window is created, so the next attempt needs a new window.
    // Clearing the pointer keeps the destructor from destroying this one again.
    if (w->impl_->window != nullptr) SDL_DestroyWindow(w->impl_->window);
    w->impl_->window = nullptr;
    if (samples == 0) break;
  }
  if (w->impl_->window == nullptr || w->impl_->context == nullptr) {
    const char* what = options.api == GlApi::Es30 ? "an OpenGL ES 3.0" : "an OpenGL 3.3 core";
    Fail(error, std::string("cannot create a window with ") + what + " context: " + SDL_GetError());
    return nullptr;
  }
  SDL_GL_MakeCurrent(w->impl_->window, w->impl_->context);
  // A driver may return another kind or version of context than requested. Versions compare as two
  // digits: a desktop context reporting 32 is refused, one reporting 41 passes. This query needs
  // the context made current above.
  const bool es = !gl::IsDesktop();
  if (es != (options.api == GlApi::Es30) || gl::Version() < (es ? 30 : 33)) {
    Fail(error, std::string(es ? "OpenGL ES " : "OpenGL ") + std::to_string(gl::Version()) +
                    " is not the context asked for");
    return nullptr;
  }
  // A refused swap interval does not fail Create(), and it is logged only when vsync was wanted.
  if (SDL_GL_SetSwapInterval(options.vsync ? 1 : 0) != 0 && options.vsync)
    log::ToFile(std::string("window: vsync not available: ") + SDL_GetError());  // frames are paced anyway
  log::Info(std::string("window: ") + SDL_GetCurrentVideoDriver() + ", " +
            reinterpret_cast<const char*>(glGetString(GL_RENDERER)) + ", OpenGL " +
            reinterpret_cast<const char*>(glGetString(GL_VERSION)));
  return w;
}

std::string Window::RendererName() const {
  const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  return name != nullptr ? name : "";
}

glm::ivec2 Window::DrawableSize() const {
  int w = 0, h = 0;
#ifdef __EMSCRIPTEN__
  // The page sizes the canvas (engine::web::FitCanvas), SDL does not hear of it.
  emscripten_get_canvas_element_size("#canvas", &w, &h);
#else
  // In pixels, which can exceed WindowSize() on a high-DPI display: a 1280x720 window at scale 2
  // draws to 2560x1440.
  SDL_GL_GetDrawableSize(impl_->window, &w, &h);
#endif
  return {w, h};
}

glm::ivec2 Window::WindowSize() const {
  int w = 0, h = 0;
  SDL_GetWindowSize(impl_->window, &w, &h);
  return {w, h};
}

void Window::SetSize(int width, int height) { SDL_SetWindowSize(impl_->window, width, height); }
void Window::SetTitle(const std::string& title) { SDL_SetWindowTitle(impl_->window, title.c_str()); }

// False means the queue is empty. A close event still returns true and reaches the caller like the
// others.
bool Window::PollEvent(SDL_Event& out) {
  if (SDL_PollEvent(&out) == 0) return false;
  if (out.type == SDL_QUIT) impl_->closeRequested = true;
  // SDL sends SDL_QUIT by itself only once the last window closes, so this window's own close
  // event is matched by its id.
  if (out.type == SDL_WINDOWEVENT && out.window.event == SDL_WINDOWEVENT_CLOSE &&
      out.window.windowID == SDL_GetWindowID(impl_->window))
    impl_->closeRequested = true;
  return true;
}

// Drains the whole queue through PollEvent(), so close requests are noted even with an empty
// handler.
void Window::PumpEvents(const std::function<void(const SDL_Event&)>& handler) {
  SDL_Event e;
  while (PollEvent(e))
    if (handler) handler(e);
}

bool Window::CloseRequested() const { return impl_->closeRequested; }
void Window::RequestClose() { impl_->closeRequested = true; }
// The flag stays set until cleared here, which lets a caller turn a close request down and keep
// running.
void Window::CancelClose() { impl_->closeRequested = false; }
void Window::SwapBuffers() { SDL_GL_SwapWindow(impl_->window); }
void Window::MakeCurrent() { SDL_GL_MakeCurrent(impl_->window, impl_->context); }
// An SDL_Window*, still owned by this Window and invalid once it is destroyed.
void* Window::NativeWindow() const { return impl_->window; }
void* Window::NativeContext() const { return impl_->context; }

}  // namespace engine
