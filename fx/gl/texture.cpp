/*
 * Makes and deletes the GL texture behind Texture. create first releases any texture it held and
 * drains pending GL errors. It then saves the active unit and unit 0's 2D binding, allocates and
 * uploads level 0 under a PixelUnpackScope, and sets filtering and wrapping. Last it restores both
 * bindings and records size and format. One glGetError at the end judges every call made since the
 * drain.
 */
#include "fx/gl/texture.h"

#include "fx/gl/gl_procs.h"
#include "fx/gl/pixel_unpack_scope.h"

namespace fx {

namespace {

// The format and type pair handed to glTexImage2D next to the internal format.
struct PixelTransfer {
  GLenum format;
  GLenum type;
};

// A transfer that suits `internalFormat`, for allocations without pixels: GL still
// checks the pair against the format even when there is nothing to convert.
PixelTransfer allocationTransfer(GLenum internalFormat) {
  // For example, GL_RGBA16F gets GL_RGBA with GL_FLOAT, while an unlisted format such as GL_RGBA8
  // falls through to RGBA unsigned bytes.
  switch (internalFormat) {
    case GL_R8:
      return {GL_RED, GL_UNSIGNED_BYTE};
    case GL_RG8:
      return {GL_RG, GL_UNSIGNED_BYTE};
    case GL_R16F:
    case GL_R32F:
      return {GL_RED, GL_FLOAT};
    case GL_RG16F:
    case GL_RG32F:
      return {GL_RG, GL_FLOAT};
    case GL_RGBA16F:
    case GL_RGBA32F:
      return {GL_RGBA, GL_FLOAT};
    default:
      return {GL_RGBA, GL_UNSIGNED_BYTE};
  }
}

}  // namespace

bool Texture::create(int width, int height, GLenum internalFormat, GLenum filter, GLenum wrap, const void* pixels,
                     GLenum pixelFormat, GLenum pixelType, bool mipmaps) {
  release();
  if (width <= 0 || height <= 0) {
    return false;
  }
  // The result below is judged by glGetError, so errors that earlier calls left
  // pending must not be taken for this upload's.
  while (glGetError() != GL_NO_ERROR) {
  }

  GLint savedUnit = GL_TEXTURE0;
  glGetIntegerv(GL_ACTIVE_TEXTURE, &savedUnit);
  // The work happens on unit 0, so the binding saved next is unit 0's and not the caller's unit's.
  glProcs.glActiveTexture(GL_TEXTURE0);
  GLint savedTexture = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &savedTexture);

  glGenTextures(1, &id_);
  glBindTexture(GL_TEXTURE_2D, id_);
  // With pixels, the caller's format and type go to the upload unchanged.
  if (!pixels) {
    const PixelTransfer transfer = allocationTransfer(internalFormat);
    pixelFormat = transfer.format;
    pixelType = transfer.type;
  }
  {
    const PixelUnpackScope unpack;
    glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(internalFormat), width, height, 0, pixelFormat, pixelType,
                 pixels);
  }

  if (mipmaps) {
    // Mipmaps are built from the level 0 just uploaded, and minification is then always trilinear,
    // whatever `filter` says.
    glProcs.glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  } else {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(filter));
  }
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, static_cast<GLint>(filter));
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, static_cast<GLint>(wrap));
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, static_cast<GLint>(wrap));

  // The saved binding is put back before the unit, because it was read on unit 0.
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(savedTexture));
  glProcs.glActiveTexture(static_cast<GLenum>(savedUnit));

  // These are set even when the check below fails, since the texture then exists.
  width_ = width;
  height_ = height;
  internalFormat_ = internalFormat;
  return glGetError() == GL_NO_ERROR;
}

void Texture::release() {
  if (id_) {
    glDeleteTextures(1, &id_);
  }
  id_ = 0;
  width_ = 0;
  height_ = 0;
  internalFormat_ = 0;
}

}  // namespace fx
