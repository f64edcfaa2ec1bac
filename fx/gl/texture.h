// A 2D texture owned alone; created and released explicitly while a context is current.
#pragma once

#include "fx/gl/gl_api.h"

namespace fx {

class Texture {
 public:
  Texture() = default;
  Texture(const Texture&) = delete;
  Texture& operator=(const Texture&) = delete;

  // Releases, then makes a width x height texture of `internalFormat`, uploading
  // `pixels` (rows packed without padding) or, when null, leaving it uninitialised
  // with a transfer that suits the format. `filter` is the magnifying filter and,
  // without mipmaps, the minifying one; `wrap` applies to S and T. Every binding it
  // touches is put back. False when the size is not positive (nothing is created) or
  // when the upload raised a GL error (the texture then exists and must be released).
  bool create(int width, int height, GLenum internalFormat, GLenum filter, GLenum wrap, const void* pixels,
              GLenum pixelFormat, GLenum pixelType, bool mipmaps);

  // Deletes the texture and zeroes every field; safe when empty.
  void release();

  GLuint id() const { return id_; }
  int width() const { return width_; }
  int height() const { return height_; }
  GLenum internalFormat() const { return internalFormat_; }

 private:
  GLuint id_ = 0;
  int width_ = 0;
  int height_ = 0;
  GLenum internalFormat_ = 0;
};

}  // namespace fx
