// The floor under the game's window memory: an SDL window with a GL 3.3 core context,
// one shader program drawing a full-screen triangle for 300 frames, and (with "--audio")
// an OpenAL context, nothing else. Run it under the same display and driver as the game
// and compare peak RSS (`/usr/bin/time -v`): what the game takes above it is its own.
#include <SDL.h>
#include <AL/al.h>
#include <AL/alc.h>
#include <epoxy/gl.h>

#include <cstdio>
#include <cstring>

namespace {

const char* kVertex =
    "#version 330 core\n"
    "const vec2 p[3] = vec2[3](vec2(-1, -1), vec2(3, -1), vec2(-1, 3));\n"
    "out vec2 uv;\n"
    "void main() { uv = p[gl_VertexID]; gl_Position = vec4(p[gl_VertexID], 0, 1); }\n";
const char* kFragment =
    "#version 330 core\n"
    "in vec2 uv; uniform float t; out vec4 colour;\n"
    "void main() { colour = vec4(sin(uv.x * 10.0 + t) * 0.5 + 0.5, uv.y, 0.5, 1); }\n";

GLuint Compile(GLenum kind, const char* source) {
  GLuint s = glCreateShader(kind);
  glShaderSource(s, 1, &source, nullptr);
  glCompileShader(s);
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  const bool audio = argc > 1 && std::strcmp(argv[1], "--audio") == 0;
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "bare_window: %s\n", SDL_GetError());
    return 1;
  }
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_Window* window = SDL_CreateWindow("bare window", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 1280, 720,
                                        SDL_WINDOW_OPENGL);
  SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
  if (!context) {
    std::fprintf(stderr, "bare_window: %s\n", SDL_GetError());
    return 1;
  }
  ALCdevice* device = audio ? alcOpenDevice(nullptr) : nullptr;
  ALCcontext* sound = device ? alcCreateContext(device, nullptr) : nullptr;
  if (sound) alcMakeContextCurrent(sound);

  GLuint program = glCreateProgram();
  GLuint vs = Compile(GL_VERTEX_SHADER, kVertex), fs = Compile(GL_FRAGMENT_SHADER, kFragment);
  glAttachShader(program, vs);
  glAttachShader(program, fs);
  glLinkProgram(program);
  glUseProgram(program);
  GLuint vao = 0;
  glGenVertexArrays(1, &vao);
  glBindVertexArray(vao);
  const GLint t = glGetUniformLocation(program, "t");
  glEnable(GL_DEPTH_TEST);
  for (int i = 0; i < 300; ++i) {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glUniform1f(t, static_cast<float>(i) * 0.1f);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    SDL_GL_SwapWindow(window);
  }
  std::printf("bare window: 300 frames drawn by %s%s\n", reinterpret_cast<const char*>(glGetString(GL_RENDERER)),
              sound ? ", OpenAL context open" : "");

  glDeleteVertexArrays(1, &vao);
  glDeleteProgram(program);
  glDeleteShader(vs);
  glDeleteShader(fs);
  if (sound) {
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(sound);
  }
  if (device) alcCloseDevice(device);
  SDL_GL_DeleteContext(context);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
