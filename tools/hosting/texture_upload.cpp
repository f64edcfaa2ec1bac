/*
 * Creates and fills RGBA8 textures. Each function holds an UnpackStateGuard for its whole body, so
 * the texture binding, unpack buffer binding, alignment and row length it changes get their old
 * values back on every return.
 */
#include "tools/hosting/texture_upload.h"

#include "fx/gl/gl_procs.h"

namespace hosting {

namespace {

// Saves what a texel transfer changes and puts it back on destruction.
class UnpackStateGuard {
 public:
  UnpackStateGuard() {
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture_);
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment_);
    glGetIntegerv(GL_UNPACK_ROW_LENGTH, &rowLength_);
    glGetIntegerv(GL_PIXEL_UNPACK_BUFFER_BINDING, &buffer_);
    // With a pixel unpack buffer bound, GL would take the data pointer as an offset into that
    // buffer. Binding 0 makes nullptr mean no data and makes rgba mean client memory.
    fx::glProcs.glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
    // The texels are read as tightly packed rows, and a row length of 0 makes each row exactly
    // width texels long.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  }
  ~UnpackStateGuard() {
    glPixelStorei(GL_UNPACK_ROW_LENGTH, rowLength_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, alignment_);
    fx::glProcs.glBindBuffer(GL_PIXEL_UNPACK_BUFFER, static_cast<GLuint>(buffer_));
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(texture_));
  }
  UnpackStateGuard(const UnpackStateGuard&) = delete;
  UnpackStateGuard& operator=(const UnpackStateGuard&) = delete;

 private:
  GLint texture_ = 0, alignment_ = 4, rowLength_ = 0, buffer_ = 0;
};

}  // namespace

GLuint createRgba8Texture(std::uint32_t width, std::uint32_t height, GLint filter) {
  UnpackStateGuard guard;
  GLuint name = 0;
  glGenTextures(1, &name);
  // Returning here leaves nothing bound that the guard must undo beyond its own saved values.
  if (name == 0) return 0;
  glBindTexture(GL_TEXTURE_2D, name);
  // A null pointer, with no unpack buffer bound, only allocates storage and leaves its contents
  // undefined.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, static_cast<GLsizei>(width), static_cast<GLsizei>(height), 0, GL_RGBA,
               GL_UNSIGNED_BYTE, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  // With a single level, MAX_LEVEL 0 keeps the texture complete even when filter is a mipmap
  // filter.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
  return name;
}

void uploadTexels(GLuint texture, std::uint32_t x, std::uint32_t y, std::uint32_t width, std::uint32_t height,
                  const std::uint8_t* rgba) {
  UnpackStateGuard guard;
  glBindTexture(GL_TEXTURE_2D, texture);
  glTexSubImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(x), static_cast<GLint>(y), static_cast<GLsizei>(width),
                  static_cast<GLsizei>(height), GL_RGBA, GL_UNSIGNED_BYTE, rgba);
}

}  // namespace hosting
