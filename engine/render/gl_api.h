#pragma once
// The GL entry points the renderer calls: libepoxy on the desktop (desktop GL or ES,
// loaded at run time), the browser's WebGL 2 through the toolchain's GLES 3 headers.
#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
#include <GLES2/gl2ext.h>
#else
#include <epoxy/gl.h>
#endif

#include <cstring>

namespace engine::gl {

// True for a desktop GL context, false for OpenGL ES (and WebGL 2).
inline bool IsDesktop() {
#ifdef __EMSCRIPTEN__
  return false;
#else
  return epoxy_is_desktop_gl();
#endif
}

// The context's version times ten (33, 30, ...).
inline int Version() {
#ifdef __EMSCRIPTEN__
  return 30;
#else
  return epoxy_gl_version();
#endif
}

inline bool HasExtension(const char* name) {
#ifdef __EMSCRIPTEN__
  GLint count = 0;
  glGetIntegerv(GL_NUM_EXTENSIONS, &count);
  for (GLint i = 0; i < count; ++i) {
    const auto* e = reinterpret_cast<const char*>(glGetStringi(GL_EXTENSIONS, static_cast<GLuint>(i)));
    if (e != nullptr && std::strcmp(e, name) == 0) return true;
  }
  return false;
#else
  return epoxy_has_gl_extension(name);
#endif
}

}  // namespace engine::gl
