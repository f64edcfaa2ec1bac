#include "fx/gl/render_target.h"

#include "fx/gl/gl_procs.h"

namespace fx {

bool RenderTarget::create(int width, int height, GLenum internalFormat, GLenum filter, GLenum wrap) {
  release();
  if (width <= 0 || height <= 0) {
    return false;
  }
  if (!texture_.create(width, height, internalFormat, filter, wrap, nullptr, GL_RGBA, GL_UNSIGNED_BYTE, false)) {
    texture_.release();
    return false;
  }

  GLint savedFramebuffer = 0;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &savedFramebuffer);
  glProcs.glGenFramebuffers(1, &framebuffer_);
  glProcs.glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
  glProcs.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture_.id(), 0);
  if (glProcs.glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
    glProcs.glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(savedFramebuffer));
    release();
    return false;
  }
  const GLfloat transparent[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  glProcs.glClearBufferfv(GL_COLOR, 0, transparent);
  glProcs.glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(savedFramebuffer));
  return true;
}

bool RenderTarget::ensure(int width, int height, GLenum internalFormat, GLenum filter, GLenum wrap) {
  if (framebuffer_ && width == texture_.width() && height == texture_.height() &&
      internalFormat == texture_.internalFormat()) {
    return false;
  }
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
