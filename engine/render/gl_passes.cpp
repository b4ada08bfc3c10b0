/*
 * Draws the sun's depth map and the sorted particle quads, and lets the 3D view be rendered small
 * and stretched to the window. The shadow and particle passes link a program in Init, take the
 * frame's RenderList in Draw and do nothing while their program is 0. The shadow pass ends with
 * framebuffer 0 bound, so it has to run before ScaledTarget::Begin; between Begin and End it would
 * redirect the rest of the scene to the window. Particles go into whichever framebuffer is bound,
 * over depth that is already there.
 */
#include "engine/render/gl_api.h"

#include "engine/render/gl_passes.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/render/camera.h"
#include "engine/render/shader_sources.h"

namespace engine::gl {

// --- shadow map ---------------------------------------------------------------------------

bool ShadowPass::Init(const LinkFn& link, std::string* error) {
  // A failed link returns before any GL object is made; program_ stays 0, which Draw checks for.
  program_ = link("shadow", shaders::kShadowVertex, shaders::kShadowFragment, error);
  if (program_ == 0) return false;
  uModel_ = glGetUniformLocation(program_, "uModel");
  uViewProjection_ = glGetUniformLocation(program_, "uViewProjection");
  glGenFramebuffers(1, &fbo_);
  Resize(1);  // a 1-texel map stands in while shadows are off
  return true;
}

void ShadowPass::Destroy() {
  if (texture_ != 0) glDeleteTextures(1, &texture_);
  if (fbo_ != 0) glDeleteFramebuffers(1, &fbo_);
  if (program_ != 0) glDeleteProgram(program_);
  texture_ = fbo_ = program_ = 0;
}

// Reuses the one texture name, so texture() stays the same across sizes. Needs fbo_ to exist
// already, and leaves the map bound on the active texture unit and framebuffer 0 bound.
void ShadowPass::Resize(int size) {
  if (texture_ == 0) glGenTextures(1, &texture_);
  glBindTexture(GL_TEXTURE_2D, texture_);
  // 16 bits hold the sun's box (at most a few hundred metres deep) to millimetres, at
  // half the memory and bandwidth of 24.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT16, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT, nullptr);
  // The default minifying filter wants mipmaps, and with only level 0 filled the texture would be
  // incomplete.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  // Sampling compares a reference depth with the stored one and yields 1 where the reference is
  // nearer or equal, that is, lit. The shader has to read the map through a shadow sampler.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, texture_, 0);
  const GLenum none = GL_NONE;
  // There is no colour attachment, so colour writes and reads are switched off for this
  // framebuffer.
  glDrawBuffers(1, &none);
  glReadBuffer(GL_NONE);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  size_ = size;
}

// The counters are reset before the early return, so a frame without shadows reports 0 drawn. In
// that case the map and matrix_ keep their former contents, and the caller has to go by the
// result.
bool ShadowPass::Draw(const RenderList& list, const std::vector<ShadowCaster>& casters) {
  drawn_ = 0;
  triangles_ = 0;
  const int wanted = std::clamp(list.quality.shadowMapSize, 0, 4096);
  const float sunLength = glm::length(list.sun.direction);
  // Sizes below 16 count as off, and the length test keeps the division by sunLength below from
  // dividing by zero.
  if (program_ == 0 || wanted < 16 || list.sun.intensity <= 0.0f || sunLength < 1e-6f) return false;
  if (size_ != wanted) Resize(wanted);

  // An orthographic box along the sun around the shadowed part of the view, its
  // centre snapped to whole texels so the edges do not crawl as the camera moves.
  const float reach = std::max(list.quality.shadowDistance, 5.0f);
  // With shadowDistance 50 the radius is 30 and the centre lies 22.5 m ahead, so along the view
  // direction the box runs from 7.5 m behind the camera to 52.5 m in front.
  const float radius = reach * 0.6f;
  const glm::vec3 travel = list.sun.direction / sunLength;
  glm::vec3 centre = list.camera.position + list.camera.Forward() * (reach * 0.45f);
  // lookAt cannot build a basis when up is parallel to the view direction, so a nearly vertical
  // sun uses z instead.
  const glm::vec3 up = std::fabs(travel.y) > 0.99f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
  glm::mat4 view = glm::lookAt(centre - travel * radius * 2.0f, centre, up);
  const float texel = 2.0f * radius / static_cast<float>(size_);
  glm::vec4 c = view * glm::vec4(centre, 1.0f);
  const glm::vec2 snapped = glm::floor(glm::vec2(c) / texel) * texel;
  view = glm::translate(glm::mat4(1.0f), glm::vec3(snapped - glm::vec2(c), 0.0f)) * view;
  // The eye sits two radii back from the centre, so a depth of four radii puts the centre in the
  // middle and leaves room for casters between the sun and the view.
  const glm::mat4 projection = glm::ortho(-radius, radius, -radius, radius, 0.1f, radius * 4.0f);
  const glm::mat4 lightViewProjection = projection * view;
  // Maps clip space to texture space by halving and adding 0.5: -1 becomes 0, 0 becomes 0.5 and 1
  // becomes 1, for depth as well.
  const glm::mat4 toTexture = glm::translate(glm::mat4(1.0f), glm::vec3(0.5f)) * glm::scale(glm::mat4(1.0f), glm::vec3(0.5f));
  matrix_ = toTexture * lightViewProjection;

  // Casters are culled against the sun's box, not the camera's view, since an object off screen
  // can still throw its shadow into it.
  const Frustum box = Frustum::FromMatrix(lightViewProjection);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  glViewport(0, 0, size_, size_);
  // glClear obeys the depth mask; with writes off the old map would survive the clear.
  glDepthMask(GL_TRUE);
  glClear(GL_DEPTH_BUFFER_BIT);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDisable(GL_CULL_FACE);  // thin pieces and planes cast from both sides
  glEnable(GL_POLYGON_OFFSET_FILL);
  // Pushes stored depths away from the sun, more on steep slopes, so that a lit surface does not
  // shadow itself.
  glPolygonOffset(1.5f, 3.0f);
  glUseProgram(program_);
  glUniformMatrix4fv(uViewProjection_, 1, GL_FALSE, glm::value_ptr(lightViewProjection));
  // A value that no real VAO has, so the first caster binds its own; neighbours that share a VAO
  // then skip the bind.
  GLuint bound = ~0u;
  for (const ShadowCaster& k : casters) {
    const glm::vec3 mid = glm::vec3(k.model * glm::vec4((k.bounds.min + k.bounds.max) * 0.5f, 1.0f));
    const float scale = std::max({glm::length(glm::vec3(k.model[0])), glm::length(glm::vec3(k.model[1])),
                                  glm::length(glm::vec3(k.model[2]))});
    // Half the box's diagonal times the longest model axis: a 2 x 2 x 2 box scaled by 3 along one
    // axis gets 1.73 * 3 = 5.2.
    const float r = glm::length(k.bounds.max - k.bounds.min) * 0.5f * scale;
    if (!box.IntersectsSphere(mid, r)) continue;
    glUniformMatrix4fv(uModel_, 1, GL_FALSE, glm::value_ptr(k.model));
    if (k.vao != bound) {
      glBindVertexArray(k.vao);
      bound = k.vao;
    }
    glDrawElements(GL_TRIANGLES, k.indexCount, GL_UNSIGNED_INT, nullptr);
    ++drawn_;
    triangles_ += k.indexCount / 3;
  }
  // Only the offset and the framebuffer are put back. The viewport is still the map's size,
  // culling is off, and the program and last VAO stay bound.
  glDisable(GL_POLYGON_OFFSET_FILL);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  return true;
}

// --- particles ---------------------------------------------------------------------------------

bool BillboardPass::Init(const LinkFn& link, std::string* error) {
  program_ = link("billboard", shaders::kBillboardVertex, shaders::kBillboardFragment, error);
  if (program_ == 0) return false;
  uViewProjection_ = glGetUniformLocation(program_, "uViewProjection");
  uCameraPos_ = glGetUniformLocation(program_, "uCameraPos");
  uFogMode_ = glGetUniformLocation(program_, "uFogMode");
  uFogColor_ = glGetUniformLocation(program_, "uFogColor");
  uFogParams_ = glGetUniformLocation(program_, "uFogParams");
  glGenVertexArrays(1, &vao_);
  glGenBuffers(1, &vbo_);
  glGenBuffers(1, &ebo_);
  // The VAO records the element buffer and the attribute layout, so it must be bound first. A
  // vertex is 9 floats, 36 bytes, with offsets 0, 12 and 20; locations 0 to 2 must match the
  // vertex shader.
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ebo_);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<const void*>(offsetof(Vertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<const void*>(offsetof(Vertex, corner)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<const void*>(offsetof(Vertex, color)));
  glBindVertexArray(0);
  return true;
}

void BillboardPass::Destroy() {
  if (vbo_ != 0) glDeleteBuffers(1, &vbo_);
  if (ebo_ != 0) glDeleteBuffers(1, &ebo_);
  if (vao_ != 0) glDeleteVertexArrays(1, &vao_);
  if (program_ != 0) glDeleteProgram(program_);
  vbo_ = ebo_ = vao_ = program_ = 0;
}

// Rebuilds all quads on the CPU each call and draws them in one go. Returns the number of sprites
// drawn, or 0 without touching GL state when none remain.
int BillboardPass::Draw(const RenderList& list, const glm::mat4& viewProjection) {
  if (program_ == 0 || list.billboards.empty()) return 0;
  const glm::vec3 eye = list.camera.position;
  const glm::vec3 right = list.camera.Right(), up = list.camera.Up(), forward = list.camera.Forward();
  order_.resize(list.billboards.size());
  std::iota(order_.begin(), order_.end(), 0u);
  // Sorts indices by depth along the view direction, farthest first, because blending depends on
  // order; the list itself stays untouched.
  std::sort(order_.begin(), order_.end(), [&](std::uint32_t a, std::uint32_t b) {
    return glm::dot(list.billboards[a].position - eye, forward) > glm::dot(list.billboards[b].position - eye, forward);
  });
  vertices_.clear();
  indices_.clear();
  for (std::uint32_t i : order_) {
    const Billboard& b = list.billboards[i];
    if (glm::dot(b.position - eye, forward) < list.camera.nearPlane || b.color.a <= 0.0f) continue;
    const glm::vec3 r = right * (b.size * 0.5f), u = up * (b.size * 0.5f);
    // Index of this sprite's first vertex. The second sprite kept has k = 4 and adds the triangles
    // 4, 5, 6 and 4, 6, 7.
    const auto k = static_cast<unsigned>(vertices_.size());
    for (const glm::vec2 corner : {glm::vec2(-1, -1), glm::vec2(1, -1), glm::vec2(1, 1), glm::vec2(-1, 1)}) {
      const glm::vec3 p = b.position + r * corner.x + u * corner.y;
      vertices_.push_back({{p.x, p.y, p.z}, {corner.x, corner.y}, {b.color.r, b.color.g, b.color.b, b.color.a}});
    }
    indices_.insert(indices_.end(), {k, k + 1, k + 2, k, k + 2, k + 3});
  }
  if (indices_.empty()) return 0;
  glUseProgram(program_);
  glUniformMatrix4fv(uViewProjection_, 1, GL_FALSE, glm::value_ptr(viewProjection));
  glUniform3fv(uCameraPos_, 1, glm::value_ptr(eye));
  glUniform1i(uFogMode_, list.fog.mode == FogMode::Linear ? 1 : 0);
  glUniform3fv(uFogColor_, 1, glm::value_ptr(list.fog.color));
  glUniform3f(uFogParams_, list.fog.start, list.fog.end, list.fog.density);
  glBindVertexArray(vao_);
  // The array buffer binding is not part of the VAO and needs its own bind; the element buffer
  // came with the VAO.
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices_.size() * sizeof(Vertex)), vertices_.data(), GL_STREAM_DRAW);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices_.size() * sizeof(unsigned)), indices_.data(),
               GL_STREAM_DRAW);
  glEnable(GL_BLEND);
  // Alpha uses a factor of one so that coverage adds up: 0.5 over an opaque 1.0 stays 1.0, where
  // the colour factors would give 0.75.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(indices_.size()), GL_UNSIGNED_INT, nullptr);
  // These are set to fixed values, not to what they were before the call: culling on, depth writes
  // on, blending off.
  glEnable(GL_CULL_FACE);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glBindVertexArray(0);
  return static_cast<int>(indices_.size() / 6);
}

// --- reduced-resolution target -------------------------------------------------------------

void ScaledTarget::Destroy() {
  if (color_ != 0) glDeleteRenderbuffers(1, &color_);
  if (depth_ != 0) glDeleteRenderbuffers(1, &depth_);
  if (fbo_ != 0) glDeleteFramebuffers(1, &fbo_);
  color_ = depth_ = fbo_ = 0;
  // Forces the next Begin to allocate storage; with the old size kept, new renderbuffers of the
  // same size would stay empty.
  size_ = {0, 0};
}

// Returns the size to use for the viewport. active_ is cleared first, so after either fallback End
// does nothing.
glm::ivec2 ScaledTarget::Begin(glm::ivec2 size, float scale) {
  active_ = false;
  if (!(scale < 0.999f)) return size;
  // A 1024 x 768 window at scale 0.5 wants 512 x 384, and becomes 511 x 384 because 512 is a power
  // of two.
  glm::ivec2 want = glm::max(glm::ivec2(glm::vec2(size) * std::clamp(scale, 0.25f, 1.0f)), glm::ivec2(1));
  want = {AvoidPowerOfTwo(want.x), AvoidPowerOfTwo(want.y)};
  if (fbo_ == 0) {
    glGenFramebuffers(1, &fbo_);
    glGenRenderbuffers(1, &color_);
    glGenRenderbuffers(1, &depth_);
  }
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  if (want != size_) {
    glBindRenderbuffer(GL_RENDERBUFFER, color_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, want.x, want.y);
    glBindRenderbuffer(GL_RENDERBUFFER, depth_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, want.x, want.y);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_);
    size_ = want;
  }
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return size;
  }
  active_ = true;
  return size_;
}

void ScaledTarget::WarmUp() {
  GLint window = 0;
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &window);
  GLuint fbo = 0, color = 0;
  glGenFramebuffers(1, &fbo);
  glGenRenderbuffers(1, &color);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  glBindRenderbuffer(GL_RENDERBUFFER, color);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, 3, 3);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE) {
    // Both the clear and the blit obey the scissor. The test is left off afterwards.
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(window));
    glBlitFramebuffer(0, 0, 3, 3, 0, 0, 6, 6, GL_COLOR_BUFFER_BIT, GL_LINEAR);
  }
  glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(window));
  glDeleteRenderbuffers(1, &color);
  glDeleteFramebuffers(1, &fbo);
  glFinish();
}

// A power of two has a single bit set, so n & (n - 1) is 0: 512 gives 511, 384 stays. 1 and 2 are
// left alone, as 1 would become 0.
int ScaledTarget::AvoidPowerOfTwo(int n) { return n > 2 && (n & (n - 1)) == 0 ? n - 1 : n; }

void ScaledTarget::End(glm::ivec2 windowSize) {
  if (!active_) return;
  glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  // Only colour is carried over; the scene's depth stays behind in the target, so later draws to
  // the window cannot test against it.
  glBlitFramebuffer(0, 0, size_.x, size_.y, 0, 0, windowSize.x, windowSize.y, GL_COLOR_BUFFER_BIT, GL_LINEAR);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  active_ = false;
}

}  // namespace engine::gl
