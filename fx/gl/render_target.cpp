/*
 * Pairs one Texture with a framebuffer that draws into it. create builds both and clears the
 * texture, ensure calls create only when the size or format changed, and release undoes either
 * one.
 */
#include "fx/gl/render_target.h"

#include "fx/gl/gl_procs.h"

namespace fx {

namespace {

// Puts back draw and read bindings one by one: GL_FRAMEBUFFER would set both to one.
void bindFramebuffers(GLint draw, GLint read) {
  glProcs.glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(draw));
  glProcs.glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(read));
}

}  // namespace

bool RenderTarget::create(int width, int height, GLenum internalFormat, GLenum filter, GLenum wrap) {
  release();
  if (width <= 0 || height <= 0) {
    return false;
  }
  // The texture receives no pixels; the transfer format and type only accompany the null data.
  if (!texture_.create(width, height, internalFormat, filter, wrap, nullptr, GL_RGBA, GL_UNSIGNED_BYTE, false)) {
    texture_.release();
    return false;
  }

  GLint savedDraw = 0, savedRead = 0;
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &savedDraw);
  glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &savedRead);
  glProcs.glGenFramebuffers(1, &framebuffer_);
  glProcs.glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
  glProcs.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture_.id(), 0);
  // A texture that GL accepted can still give an incomplete attachment; release then drops both
  // objects, so framebuffer_ 0 marks the failure.
  if (glProcs.glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
    bindFramebuffers(savedDraw, savedRead);
    release();
    return false;
  }
  const GLfloat transparent[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  // Clears the colour attachment of the target that is still bound, before the host's bindings go
  // back.
  glProcs.glClearBufferfv(GL_COLOR, 0, transparent);
  bindFramebuffers(savedDraw, savedRead);
  return true;
}

bool RenderTarget::ensure(int width, int height, GLenum internalFormat, GLenum filter, GLenum wrap) {
  if (framebuffer_ && width == texture_.width() && height == texture_.height() &&
      internalFormat == texture_.internalFormat()) {
    return false;
  }
  // The result is ignored: a failed create leaves framebuffer_ 0 for the caller to check.
  create(width, height, internalFormat, filter, wrap);
  return true;
}

void RenderTarget::release() {
  if (framebuffer_) {
    glProcs.glDeleteFramebuffers(1, &framebuffer_);
    framebuffer_ = 0;
  }
  texture_.release();
}

}  // namespace fx
