/*
 * Builds and tears down a texture array with one framebuffer per layer. ensure allocates storage
 * through the format's matching transfer, then attaches, checks and clears each layer; every early
 * exit goes through release, so a failed store holds nothing. The active unit, unit 0's 2D-array
 * binding and both framebuffer bindings are read first and set back afterwards.
 */
#include "fx/gl/layered_frame_store.h"

#include <utility>

#include "fx/gl/gl_procs.h"
#include "fx/gl/pixel_unpack_scope.h"

namespace fx {

namespace {

struct PixelTransfer {
  GLenum format;
  GLenum type;
};

// Nothing is uploaded, but GL still checks the transfer against the format.
PixelTransfer allocationTransfer(GLenum internalFormat) {
  // Example: GL_RG8 gets GL_RG with unsigned bytes, while a format not listed, such as GL_RGBA8,
  // gets GL_RGBA with unsigned bytes.
  switch (internalFormat) {
    case GL_RG8:
      return {GL_RG, GL_UNSIGNED_BYTE};
    case GL_R8:
      return {GL_RED, GL_UNSIGNED_BYTE};
    case GL_RGBA16F:
      return {GL_RGBA, GL_FLOAT};
    default:
      return {GL_RGBA, GL_UNSIGNED_BYTE};
  }
}

// Puts back draw and read bindings one by one: GL_FRAMEBUFFER would set both to one.
void bindFramebuffers(GLint draw, GLint read) {
  glProcs.glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(draw));
  glProcs.glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(read));
}

}  // namespace

bool LayeredFrameStore::ensure(int width, int height, int layers, GLenum internalFormat) {
  // A store left empty by a failed rebuild has texture_ 0, so the same request rebuilds again
  // rather than returning false.
  if (texture_ && width == width_ && height == height_ && layers == layers_ && internalFormat == internalFormat_) {
    return false;
  }
  release();
  const PixelTransfer transfer = allocationTransfer(internalFormat);

  GLint savedUnit = GL_TEXTURE0;
  glGetIntegerv(GL_ACTIVE_TEXTURE, &savedUnit);
  // Unit 0 takes the temporary binding, so the 2D-array binding saved next is unit 0's, and it is
  // put back before the host's active unit.
  glProcs.glActiveTexture(GL_TEXTURE0);
  GLint savedArray = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D_ARRAY, &savedArray);
  GLint savedDraw = 0, savedRead = 0;
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &savedDraw);
  glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &savedRead);

  glGenTextures(1, &texture_);
  glBindTexture(GL_TEXTURE_2D_ARRAY, texture_);
  {
    // Scoped to the allocation alone, so the host's unpack state is back before the parameters are
    // set.
    const PixelUnpackScope unpack;
    glProcs.glTexImage3D(GL_TEXTURE_2D_ARRAY, 0, static_cast<GLint>(internalFormat), width, height, layers, 0,
                         transfer.format, transfer.type, nullptr);
  }
  glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glBindTexture(GL_TEXTURE_2D_ARRAY, static_cast<GLuint>(savedArray));
  glProcs.glActiveTexture(static_cast<GLenum>(savedUnit));

  // Completeness of every layer's framebuffer is the only test of the allocation:
  // a texture GL refused has no level 0 and leaves each attachment incomplete.
  framebuffers_.assign(static_cast<std::size_t>(layers), 0);
  glProcs.glGenFramebuffers(layers, framebuffers_.data());
  const GLfloat transparent[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  for (int layer = 0; layer < layers; ++layer) {
    glProcs.glBindFramebuffer(GL_FRAMEBUFFER, framebuffers_[static_cast<std::size_t>(layer)]);
    glProcs.glFramebufferTextureLayer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, texture_, 0, layer);
    // On the first incomplete layer, the host's bindings go back before release deletes
    // everything, and true still tells the caller that the old content is gone.
    if (glProcs.glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
      bindFramebuffers(savedDraw, savedRead);
      release();
      return true;
    }
    // Clears only the layer just attached, through draw buffer 0, so every layer is transparent
    // black once the loop ends.
    glProcs.glClearBufferfv(GL_COLOR, 0, transparent);
  }
  bindFramebuffers(savedDraw, savedRead);
  // Recorded only after every layer passed, so these fields never describe a failed store.
  width_ = width;
  height_ = height;
  layers_ = layers;
  internalFormat_ = internalFormat;
  return true;
}

void LayeredFrameStore::bindLayer(int layer) const {
  glProcs.glBindFramebuffer(GL_FRAMEBUFFER, framebuffers_[static_cast<std::size_t>(layer)]);
  glViewport(0, 0, width_, height_);
}

void LayeredFrameStore::release() {
  if (!framebuffers_.empty()) {
    glProcs.glDeleteFramebuffers(static_cast<GLsizei>(framebuffers_.size()), framebuffers_.data());
    framebuffers_.clear();
  }
  if (texture_) {
    glDeleteTextures(1, &texture_);
  }
  texture_ = 0;
  width_ = 0;
  height_ = 0;
  layers_ = 0;
  internalFormat_ = 0;
}

void LayeredFrameStore::swap(LayeredFrameStore& other) noexcept {
  std::swap(texture_, other.texture_);
  std::swap(width_, other.width_);
  std::swap(height_, other.height_);
  std::swap(layers_, other.layers_);
  std::swap(internalFormat_, other.internalFormat_);
  // Swapping the vectors issues no GL call, so no object is created or deleted here.
  framebuffers_.swap(other.framebuffers_);
}

}  // namespace fx
