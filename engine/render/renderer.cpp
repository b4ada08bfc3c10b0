/*
 * Draws a list of scene items and a 2D interface canvas through OpenGL, keeping meshes and
 * textures in handle pools whose entries own raw GL names. Renderer::Create compiles the programs
 * and makes the shared buffers; the upload methods then fill the pools that DrawScene and
 * DrawCanvas look handles up in. DrawScene picks a scene shader variant while preparing shadows,
 * then draws opaque items, sky, transparent items, particles and filters in that order, and
 * replaces the stored statistics at its end. DrawCanvas comes after it in a frame, since it blends
 * over the finished picture and adds to those same statistics. The code needs a current GL context
 * from creation through destruction, and the passes share GL state such as the bound program,
 * depth mask and culling, which they set or restore by hand.
 */
#include "engine/render/renderer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

#include "engine/render/gl_api.h"
#include <glm/gtc/type_ptr.hpp>

#include "engine/core/log.h"
#include "engine/render/draw_order.h"
#include "engine/render/gl_passes.h"
#include "engine/render/handle_pool.h"
#include "engine/render/shader_sources.h"

namespace engine {
namespace {

// One interleaved vertex as it lies in the vertex buffer: 12 + 12 + 8 + 4 = 36 bytes. UploadMesh
// describes these fields to GL as attributes 0 to 3 through offsetof, so a field added or retyped
// here needs a matching attribute call there and a matching value in PackVertices.
struct GpuVertex {
  float position[3];
  float normal[3];
  float uv[2];
  std::uint8_t color[4];
};

// Holds bare GL names and has no destructor, so copying it is cheap but dropping it frees nothing.
// The names are released by DestroyMesh or by the renderer's destructor.
struct GpuMesh {
  GLuint vao = 0, vbo = 0, ebo = 0;
  GLsizei indexCount = 0;
  Bounds bounds;
};

struct GpuTexture {
  GLuint id = 0;
  int width = 0, height = 0, channels = 4;
  // Kept after the upload so that UpdateTexture can build mipmaps and set sampling again without
  // the caller passing the options a second time.
  TextureOptions options;
};

// With a buffer bound, GL reads its pointer parameters as byte offsets into that buffer, hence the
// cast from a number.
const void* Offset(std::size_t bytes) { return reinterpret_cast<const void*>(bytes); }

// Approximates the display curve with a power of 2.2, so 0.5 becomes about 0.218. Negative
// channels are raised to 0 first because pow is undefined for a negative base. Alpha is not a
// colour and must not pass through here.
glm::vec3 ToLinear(const glm::vec3& c) { return glm::pow(glm::max(c, glm::vec3(0.0f)), glm::vec3(2.2f)); }

// Returns 0 on failure, with the driver's message in log and the shader object already deleted; on
// success log is left as it was and the caller owns the shader.
GLuint CompileShader(GLenum type, const char* source, std::string& log) {
  const GLuint shader = glCreateShader(type);
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  GLint ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (ok == 0) {
    // The buffer starts zeroed, so it reads as an empty string if the driver writes nothing;
    // longer messages are cut to fit.
    char text[2048] = {};
    glGetShaderInfoLog(shader, sizeof(text), nullptr, text);
    log = text;
    glDeleteShader(shader);
    return 0;
  }
  return shader;
}

// The shaders are written once, in GLSL 3.30; on an OpenGL ES 3.0 context their
// version line becomes ES 3.00's with default precisions (the language is the same
// for everything they use).
std::string ForContext(const char* source) {
  std::string s = source;
  if (gl::IsDesktop()) return s;
  const std::string desktop = "#version 330 core\n";
  // rfind with position 0 tests for a prefix without searching the rest. A source that does not
  // start with exactly this line is returned unchanged.
  if (s.rfind(desktop, 0) == 0)
    s.replace(0, desktop.size(),
              "#version 300 es\nprecision highp float;\nprecision highp int;\n"
              "precision highp sampler2D;\nprecision highp sampler2DShadow;\n");
  return s;
}

// Returns 0 when compiling or linking fails and then writes the shader's name and the driver's log
// to error, if one was given. The caller owns the returned program.
GLuint LinkProgram(const char* name, const char* vertexSource, const char* fragmentSource, std::string* error) {
  std::string text;
  // The converted sources need named strings because the c_str pointers below must stay valid
  // until both shaders are compiled.
  const std::string vertexText = ForContext(vertexSource), fragmentText = ForContext(fragmentSource);
  const char* vertex = vertexText.c_str();
  const char* fragment = fragmentText.c_str();
  const GLuint vs = CompileShader(GL_VERTEX_SHADER, vertex, text);
  // The fragment shader is skipped once the vertex shader has failed, so text still holds the
  // first error.
  const GLuint fs = vs != 0 ? CompileShader(GL_FRAGMENT_SHADER, fragment, text) : 0;
  GLuint program = 0;
  if (vs != 0 && fs != 0) {
    program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok == 0) {
      char buffer[2048] = {};
      glGetProgramInfoLog(program, sizeof(buffer), nullptr, buffer);
      text = buffer;
      glDeleteProgram(program);
      program = 0;
    }
  }
  // A shader attached to a program is only marked for deletion here; GL keeps it until the program
  // itself goes. Deleting now means the program is the one name left to track.
  if (vs != 0) glDeleteShader(vs);
  if (fs != 0) glDeleteShader(fs);
  if (program == 0 && error != nullptr) *error = std::string("shader ") + name + ": " + text;
  return program;
}

// Interleaves the mesh's separate arrays. Normals are read for each position, so there must be at
// least as many of them, whereas uvs and colours may be empty: a vertex then gets uv (0, 0) and
// opaque white, which leaves a colour multiplied by it unchanged.
std::vector<GpuVertex> PackVertices(const MeshData& mesh) {
  std::vector<GpuVertex> out;
  out.reserve(mesh.positions.size());
  for (std::size_t i = 0; i < mesh.positions.size(); ++i) {
    const glm::vec3& p = mesh.positions[i];
    const glm::vec3& n = mesh.normals[i];
    const glm::vec2 uv = mesh.uvs.empty() ? glm::vec2(0.0f) : mesh.uvs[i];
    const glm::u8vec4 c = mesh.colors.empty() ? glm::u8vec4(255) : ToBytes(mesh.colors[i]);
    out.push_back(GpuVertex{{p.x, p.y, p.z}, {n.x, n.y, n.z}, {uv.x, uv.y}, {c.r, c.g, c.b, c.a}});
  }
  return out;
}

// Replaces the whole contents of both buffers, so the new mesh may be larger or smaller than the
// old one. The buffer names stay the same, which is why the attribute layout recorded in the
// vertex array by UploadMesh remains valid.
void FillMeshBuffers(GpuMesh& gpu, const MeshData& mesh) {
  const std::vector<GpuVertex> vertices = PackVertices(mesh);
  // The element buffer binding belongs to the bound vertex array, so this must come before the
  // index buffer is bound; otherwise that bind would change some other mesh's array.
  glBindVertexArray(gpu.vao);
  glBindBuffer(GL_ARRAY_BUFFER, gpu.vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(GpuVertex)), vertices.data(),
               GL_STATIC_DRAW);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu.ebo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.indices.size() * sizeof(std::uint32_t)),
               mesh.indices.data(), GL_STATIC_DRAW);
  // Unbinding keeps a later element buffer bind from altering this mesh.
  glBindVertexArray(0);
  gpu.indexCount = static_cast<GLsizei>(mesh.indices.size());
  gpu.bounds = mesh.ComputeBounds();
}

// Uploads the pixels and leaves the texture bound, which ApplySampling relies on right afterwards.
void SpecifyTexture(const GpuTexture& t, const Image& image) {
  glBindTexture(GL_TEXTURE_2D, t.id);
  // GL assumes by default that rows start on 4-byte boundaries. A one-channel image 5 pixels wide
  // has 5-byte rows, which GL would step through 8 bytes at a time, skewing the picture and
  // reading past its end.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
#ifdef __EMSCRIPTEN__
  if (image.channels == 1) {
    // WebGL 2 has no texture swizzle: coverage textures go up as white RGBA with the
    // channel as alpha.
    std::vector<std::uint8_t> rgba(image.pixels.size() * 4, 255);
    // The vector was filled with 255, so writing each fourth byte is enough: a coverage of 128
    // becomes 255, 255, 255, 128.
    for (std::size_t i = 0; i < image.pixels.size(); ++i) rgba[i * 4 + 3] = image.pixels[i];
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image.width, image.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    if (t.options.mipmaps) glGenerateMipmap(GL_TEXTURE_2D);
    return;
  }
#endif
  if (image.channels == 1) {
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, image.width, image.height, 0, GL_RED, GL_UNSIGNED_BYTE,
                 image.pixels.data());
    // Coverage textures (font atlases) read as white with the channel as alpha.
    // (One channel at a time: ES 3.0 has no four-channel swizzle call.)
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_R, GL_ONE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_G, GL_ONE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_B, GL_ONE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_A, GL_RED);
  } else {
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image.width, image.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 image.pixels.data());
  }
  // Mipmaps are derived from level 0, so they have to be rebuilt after each upload or distant
  // surfaces would show the previous image.
  if (t.options.mipmaps) glGenerateMipmap(GL_TEXTURE_2D);
}

// BuildVariants fills this by position, so the order here must match its list of lookups; all
// members are GLint and the compiler would not notice a swap. A uniform that a variant does not
// use has location -1, which GL ignores, so DrawScene can set the full set without asking which
// variant is in use.
struct SceneUniforms {
  GLint model, normalMatrix, viewProjection, uvTransform, texture, baseColor, emissive, unlit, specular,
      shininess, cameraPos, sunDirection, sunColor, ambientSky, ambientGround, pointCount, pointPosRange,
      pointColor, fogMode, fogColor, fogParams;
};
// Filled by position in Renderer::Create; keep both orders the same.
struct SkyUniforms {
  GLint inverseViewProjection, horizon, zenith, exponent, sun, sunDirection, sunColor;
};
struct CanvasUniforms {
  GLint viewport, texture;
  // At -1 a glUniform call is ignored, so the value is harmless while the untextured program does
  // not exist.
  GLint colorViewport = -1;  // of the untextured program
};
struct FilterUniforms {
  GLint scene, center, blur, samples, light, lightAmount;
};
struct ShadowUniforms {
  GLint map = -1, matrix = -1, enabled = -1, params = -1;
};

// The scene shader's source with these defines after its version line.
std::string WithDefines(const char* source, const std::vector<std::string>& defines) {
  std::string s = source;
  const std::size_t line = s.find('\n');
  std::string text;
  for (const std::string& d : defines) text += "#define " + d + "\n";
  return s.insert(line == std::string::npos ? 0 : line + 1, text);
}

// The scene program's variants (see kSceneFragment): by fog mode, with or without point
// lights, four shadow taps or one.
constexpr int kFogModes = 4;
constexpr int kSceneVariants = kFogModes * 2 * 2;
// Packs the three choices into one array index, with the tap choice changing fastest. Fog mode 2
// with point lights and four taps gives (2 * 2 + 1) * 2 + 0 = 10, and the highest index is (3 * 2
// + 1) * 2 + 1 = 15, the last of the 16 slots. Out-of-range fog modes are clamped so the index
// stays inside the array.
int SceneVariantIndex(int fogMode, bool pointLights, bool oneTap) {
  return (std::clamp(fogMode, 0, kFogModes - 1) * 2 + (pointLights ? 1 : 0)) * 2 + (oneTap ? 1 : 0);
}

}  // namespace

struct Renderer::Impl {
  HandlePool<MeshHandle, GpuMesh> meshes;
  HandlePool<TextureHandle, GpuTexture> textures;
  // sceneProgram is a copy of the chosen variant's program name, not a second owner: the
  // destructor deletes the variants and leaves this one alone.
  GLuint sceneProgram = 0, skyProgram = 0, canvasProgram = 0;
  GLuint canvasColorProgram = 0;  // untextured interface batches; 0: they use canvasProgram
  SceneUniforms scene{};
  // The scene program in use this frame (above, with its uniforms) is one of these.
  struct SceneVariant {
    GLuint program = 0;
    SceneUniforms scene{};
    ShadowUniforms shadow{};
  };
  SceneVariant variants[kSceneVariants];
  // Records attempts, not successes, so a fog mode whose shaders fail is not compiled again each
  // frame.
  bool variantsTried[kFogModes] = {};
  // Builds every variant of a fog mode (all at once, so that a shadow step or a point
  // light coming later in a level does not build one mid-ride). False when the
  // four-tap variant without point lights, which the others fall back to, fails.
  bool BuildVariants(int fogMode, std::string* error);
  // Selects the scene program and copies its uniform locations into scene and shadow. It does not
  // bind the program; callers do that with glUseProgram. The first use of a fog mode compiles its
  // variants here and so takes noticeably longer.
  void UseVariant(int taps, int fogMode, bool pointLights) {
    fogMode = std::clamp(fogMode, 0, kFogModes - 1);
    if (!variantsTried[fogMode]) {
      std::string problem;
      if (!BuildVariants(fogMode, &problem)) log::Error("render: " + problem);
    }
    const SceneVariant* v = &variants[SceneVariantIndex(fogMode, pointLights, taps == 1)];
    // Gives up detail step by step: first the single-tap shader, then point lights, and last the
    // requested fog mode. The linear base variant is the final resort because Create refuses to
    // return a renderer without it.
    if (v->program == 0) v = &variants[SceneVariantIndex(fogMode, pointLights, false)];
    if (v->program == 0) v = &variants[SceneVariantIndex(fogMode, false, false)];
    if (v->program == 0) v = &variants[SceneVariantIndex(static_cast<int>(FogMode::Linear), false, false)];
    sceneProgram = v->program;
    scene = v->scene;
    shadow = v->shadow;
  }
  SkyUniforms sky{};
  CanvasUniforms canvas{};
  // Screen filters: a copy of the finished scene, sampled by the filter pass.
  GLuint filterProgram = 0, filterTexture = 0;
  // Size the filter texture was last allocated at; ApplyFilters compares against it to decide
  // whether to allocate again.
  glm::ivec2 filterSize{0, 0};
  FilterUniforms filter{};
  // The sun's shadow map, the particles and the reduced-resolution target.
  gl::ShadowPass shadowPass;
  gl::BillboardPass billboardPass;
  gl::ScaledTarget scaledTarget;
  ShadowUniforms shadow{};
  // Kept as a member and cleared per frame so that its memory is reused.
  std::vector<gl::ShadowCaster> casters;
  // Bound for draws that read no vertex attributes, since a core profile context refuses to draw
  // without a vertex array.
  GLuint emptyVao = 0;
  GLuint canvasVao = 0, canvasVbo = 0, canvasEbo = 0;
  GLuint whiteTexture = 0;
  float maxAnisotropy = 1.0f;
  RenderStats stats;
  int glErrorsLogged = 0;
  // Fragment counting (Renderer::countFragments): one query object per pass.
  GLenum countTarget = 0;  // 0 until first asked for; GL_NONE where it cannot be done
  GLuint passQueries[RenderStats::kPassCount] = {};
  bool passCounted[RenderStats::kPassCount] = {};
  bool counting = false;  // this frame
  // Runs at the start of DrawScene. Clearing the flags drops counts from an earlier frame that
  // nobody read, and the choice made here also covers a DrawCanvas call that follows.
  void BeginCounting(bool wanted) {
    counting = false;
    for (bool& c : passCounted) c = false;
    if (!wanted) return;
    if (countTarget == 0) {
      countTarget = GL_NONE;
#ifndef __EMSCRIPTEN__  // WebGL 2, like ES, counts no samples
      if (gl::IsDesktop()) {
        // The two targets measure different things: the extension counts fragment shader runs,
        // while the fallback counts samples that passed the depth test, so figures from different
        // drivers are not directly comparable.
        countTarget = gl::HasExtension("GL_ARB_pipeline_statistics_query") ? GL_FRAGMENT_SHADER_INVOCATIONS_ARB
                                                                            : GL_SAMPLES_PASSED;
        glGenQueries(RenderStats::kPassCount, passQueries);
      }
#endif
    }
    counting = countTarget != GL_NONE;
  }
  // GL allows one active query per target, so passes must not nest and each BeginPass needs its
  // EndPass before the next one.
  void BeginPass(int pass) {
    if (!counting) return;
    glBeginQuery(countTarget, passQueries[pass]);
    passCounted[pass] = true;
  }
  void EndPass() {
    if (counting) glEndQuery(countTarget);
  }
  // Waits for the counted passes' results.
  void ReadCounts(RenderStats& s) {
    for (int p = 0; p < RenderStats::kPassCount; ++p) {
      if (!passCounted[p]) continue;
      GLuint n = 0;  // 32 bits hold a frame's fragments (and ES has no 64-bit read)
      glGetQueryObjectuiv(passQueries[p], GL_QUERY_RESULT, &n);
      s.fragments[p] = static_cast<long long>(n);
      // Once read, a count stays in the statistics and a second call to Stats returns it without
      // asking GL again.
      passCounted[p] = false;
    }
  }

  void ApplyFilters(const ScreenFilters& filters, glm::ivec2 size);
  void InitPasses();
  // Draws the shadow map and sets the scene program's shadow uniforms (program bound).
  void PrepareShadows(const RenderList& list, RenderStats& frame);

  // Yields a drawable name for an empty or stale handle too: the material then samples plain
  // white.
  GLuint TextureId(TextureHandle h) const {
    const GpuTexture* t = textures.Get(h);
    return t != nullptr ? t->id : whiteTexture;
  }

  // Sets parameters on whichever texture is bound to GL_TEXTURE_2D on the active unit, so the
  // caller must have bound t first.
  void ApplySampling(const GpuTexture& t) const {
    const TextureOptions& o = t.options;
    const GLint wrap = o.repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    // A mipmap filter is chosen only when the texture has mipmaps; GL treats a texture with
    // missing levels as incomplete and would not sample its image.
    const GLint minFilter = o.smooth ? (o.mipmaps ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR)
                                     : (o.mipmaps ? GL_NEAREST_MIPMAP_NEAREST : GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minFilter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, o.smooth ? GL_LINEAR : GL_NEAREST);
    // maxAnisotropy stays at 1 when the extension is absent, which also keeps this extension-only
    // parameter away from drivers that do not know it.
    if (maxAnisotropy > 1.0f && o.mipmaps && o.smooth)
      glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, maxAnisotropy);
  }

  // Drains the queue of GL errors so that an old one is not blamed on a later stage. Logging stops
  // after ten for the renderer's lifetime, which keeps an error repeated per frame from flooding
  // the log, but the queue is still emptied.
  void CheckErrors(const char* where) {
    for (GLenum e = glGetError(); e != GL_NO_ERROR; e = glGetError()) {
      if (glErrorsLogged < 10) {
        ++glErrorsLogged;
        log::Error(std::string("render: GL error ") + std::to_string(e) + " in " + where);
      }
    }
  }
};

Renderer::Renderer() : impl_(std::make_unique<Impl>()) {}

// Three things are required: the linear fog base variant, the sky program and the textured canvas
// program. Without them it returns null with the reason in error. The untextured canvas program,
// the filter, the shadows and the particles are optional and their failures are only logged.
std::unique_ptr<Renderer> Renderer::Create(const RendererOptions& options, std::string* error) {
  std::unique_ptr<Renderer> r(new Renderer());
  Impl& m = *r->impl_;
  std::string problem;
  // The levels' fog is linear: those variants are built now, the others when first used.
  if (m.BuildVariants(static_cast<int>(FogMode::Linear), &problem))
    m.skyProgram = LinkProgram("sky", shaders::kSkyRayVertex, shaders::kSkyFragment, &problem);
  // Each step runs only if the one before it succeeded, so problem keeps the first failure and
  // testing canvasProgram alone below covers all three.
  if (m.skyProgram != 0)
    m.canvasProgram = LinkProgram("canvas", shaders::kCanvasVertex, shaders::kCanvasFragment, &problem);
  if (m.canvasProgram == 0) {
    log::Error("render: " + problem);
    if (error != nullptr) *error = problem;
    return nullptr;  // the destructor frees what was built
  }
  // Gives sceneProgram and the uniform locations valid values before the first frame. The variants
  // were built above, so nothing compiles here.
  m.UseVariant(4, static_cast<int>(FogMode::Linear), false);
  const GLuint kp = m.skyProgram;
  m.sky = SkyUniforms{glGetUniformLocation(kp, "uInverseViewProjection"), glGetUniformLocation(kp, "uHorizon"),
                      glGetUniformLocation(kp, "uZenith"),      glGetUniformLocation(kp, "uExponent"),
                      glGetUniformLocation(kp, "uSun"),         glGetUniformLocation(kp, "uSunDirection"),
                      glGetUniformLocation(kp, "uSunColor")};
  m.canvas = CanvasUniforms{glGetUniformLocation(m.canvasProgram, "uViewport"),
                            glGetUniformLocation(m.canvasProgram, "uTexture")};
  std::string colorProblem;
  m.canvasColorProgram =
      LinkProgram("canvas, untextured", shaders::kCanvasVertex, shaders::kCanvasColorFragment, &colorProblem);
  if (m.canvasColorProgram == 0) log::Error("render: " + colorProblem);
  else m.canvas.colorViewport = glGetUniformLocation(m.canvasColorProgram, "uViewport");

  // Without the filter pass the game still draws; only the screen filters are missing.
  std::string filterProblem;
  m.filterProgram = LinkProgram("filter", shaders::kSkyVertex, shaders::kFilterFragment, &filterProblem);
  if (m.filterProgram == 0) log::Error("render: screen filters off: " + filterProblem);
  else
    m.filter = FilterUniforms{glGetUniformLocation(m.filterProgram, "uScene"),
                              glGetUniformLocation(m.filterProgram, "uCenter"),
                              glGetUniformLocation(m.filterProgram, "uBlur"),
                              glGetUniformLocation(m.filterProgram, "uSamples"),
                              glGetUniformLocation(m.filterProgram, "uLight"),
                              glGetUniformLocation(m.filterProgram, "uLightAmount")};

  m.InitPasses();
  gl::ScaledTarget::WarmUp();

  glGenVertexArrays(1, &m.emptyVao);
  glGenVertexArrays(1, &m.canvasVao);
  glGenBuffers(1, &m.canvasVbo);
  glGenBuffers(1, &m.canvasEbo);
  glBindVertexArray(m.canvasVao);
  glBindBuffer(GL_ARRAY_BUFFER, m.canvasVbo);
  // This binding is stored in canvasVao, so DrawCanvas gets the index buffer back by binding the
  // vertex array and has to rebind only the vertex buffer.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.canvasEbo);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(CanvasVertex), Offset(offsetof(CanvasVertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(CanvasVertex), Offset(offsetof(CanvasVertex, uv)));
  glEnableVertexAttribArray(2);
  // Canvas colours are four floats, unlike the mesh vertices' normalised bytes.
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(CanvasVertex), Offset(offsetof(CanvasVertex, color)));
  glBindVertexArray(0);

  const std::uint8_t white[4] = {255, 255, 255, 255};
  glGenTextures(1, &m.whiteTexture);
  glBindTexture(GL_TEXTURE_2D, m.whiteTexture);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

  if (gl::HasExtension("GL_EXT_texture_filter_anisotropic") ||
      gl::HasExtension("GL_ARB_texture_filter_anisotropic")) {
    // Starts at 1 so that the clamp below keeps a valid range even if the query writes nothing.
    float driverMax = 1.0f;
    glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &driverMax);
    float wanted = options.maxAnisotropy;
    // Zero or less asks for an automatic choice: no anisotropy on the software rasterisers named
    // here, where extra samples cost CPU time, and 8 elsewhere. The result is limited to the
    // driver's maximum, so a wanted 8 becomes 4 on a driver that reports 4.
    if (wanted <= 0.0f) {
      const char* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
      // glGetString returns null on error, and a std::string cannot be built from null.
      const std::string rendererName = name != nullptr ? name : "";
      const bool software = rendererName.find("llvmpipe") != std::string::npos ||
                            rendererName.find("softpipe") != std::string::npos ||
                            rendererName.find("SwiftShader") != std::string::npos;
      wanted = software ? 1.0f : 8.0f;
    }
    m.maxAnisotropy = std::clamp(wanted, 1.0f, driverMax);
  }
  m.CheckErrors("renderer setup");
  return r;
}

// Needs the GL context to be current still. It also runs when Create gives up halfway, so names
// that were not made yet are 0 and are skipped.
Renderer::~Renderer() {
  Impl& m = *impl_;
  m.meshes.ForEach([](GpuMesh& g) {
    glDeleteVertexArrays(1, &g.vao);
    glDeleteBuffers(1, &g.vbo);
    glDeleteBuffers(1, &g.ebo);
  });
  m.textures.ForEach([](GpuTexture& t) { glDeleteTextures(1, &t.id); });
  m.shadowPass.Destroy();
  m.billboardPass.Destroy();
  m.scaledTarget.Destroy();
  if (m.whiteTexture != 0) glDeleteTextures(1, &m.whiteTexture);
  if (m.filterTexture != 0) glDeleteTextures(1, &m.filterTexture);
  if (m.filterProgram != 0) glDeleteProgram(m.filterProgram);
  if (m.canvasVbo != 0) glDeleteBuffers(1, &m.canvasVbo);
  if (m.canvasEbo != 0) glDeleteBuffers(1, &m.canvasEbo);
  if (m.canvasVao != 0) glDeleteVertexArrays(1, &m.canvasVao);
  if (m.emptyVao != 0) glDeleteVertexArrays(1, &m.emptyVao);
  if (m.countTarget != 0 && m.countTarget != GL_NONE) glDeleteQueries(RenderStats::kPassCount, m.passQueries);
  // Covers sceneProgram as well, which is one of these names; deleting it separately would delete
  // the same program twice.
  for (const Impl::SceneVariant& v : m.variants)
    if (v.program != 0) glDeleteProgram(v.program);
  for (GLuint p : {m.skyProgram, m.canvasProgram, m.canvasColorProgram})
    if (p != 0) glDeleteProgram(p);
}

// Validates before creating GL objects, so a rejected mesh leaves nothing to clean up and yields
// an empty handle.
MeshHandle Renderer::UploadMesh(const MeshData& mesh) {
  if (const std::string problem = ValidateMesh(mesh); !problem.empty()) {
    log::Error("render: cannot upload mesh: " + problem);
    return {};
  }
  GpuMesh gpu;
  glGenVertexArrays(1, &gpu.vao);
  glGenBuffers(1, &gpu.vbo);
  glGenBuffers(1, &gpu.ebo);
  glBindVertexArray(gpu.vao);
  // glVertexAttribPointer records the buffer bound at the time of the call, so the vertex buffer
  // must be bound before the attributes are described.
  glBindBuffer(GL_ARRAY_BUFFER, gpu.vbo);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(GpuVertex), Offset(offsetof(GpuVertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(GpuVertex), Offset(offsetof(GpuVertex, normal)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(GpuVertex), Offset(offsetof(GpuVertex, uv)));
  glEnableVertexAttribArray(3);
  // GL_TRUE maps the bytes to 0..1, so 255 reaches the shader as 1.0.
  glVertexAttribPointer(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(GpuVertex), Offset(offsetof(GpuVertex, color)));
  FillMeshBuffers(gpu, mesh);
  impl_->CheckErrors("mesh upload");
  return impl_->meshes.Add(gpu);
}

// Keeps the handle and GL names, so items that refer to the mesh need no change. A stale handle
// returns false silently, a bad mesh is logged, and in both cases the old contents stay in place.
bool Renderer::UpdateMesh(MeshHandle handle, const MeshData& mesh) {
  GpuMesh* gpu = impl_->meshes.Get(handle);
  if (gpu == nullptr) return false;
  if (const std::string problem = ValidateMesh(mesh); !problem.empty()) {
    log::Error("render: cannot update mesh: " + problem);
    return false;
  }
  FillMeshBuffers(*gpu, mesh);
  return true;
}

void Renderer::DestroyMesh(MeshHandle handle) {
  // Remove hands the entry back by value, which gives access to the GL names after the slot is
  // released; when it returns nothing, no GL call is made.
  if (std::optional<GpuMesh> g = impl_->meshes.Remove(handle)) {
    glDeleteVertexArrays(1, &g->vao);
    glDeleteBuffers(1, &g->vbo);
    glDeleteBuffers(1, &g->ebo);
  }
}

bool Renderer::IsValid(MeshHandle handle) const { return impl_->meshes.Get(handle) != nullptr; }

// Like UploadMesh, checks the image before a GL name is made and returns an empty handle when it
// is refused.
TextureHandle Renderer::UploadTexture(const Image& image, const TextureOptions& options) {
  if (const std::string problem = ValidateTextureImage(image); !problem.empty()) {
    log::Error("render: cannot upload texture: " + problem);
    return {};
  }
  GpuTexture t;
  glGenTextures(1, &t.id);
  t.width = image.width;
  t.height = image.height;
  t.channels = image.channels;
  t.options = options;
  SpecifyTexture(t, image);
  // Has to follow SpecifyTexture, which leaves this texture bound.
  impl_->ApplySampling(t);
  impl_->CheckErrors("texture upload");
  return impl_->textures.Add(t);
}

// Reuses the GL name and the options from the upload; the size may change because the image
// storage is specified afresh. On failure the old image is untouched.
bool Renderer::UpdateTexture(TextureHandle handle, const Image& image) {
  GpuTexture* t = impl_->textures.Get(handle);
  if (t == nullptr) return false;
  if (const std::string problem = ValidateTextureImage(image); !problem.empty()) {
    log::Error("render: cannot update texture: " + problem);
    return false;
  }
  t->width = image.width;
  t->height = image.height;
  t->channels = image.channels;
  SpecifyTexture(*t, image);
  impl_->ApplySampling(*t);
  return true;
}

void Renderer::DestroyTexture(TextureHandle handle) {
  if (std::optional<GpuTexture> t = impl_->textures.Remove(handle)) glDeleteTextures(1, &t->id);
}

bool Renderer::IsValid(TextureHandle handle) const { return impl_->textures.Get(handle) != nullptr; }

bool Renderer::Impl::BuildVariants(int fogMode, std::string* error) {
  // Set before compiling so that a failing mode is also marked as tried.
  variantsTried[fogMode] = true;
  bool baseBuilt = false;
  // Compiles four programs for the mode: with and without point lights, each with four shadow taps
  // or one.
  for (const bool points : {false, true}) {
    for (const bool oneTap : {false, true}) {
      std::vector<std::string> defines{"FOG_MODE " + std::to_string(fogMode)};
      if (points) defines.emplace_back("POINT_LIGHTS");
      if (oneTap) defines.emplace_back("SHADOW_ONE_TAP");
      const std::string fragment = WithDefines(shaders::kSceneFragment, defines);
      std::string problem;
      const std::string name = "scene (fog " + std::to_string(fogMode) + (points ? ", point lights" : "") +
                               (oneTap ? ", one shadow tap" : "") + ")";
      const GLuint sp = LinkProgram(name.c_str(), shaders::kSceneVertex, fragment.c_str(), &problem);
      if (sp == 0) {
        // The base variant's error goes to the caller, which decides how serious it is. The other
        // variants' errors are logged here and their slot keeps program 0, the value that makes
        // UseVariant fall back.
        if (!points && !oneTap) {
          if (error != nullptr) *error = problem;
        } else {
          log::Error("render: " + problem);
        }
        continue;
      }
      if (!points && !oneTap) baseBuilt = true;
      SceneVariant& v = variants[SceneVariantIndex(fogMode, points, oneTap)];
      v.program = sp;
      // Positional: the order must follow the members of SceneUniforms.
      v.scene = SceneUniforms{
          glGetUniformLocation(sp, "uModel"),         glGetUniformLocation(sp, "uNormalMatrix"),
          glGetUniformLocation(sp, "uViewProjection"), glGetUniformLocation(sp, "uUvTransform"),
          glGetUniformLocation(sp, "uTexture"),        glGetUniformLocation(sp, "uBaseColor"),
          glGetUniformLocation(sp, "uEmissive"),       glGetUniformLocation(sp, "uUnlit"),
          glGetUniformLocation(sp, "uSpecular"),       glGetUniformLocation(sp, "uShininess"),
          glGetUniformLocation(sp, "uCameraPos"),      glGetUniformLocation(sp, "uSunDirection"),
          glGetUniformLocation(sp, "uSunColor"),       glGetUniformLocation(sp, "uAmbientSky"),
          glGetUniformLocation(sp, "uAmbientGround"),  glGetUniformLocation(sp, "uPointCount"),
          glGetUniformLocation(sp, "uPointPosRange"),  glGetUniformLocation(sp, "uPointColor"),
          glGetUniformLocation(sp, "uFogMode"),        glGetUniformLocation(sp, "uFogColor"),
          glGetUniformLocation(sp, "uFogParams")};
      v.shadow = ShadowUniforms{glGetUniformLocation(sp, "uShadowMap"), glGetUniformLocation(sp, "uShadowMatrix"),
                                glGetUniformLocation(sp, "uShadows"), glGetUniformLocation(sp, "uShadowParams")};
      // glUniform acts on the current program. The value is stored in the program, so this sampler
      // needs setting once and not per frame.
      glUseProgram(sp);
      glUniform1i(v.shadow.map, 1);  // texture unit 1 holds the shadow map
    }
  }
  // The loop leaves the last built variant bound; this puts the selected program back, or none
  // during Create.
  glUseProgram(sceneProgram);
  return baseBuilt;
}

// Without these passes the game still draws, only without shadows or particles.
void Renderer::Impl::InitPasses() {
  // The passes receive LinkProgram as a callback, so their shaders get the same ES conversion and
  // error text as the ones here.
  const gl::LinkFn link = [](const char* name, const char* vertex, const char* fragment, std::string* error) {
    return LinkProgram(name, vertex, fragment, error);
  };
  std::string problem;
  if (!shadowPass.Init(link, &problem)) log::Error("render: shadows off: " + problem);
  if (!billboardPass.Init(link, &problem)) log::Error("render: particles off: " + problem);
}

void Renderer::Impl::PrepareShadows(const RenderList& list, RenderStats& frame) {
  // Gathers casters from the full item list instead of the camera's draw order, because an object
  // outside the view can still throw its shadow into it. Blended and unlit items cast none.
  casters.clear();
  for (const RenderItem& item : list.items) {
    if (item.material.alphaBlend || item.material.unlit) continue;
    const GpuMesh* g = meshes.Get(item.mesh);
    if (g == nullptr || g->indexCount == 0) continue;
    casters.push_back({g->vao, g->indexCount, item.model, g->bounds});
  }
  // Settles which variant this frame uses. DrawScene reads sceneProgram and scene afterwards, so
  // this has to happen before it sets uniforms.
  UseVariant(list.quality.shadowTaps, static_cast<int>(list.fog.mode), !list.pointLights.empty());
  BeginPass(RenderStats::kShadowPass);
  const bool on = shadowPass.Draw(list, casters);
  EndPass();
  if (on) {
    ++frame.drawCalls;
    frame.drawCalls += shadowPass.drawn();
    frame.shadowDrawCalls = shadowPass.drawn();
    frame.shadowTriangles = shadowPass.trianglesDrawn();
  }
  // The shadow pass draws with a program of its own, so the scene program must be bound again
  // before its uniforms are set.
  glUseProgram(sceneProgram);
  glUniform1i(shadow.enabled, on ? 1 : 0);
  glUniformMatrix4fv(shadow.matrix, 1, GL_FALSE, glm::value_ptr(shadowPass.matrix()));
  const float reach = std::max(list.quality.shadowDistance, 5.0f);
  // The first value is half of one step across the shadow map, for example 0.5 / 2048 = 0.000244;
  // the max guards against dividing by zero when the size is 0. The other two are distances: a
  // shadowDistance of 40 gives 30 and 40, and values below 5 count as 5.
  glUniform3f(shadow.params, 0.5f / static_cast<float>(std::max(shadowPass.size(), 1)), reach * 0.75f, reach);
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, shadowPass.texture());
  // The texture binds that follow expect unit 0 to be active; left on unit 1, they would replace
  // the shadow map.
  glActiveTexture(GL_TEXTURE0);
}

// Copies the drawn scene into a texture and draws it back through the filter pass.
void Renderer::Impl::ApplyFilters(const ScreenFilters& f, glm::ivec2 size) {
  Impl& m = *this;
  glActiveTexture(GL_TEXTURE0);
  if (m.filterTexture == 0) glGenTextures(1, &m.filterTexture);
  glBindTexture(GL_TEXTURE_2D, m.filterTexture);
  // Storage is allocated again only when the view size changes; otherwise the copy below
  // overwrites the existing pixels.
  if (m.filterSize != size) {
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, size.x, size.y, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    m.filterSize = size;
  }
  // Reads from the framebuffer bound at this moment, so it must run after the scene is drawn and
  // before the scaled target is ended. The copy is needed because a pass cannot reliably sample
  // the image it is writing to.
  glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, size.x, size.y);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  glUseProgram(m.filterProgram);
  glUniform1i(m.filter.scene, 0);
  const bool blur = f.radialBlur.enabled && f.radialBlur.strength > 0.0f;
  glUniform2f(m.filter.center, f.radialBlur.center.x, f.radialBlur.center.y);
  // A blur that is off still sets its uniforms, to strength 0 and one sample, since values from an
  // earlier frame would otherwise persist in the program. The cap of 32 bounds the cost per pixel.
  glUniform1f(m.filter.blur, blur ? std::clamp(f.radialBlur.strength, 0.0f, 1.0f) : 0.0f);
  glUniform1i(m.filter.samples, blur ? std::clamp(f.radialBlur.samples, 1, 32) : 1);
  const bool light = f.linearLight.enabled && f.linearLight.amount > 0.0f;
  glUniform3f(m.filter.light, f.linearLight.color.r, f.linearLight.color.g, f.linearLight.color.b);
  glUniform1f(m.filter.lightAmount, light ? f.linearLight.amount : 0.0f);
  glBindVertexArray(m.emptyVao);
  // One triangle with no vertex data; the vertex shader has to produce its corners itself.
  glDrawArrays(GL_TRIANGLES, 0, 3);
  glEnable(GL_DEPTH_TEST);
  glEnable(GL_CULL_FACE);
}

// Draws one frame's scene and starts a new set of statistics. The order of passes matters: opaque
// items fill the depth buffer, the sky fills what they left, and blended items and particles then
// mix with the colours behind them.
void Renderer::DrawScene(const RenderList& list, glm::ivec2 viewportSize) {
  Impl& m = *impl_;
  RenderStats s;
  s.itemsSubmitted = static_cast<int>(list.items.size());
  // A minimised window can report 0 by 0; at least one pixel keeps the aspect ratio from dividing
  // by zero.
  const glm::ivec2 windowSize = glm::max(viewportSize, glm::ivec2(1));
  m.BeginCounting(countFragments);
  // Comes before the scaled target begins, because the shadow pass renders elsewhere, and before
  // the uniforms below, because it selects the program they belong to.
  m.PrepareShadows(list, s);
  // The returned size is the one to draw at and can differ from the window's; viewport, aspect and
  // filters below use it.
  const glm::ivec2 size = m.scaledTarget.Begin(windowSize, list.quality.renderScale);
  s.viewPixels = size.x * size.y;
  glViewport(0, 0, size.x, size.y);
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_BLEND);
  // glClear obeys the depth mask and the scissor rectangle, so both are reset first; with depth
  // writes off, the previous frame's depth would survive.
  glDepthMask(GL_TRUE);
  glClearColor(list.clearColor.r, list.clearColor.g, list.clearColor.b, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

  const float aspect = list.camera.AspectFor(glm::vec2(size));
  const glm::mat4 viewProjection = list.camera.ViewProjection(aspect);
  const DrawOrder order = BuildDrawOrder(list, aspect, [&m](MeshHandle h) -> std::optional<Bounds> {
    const GpuMesh* g = m.meshes.Get(h);
    // Tells the sorter that the mesh is gone. drawItems reads the mesh without a null check, so it
    // depends on such items being left out of the order.
    if (g == nullptr) return std::nullopt;
    return g->bounds;
  });
  s.itemsCulled = order.culled;
  s.itemsSkipped = order.skipped;

  const float sunLength = glm::length(list.sun.direction);
  // The scene stores the direction light travels in, while the shaders get the unit vector towards
  // the sun. A sun pointing (0, -2, 0) gives (0, 1, 0), and a zero direction falls back to
  // straight up instead of dividing by zero.
  const glm::vec3 towardsSun = sunLength > 1e-6f ? -list.sun.direction / sunLength : glm::vec3(0, 1, 0);
  const glm::vec3 sunColor = ToLinear(list.sun.color) * std::max(list.sun.intensity, 0.0f);

  // Frame-wide uniforms of the lit pass.
  glUseProgram(m.sceneProgram);
  glUniformMatrix4fv(m.scene.viewProjection, 1, GL_FALSE, glm::value_ptr(viewProjection));
  glUniform1i(m.scene.texture, 0);
  glUniform3fv(m.scene.cameraPos, 1, glm::value_ptr(list.camera.position));
  glUniform3fv(m.scene.sunDirection, 1, glm::value_ptr(towardsSun));
  glUniform3fv(m.scene.sunColor, 1, glm::value_ptr(sunColor));
  const float ambient = std::max(list.ambient.intensity, 0.0f);
  glUniform3fv(m.scene.ambientSky, 1, glm::value_ptr(ToLinear(list.ambient.skyColor) * ambient));
  glUniform3fv(m.scene.ambientGround, 1, glm::value_ptr(ToLinear(list.ambient.groundColor) * ambient));
  // Lights beyond the limit are dropped in list order, so callers who submit too many should put
  // the important ones first.
  const int pointCount = std::min(static_cast<int>(list.pointLights.size()), RenderList::kMaxPointLights);
  // Zero-filled because the whole arrays are uploaded, including the slots past pointCount. The w
  // component carries the range, kept above zero.
  glm::vec4 pointPosRange[RenderList::kMaxPointLights]{};
  glm::vec3 pointColor[RenderList::kMaxPointLights]{};
  for (int i = 0; i < pointCount; ++i) {
    const PointLight& p = list.pointLights[static_cast<std::size_t>(i)];
    pointPosRange[i] = glm::vec4(p.position, std::max(p.range, 1e-3f));
    pointColor[i] = ToLinear(p.color) * std::max(p.intensity, 0.0f);
  }
  glUniform1i(m.scene.pointCount, pointCount);
  glUniform4fv(m.scene.pointPosRange, RenderList::kMaxPointLights, glm::value_ptr(pointPosRange[0]));
  glUniform3fv(m.scene.pointColor, RenderList::kMaxPointLights, glm::value_ptr(pointColor[0]));
  glUniform1i(m.scene.fogMode, static_cast<int>(list.fog.mode));
  glUniform3fv(m.scene.fogColor, 1, glm::value_ptr(ToLinear(list.fog.color)));
  glUniform3f(m.scene.fogParams, list.fog.start, list.fog.end, std::max(list.fog.density, 0.0f));

  glEnable(GL_DEPTH_TEST);
  // Lets a fragment at exactly the stored depth pass, including one at the far plane against a
  // cleared buffer, which GL's default of GL_LESS would reject.
  glDepthFunc(GL_LEQUAL);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  glFrontFace(GL_CCW);
  glActiveTexture(GL_TEXTURE0);

  // These three mirror GL state so that repeated binds can be skipped. Code between the drawItems
  // calls that changes culling or the vertex array must update them too, as the sky does. The
  // value ~0u matches no real name, so the first item binds.
  bool culling = true;
  GLuint boundTexture = ~0u;
  GLuint boundVao = ~0u;
  auto drawItems = [&](const std::vector<std::uint32_t>& indices) {
    for (std::uint32_t index : indices) {
      const RenderItem& item = list.items[index];
      const GpuMesh* mesh = m.meshes.Get(item.mesh);
      const Material& mat = item.material;
      // The inverse transpose keeps normals perpendicular to surfaces under uneven scaling. With a
      // scale of (2, 1, 1) it multiplies a normal's x by 0.5, where the model matrix would double
      // it.
      const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(item.model)));
      glUniformMatrix4fv(m.scene.model, 1, GL_FALSE, glm::value_ptr(item.model));
      glUniformMatrix3fv(m.scene.normalMatrix, 1, GL_FALSE, glm::value_ptr(normalMatrix));
      glUniform4f(m.scene.uvTransform, mat.textureTiling.x, mat.textureTiling.y, mat.textureOffset.x,
                  mat.textureOffset.y);
      const glm::vec3 base = ToLinear(glm::vec3(mat.baseColor));
      glUniform4f(m.scene.baseColor, base.r, base.g, base.b, mat.baseColor.a);
      glUniform3fv(m.scene.emissive, 1, glm::value_ptr(ToLinear(mat.emissive)));
      glUniform1i(m.scene.unlit, mat.unlit ? 1 : 0);
      glUniform1f(m.scene.specular, std::max(mat.specular, 0.0f));
      glUniform1f(m.scene.shininess, std::max(mat.shininess, 1.0f));
      const GLuint texture = m.TextureId(mat.texture);
      if (texture != boundTexture) {
        glBindTexture(GL_TEXTURE_2D, texture);
        boundTexture = texture;
      }
      // Equality means the state is wrong: a double-sided material while culling is on, or a
      // single-sided one while it is off. In the other two cases nothing has to change.
      if (mat.doubleSided == culling) {
        culling = !mat.doubleSided;
        if (culling) glEnable(GL_CULL_FACE);
        else glDisable(GL_CULL_FACE);
      }
      if (mesh->vao != boundVao) {
        glBindVertexArray(mesh->vao);
        boundVao = mesh->vao;
      }
      glDrawElements(GL_TRIANGLES, mesh->indexCount, GL_UNSIGNED_INT, nullptr);
      ++s.itemsDrawn;
      ++s.drawCalls;
      s.triangles += mesh->indexCount / 3;
    }
  };
  m.BeginPass(RenderStats::kOpaquePass);
  drawItems(order.opaque);
  m.EndPass();

  // Sky where no opaque item wrote depth.
  if (list.sky.enabled) {
    glUseProgram(m.skyProgram);
    const glm::mat4 inverse = glm::inverse(viewProjection);
    glUniformMatrix4fv(m.sky.inverseViewProjection, 1, GL_FALSE, glm::value_ptr(inverse));
    glUniform3fv(m.sky.horizon, 1, glm::value_ptr(ToLinear(list.sky.horizonColor)));
    glUniform3fv(m.sky.zenith, 1, glm::value_ptr(ToLinear(list.sky.zenithColor)));
    glUniform1f(m.sky.exponent, std::max(list.sky.exponent, 0.01f));
    glUniform1i(m.sky.sun, list.sky.sun && list.sun.intensity > 0.0f ? 1 : 0);
    glUniform3fv(m.sky.sunDirection, 1, glm::value_ptr(towardsSun));
    glUniform3fv(m.sky.sunColor, 1, glm::value_ptr(sunColor));
    // The sky must not write depth, and culling is off so that the winding of its triangle does
    // not matter. Depth writes come back on after the transparent pass.
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glBindVertexArray(m.emptyVao);
    // Keeps the cache true to GL; otherwise the next item sharing the last opaque mesh would skip
    // its bind and draw from the empty array.
    boundVao = m.emptyVao;
    m.BeginPass(RenderStats::kSkyPass);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    m.EndPass();
    ++s.drawCalls;
    glEnable(GL_CULL_FACE);
    culling = true;
    // drawItems sets scene uniforms on the current program, so the scene program has to be back
    // before transparent items are drawn.
    glUseProgram(m.sceneProgram);
  }

  if (!order.transparent.empty()) {
    glEnable(GL_BLEND);
    // Alpha has its own factors so that an opaque target stays opaque: drawing alpha 0.4 over 1.0
    // gives 0.4 + 1.0 * 0.6 = 1.0, while the colour factors would give 0.16 + 0.6 = 0.76.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // Blended surfaces are still hidden by opaque ones, but they do not write depth, so one of
    // them cannot block another drawn after it.
    glDepthMask(GL_FALSE);
    m.BeginPass(RenderStats::kTransparentPass);
    drawItems(order.transparent);
    m.EndPass();
    glDisable(GL_BLEND);
  }
  glDepthMask(GL_TRUE);
  m.BeginPass(RenderStats::kParticlePass);
  if (m.billboardPass.Draw(list, viewProjection) > 0) ++s.drawCalls;
  m.EndPass();
  // Runs before the scaled target ends, so the filters work at the view's own size and leave the
  // interface, drawn later, untouched.
  if (list.filters.any() && m.filterProgram != 0) {
    m.ApplyFilters(list.filters, size);
    ++s.drawCalls;
  }
  // A reduced view goes to the GPU now, so a software rasteriser shades it while this
  // thread records the interface. (Drawn into the window itself, a flush would split
  // the window's frame in two, which costs llvmpipe more than it gains.)
  if (passFinished) {
    // Waits for the GPU so that the callback sees finished work. It is called with true after the
    // scene passes and with false after the scaled target has ended.
    glFinish();
    passFinished(true);
  } else if (m.scaledTarget.active()) {
    glFlush();
  }
  m.scaledTarget.End(windowSize);
  if (passFinished) {
    glFinish();
    passFinished(false);
  }
  glBindVertexArray(0);
  m.CheckErrors("scene");
  // Overwrites the previous frame's statistics in one step; canvas counts added before this point
  // are lost, so DrawCanvas belongs after DrawScene.
  m.stats = s;
}

// Uploads the canvas's vertices and indices once and draws its batches in order, since later
// batches blend over earlier ones. An empty canvas returns before touching GL state.
void Renderer::DrawCanvas(const Canvas2D& canvas, glm::ivec2 viewportSize) {
  Impl& m = *impl_;
  if (canvas.Empty()) return;
  const glm::ivec2 size = glm::max(viewportSize, glm::ivec2(1));
  glViewport(0, 0, size.x, size.y);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glDepthMask(GL_FALSE);
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  if (m.canvasColorProgram != 0) {
    glUseProgram(m.canvasColorProgram);
    glUniform2f(m.canvas.colorViewport, static_cast<float>(size.x), static_cast<float>(size.y));
  }
  glUseProgram(m.canvasProgram);
  glUniform2f(m.canvas.viewport, static_cast<float>(size.x), static_cast<float>(size.y));
  glUniform1i(m.canvas.texture, 0);
  GLuint program = m.canvasProgram;
  glActiveTexture(GL_TEXTURE0);
  glBindVertexArray(m.canvasVao);
  glBindBuffer(GL_ARRAY_BUFFER, m.canvasVbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(canvas.Vertices().size() * sizeof(CanvasVertex)),
               canvas.Vertices().data(), GL_STREAM_DRAW);
  // Goes to the index buffer that canvasVao remembers, so the vertex array must be bound by now.
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(canvas.Indices().size() * sizeof(std::uint32_t)),
               canvas.Indices().data(), GL_STREAM_DRAW);
  GLuint boundTexture = ~0u;
  bool scissorOn = false;
  m.BeginPass(RenderStats::kInterfacePass);
  for (const CanvasBatch& batch : canvas.Batches()) {
    if (batch.indexCount == 0) continue;
    if (batch.scissor) {
      // Pixel edges covering the rect; GL counts rows from the bottom.
      const Rect& r = *batch.scissor;
      // Floor and ceil widen the rectangle to whole pixels, and the clamps keep it inside the
      // viewport and its size from going negative for one that lies outside. With 720 rows, y =
      // 10.5 and a height of 20 give rows 10 to 31, which becomes glScissor y = 720 - 31 = 689
      // with height 21.
      const int x0 = std::clamp(static_cast<int>(std::floor(r.x)), 0, size.x);
      const int y0 = std::clamp(static_cast<int>(std::floor(r.y)), 0, size.y);
      const int x1 = std::clamp(static_cast<int>(std::ceil(r.x + r.width)), 0, size.x);
      const int y1 = std::clamp(static_cast<int>(std::ceil(r.y + r.height)), 0, size.y);
      if (!scissorOn) glEnable(GL_SCISSOR_TEST);
      scissorOn = true;
      glScissor(x0, size.y - y1, x1 - x0, y1 - y0);
    } else if (scissorOn) {
      glDisable(GL_SCISSOR_TEST);
      scissorOn = false;
    }
    // Untextured batches (and ones whose texture is gone, which draw white) need no fetch.
    const GpuTexture* t = batch.texture ? m.textures.Get(batch.texture) : nullptr;
    const GLuint wanted = t == nullptr && m.canvasColorProgram != 0 ? m.canvasColorProgram : m.canvasProgram;
    if (wanted != program) {
      glUseProgram(wanted);
      program = wanted;
    }
    const GLuint texture = t != nullptr ? t->id : m.whiteTexture;
    if (t != nullptr && texture != boundTexture) {
      glBindTexture(GL_TEXTURE_2D, texture);
      boundTexture = texture;
    }
    // The batch's first index is turned into a byte offset: index 30 starts at byte 120.
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(batch.indexCount), GL_UNSIGNED_INT,
                   Offset(batch.firstIndex * sizeof(std::uint32_t)));
    ++m.stats.drawCalls;
    ++m.stats.canvasBatches;
    m.stats.triangles += batch.indexCount / 3;
  }
  m.EndPass();
  // A scissor left on by the last batch would clip whatever is drawn next.
  if (scissorOn) glDisable(GL_SCISSOR_TEST);
  glDisable(GL_BLEND);
  glDepthMask(GL_TRUE);
  glBindVertexArray(0);
  m.CheckErrors("canvas");
}

// Fetches pending fragment counts first, which can stall until the GPU has finished those passes.
// Call it after DrawCanvas to have the interface included.
RenderStats Renderer::Stats() const {
  impl_->ReadCounts(impl_->stats);
  return impl_->stats;
}

void Renderer::Finish() { glFinish(); }

}  // namespace engine
