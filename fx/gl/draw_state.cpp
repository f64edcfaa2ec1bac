/*
 * Saves, overrides and restores the host's GL state around an effect's passes, and owns the one
 * empty vertex array and the one sampler every pass uses. Each frame runs beginFrame, then any
 * number of bindTexture, bindTarget and draw calls, then restore. beginFrame records the host
 * bindings and disables capabilities that would alter a full-screen draw, and bindTexture records
 * each unit's host bindings the first time the frame touches it. restore puts all of it back and
 * clears the bookkeeping.
 */
#include "fx/gl/draw_state.h"

#include "fx/gl/gl_procs.h"

namespace fx {

namespace {

// Switched off for the passes when the host left them on. Each would drop or
// alter the fragments of a full-screen draw: tests, culling, logic ops, dithering,
// discarded primitives, sRGB encoding, coverage from alpha or a mask, and clip
// distances the full-screen vertex stage does not write.
constexpr GLenum kOffDuringPasses[] = {
    GL_SCISSOR_TEST,       GL_DEPTH_TEST,         GL_STENCIL_TEST,
    GL_CULL_FACE,          GL_COLOR_LOGIC_OP,     GL_DITHER,
    GL_RASTERIZER_DISCARD, GL_FRAMEBUFFER_SRGB,   GL_SAMPLE_ALPHA_TO_COVERAGE,
    GL_SAMPLE_COVERAGE,    GL_SAMPLE_MASK,        GL_CLIP_DISTANCE0,
    GL_CLIP_DISTANCE0 + 1, GL_CLIP_DISTANCE0 + 2, GL_CLIP_DISTANCE0 + 3,
    GL_CLIP_DISTANCE0 + 4, GL_CLIP_DISTANCE0 + 5, GL_CLIP_DISTANCE0 + 6,
    GL_CLIP_DISTANCE0 + 7,
};
// switchedOff keeps one bit per entry in a 32-bit mask, so the list cannot grow past 32.
static_assert(sizeof kOffDuringPasses / sizeof kOffDuringPasses[0] <= 32, "one bit per capability");

}  // namespace

bool DrawState::createObjects() {
  // Only missing objects are generated, so a later call reuses whatever already exists.
  if (vertexArray_ == 0) glProcs.glGenVertexArrays(1, &vertexArray_);
  if (sampler_ == 0) {
    glProcs.glGenSamplers(1, &sampler_);
    if (sampler_ != 0) {
      // The filtering and edges every pass is written for, whatever the sampled
      // texture's own parameters say; one level only, so a host texture whose
      // minifying filter asks for missing mipmaps is still complete.
      glProcs.glSamplerParameteri(sampler_, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
      glProcs.glSamplerParameteri(sampler_, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
      glProcs.glSamplerParameteri(sampler_, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
      glProcs.glSamplerParameteri(sampler_, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
      glProcs.glSamplerParameteri(sampler_, GL_TEXTURE_WRAP_R, GL_CLAMP_TO_EDGE);
    }
  }
  // Both objects must exist; on false InitGL fails and releaseObjects frees whichever one was
  // made.
  return vertexArray_ != 0 && sampler_ != 0;
}

void DrawState::releaseObjects() {
  if (vertexArray_ != 0) glProcs.glDeleteVertexArrays(1, &vertexArray_);
  // Zeroing after the delete lets a repeated release skip the delete and lets createObjects build
  // fresh objects.
  vertexArray_ = 0;
  if (sampler_ != 0) glProcs.glDeleteSamplers(1, &sampler_);
  sampler_ = 0;
}

void DrawState::beginFrame(GLuint hostFramebuffer) {
  hostFramebuffer_ = hostFramebuffer;
  highestUnit_ = -1;
  // Clears last frame's switchedOff bits and mask and mode flags, so restore only undoes what this
  // frame changed.
  host_ = HostState{};
  glGetIntegerv(GL_CURRENT_PROGRAM, &host_.program);
  glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &host_.vertexArray);
  glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &host_.arrayBuffer);
  glGetIntegerv(GL_ACTIVE_TEXTURE, &host_.activeTexture);
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &host_.drawFramebuffer);
  glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &host_.readFramebuffer);
  // Every pass draws the same empty vertex array: bound once for the whole frame.
  glProcs.glBindVertexArray(vertexArray_);

  // Bit i stands for kOffDuringPasses[i]; restore walks the same list in the same order and
  // re-enables only what was on.
  std::uint32_t bit = 1;
  for (GLenum capability : kOffDuringPasses) {
    if (glIsEnabled(capability)) {
      glDisable(capability);
      host_.switchedOff |= bit;
    }
    bit <<= 1;
  }
  // Blending is switched off without being recorded; restore always leaves it off, with ADD and
  // ONE, ZERO.
  glDisable(GL_BLEND);

  glGetBooleanv(GL_COLOR_WRITEMASK, host_.colorMask);
  // Only a mask with some channel off is overridden and recorded.
  if (!host_.colorMask[0] || !host_.colorMask[1] || !host_.colorMask[2] || !host_.colorMask[3]) {
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    host_.colorMaskSet = true;
  }
  // A core context reports the front and back modes, which only change together.
  GLint polygonMode[2] = {GL_FILL, GL_FILL};
  glGetIntegerv(GL_POLYGON_MODE, polygonMode);
  if (polygonMode[0] != GL_FILL) {
    host_.polygonMode = polygonMode[0];
    host_.polygonModeSet = true;
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  }
}

void DrawState::bindTexture(int unit, GLuint texture, GLenum target) {
  // One bit per unit: unit 3 uses bit 8 of saved2D_, savedArray_ and savedSampler_.
  const std::uint32_t bit = 1u << unit;
  HostUnit& saved = hostUnits_[static_cast<std::size_t>(unit)];
  glProcs.glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
  if (target == GL_TEXTURE_2D_ARRAY) {
    // The host binding is read only on the first bind of this unit and target in the frame, so a
    // later rebind does not overwrite it with the effect's own texture.
    if (!(savedArray_ & bit)) glGetIntegerv(GL_TEXTURE_BINDING_2D_ARRAY, &saved.textureArray);
    savedArray_ |= bit;
  } else {
    if (!(saved2D_ & bit)) glGetIntegerv(GL_TEXTURE_BINDING_2D, &saved.texture2D);
    saved2D_ |= bit;
  }
  if (!(savedSampler_ & bit)) {
    glGetIntegerv(GL_SAMPLER_BINDING, &saved.sampler);
    // The shared sampler overrides the texture's own parameters on this unit; it is bound once per
    // unit per frame.
    glProcs.glBindSampler(static_cast<GLuint>(unit), sampler_);
    savedSampler_ |= bit;
  }
  glBindTexture(target, texture);
  // highestUnit_ bounds the walk in restore.
  if (unit > highestUnit_) highestUnit_ = unit;
}

void DrawState::bindTarget(GLuint framebuffer, GLsizei width, GLsizei height) {
  glProcs.glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  // The viewport follows each target's size; the caller puts back the host's viewport.
  glViewport(0, 0, width, height);
}

void DrawState::bindHostFramebuffer(GLsizei width, GLsizei height) { bindTarget(hostFramebuffer_, width, height); }

void DrawState::drawFullscreenTriangle(const char* label) {
  // When a timer is set, it brackets only the draw call itself.
  if (drawTimer_) drawTimer_->beginDraw(label);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  if (drawTimer_) drawTimer_->endDraw();
}

void DrawState::drawTilePoints(int tiles, float side, const char* label) {
  GLfloat hostPointSize = 1.0f;
  // The host's point size is read here and put back after the draw, so only this draw uses side.
  glGetFloatv(GL_POINT_SIZE, &hostPointSize);
  glPointSize(side);
  if (drawTimer_) drawTimer_->beginDraw(label);
  glDrawArrays(GL_POINTS, 0, tiles);
  if (drawTimer_) drawTimer_->endDraw();
  glPointSize(hostPointSize);
}

void DrawState::clearToTransparent(const char* label) {
  static constexpr GLfloat kTransparent[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  if (drawTimer_) drawTimer_->beginDraw(label);
  glProcs.glClearBufferfv(GL_COLOR, 0, kTransparent);
  if (drawTimer_) drawTimer_->endDraw();
}

void DrawState::restore() {
  glDisable(GL_BLEND);
  glProcs.glBlendEquation(GL_FUNC_ADD);
  glBlendFunc(GL_ONE, GL_ZERO);

  // Walks from the highest bound unit down to 0 and skips units this frame never bound.
  for (int unit = highestUnit_; unit >= 0; --unit) {
    const std::uint32_t bit = 1u << unit;
    const HostUnit& saved = hostUnits_[static_cast<std::size_t>(unit)];
    if (!((saved2D_ | savedArray_) & bit)) continue;
    glProcs.glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
    if (saved2D_ & bit) glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(saved.texture2D));
    if (savedArray_ & bit) glBindTexture(GL_TEXTURE_2D_ARRAY, static_cast<GLuint>(saved.textureArray));
    if (savedSampler_ & bit) glProcs.glBindSampler(static_cast<GLuint>(unit), static_cast<GLuint>(saved.sampler));
  }
  // Clears the per-frame bookkeeping, so the next frame's first binds record the host's values
  // again.
  saved2D_ = savedArray_ = savedSampler_ = 0;
  highestUnit_ = -1;
  // The loop changed the active unit, so the host's is restored after it.
  glProcs.glActiveTexture(static_cast<GLenum>(host_.activeTexture));

  glProcs.glUseProgram(static_cast<GLuint>(host_.program));
  glProcs.glBindVertexArray(static_cast<GLuint>(host_.vertexArray));
  glProcs.glBindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(host_.arrayBuffer));
  // Binding GL_FRAMEBUFFER would set both to one: a host may read from another.
  if (host_.drawFramebuffer == host_.readFramebuffer) {
    glProcs.glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(host_.drawFramebuffer));
  } else {
    glProcs.glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(host_.drawFramebuffer));
    glProcs.glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(host_.readFramebuffer));
  }

  std::uint32_t bit = 1;
  for (GLenum capability : kOffDuringPasses) {
    // Re-enables only what beginFrame switched off; capabilities the host had off stay off.
    if (host_.switchedOff & bit) glEnable(capability);
    bit <<= 1;
  }
  // The mask and the polygon mode are put back only if beginFrame changed them.
  if (host_.colorMaskSet) glColorMask(host_.colorMask[0], host_.colorMask[1], host_.colorMask[2], host_.colorMask[3]);
  if (host_.polygonModeSet) glPolygonMode(GL_FRONT_AND_BACK, static_cast<GLenum>(host_.polygonMode));
}

}  // namespace fx
