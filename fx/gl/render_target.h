// A framebuffer that renders into one owned colour texture.
#pragma once

#include "fx/gl/gl_api.h"
#include "fx/gl/texture.h"

namespace fx {

class RenderTarget {
 public:
  RenderTarget() = default;
  RenderTarget(const RenderTarget&) = delete;
  RenderTarget& operator=(const RenderTarget&) = delete;

  // Releases, then builds a complete target cleared to transparent black. Every
  // binding it touches is put back. False leaves the target empty.
  bool create(int width, int height, GLenum internalFormat, GLenum filter, GLenum wrap);

  // Recreates only when the target is empty or its size or format differ (filter and
  // wrap are not compared). True when it recreated, whether that succeeded or not:
  // framebuffer() tells.
  bool ensure(int width, int height, GLenum internalFormat, GLenum filter, GLenum wrap);

  // Deletes the framebuffer and the texture; safe when empty.
  void release();

  GLuint framebuffer() const { return framebuffer_; }
  const Texture& texture() const { return texture_; }

 private:
  GLuint framebuffer_ = 0;
  Texture texture_;
};

}  // namespace fx
