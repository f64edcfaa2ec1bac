/*
 * Makes and owns an offscreen framebuffer whose only colour attachment is an RGBA8 texture of a
 * fixed size: the output a host hands a plugin. create makes the texture, attaches it and checks
 * completeness, and puts back the draw and read framebuffer bindings it found. bind, fill and read
 * then work on the same pair of GL names, and the destructor deletes both. fill writes texels
 * through the texture rather than by drawing, and read sets the pack state for glReadPixels and
 * then restores it.
 */
#include "tools/hosting/host_framebuffer.h"

#include "fx/gl/gl_procs.h"
#include "tools/hosting/texture_upload.h"

namespace hosting {

std::unique_ptr<HostFramebuffer> HostFramebuffer::create(std::uint32_t width, std::uint32_t height,
                                                         std::string& error) {
  // A zero side is refused before any GL object is made, so this failure leaves nothing to delete.
  if (width == 0 || height == 0) {
    error = "host framebuffer needs a size above 0";
    return nullptr;
  }
  const GLuint texture = createRgba8Texture(width, height, GL_NEAREST);
  if (texture == 0) {
    error = "GL gives no texture name for the host framebuffer";
    return nullptr;
  }
  GLint drawBinding = 0, readBinding = 0;
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawBinding);
  glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readBinding);
  GLuint framebuffer = 0;
  fx::glProcs.glGenFramebuffers(1, &framebuffer);
  // Binding to GL_FRAMEBUFFER replaces both the draw and the read binding, which is why both were
  // saved above and both are put back below.
  fx::glProcs.glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  fx::glProcs.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
  // The status is taken while the new framebuffer is still bound, before the saved bindings
  // return.
  const GLenum status = fx::glProcs.glCheckFramebufferStatus(GL_FRAMEBUFFER);
  fx::glProcs.glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(drawBinding));
  fx::glProcs.glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(readBinding));
  // Owned before the check, so that a failure releases both objects.
  auto result = std::make_unique<HostFramebuffer>(framebuffer, texture, width, height);
  // Returning null destroys `result`, and its destructor deletes the framebuffer and the texture.
  if (framebuffer == 0 || status != GL_FRAMEBUFFER_COMPLETE) {
    error = "host framebuffer is incomplete";
    return nullptr;
  }
  return result;
}

HostFramebuffer::HostFramebuffer(GLuint framebuffer, GLuint texture, std::uint32_t width, std::uint32_t height)
    : framebuffer_(framebuffer), texture_(texture), width_(width), height_(height) {}

HostFramebuffer::~HostFramebuffer() {
  fx::glProcs.glDeleteFramebuffers(1, &framebuffer_);
  glDeleteTextures(1, &texture_);
}

void HostFramebuffer::bind() const {
  fx::glProcs.glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
  glViewport(0, 0, static_cast<GLsizei>(width_), static_cast<GLsizei>(height_));
}

void HostFramebuffer::fill(Rgba8 colour) const {
  // Builds a width x height image of one colour on the CPU; uploading it skips every per-fragment
  // test that a clear or a draw would pass through.
  const Image image = Image::filled(width_, height_, colour);
  uploadTexels(texture_, 0, 0, width_, height_, image.pixels.data());
}

Image HostFramebuffer::read() const {
  GLint readBinding = 0, alignment = 4, rowLength = 0, packBuffer = 0;
  glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readBinding);
  glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
  glGetIntegerv(GL_PACK_ROW_LENGTH, &rowLength);
  glGetIntegerv(GL_PIXEL_PACK_BUFFER_BINDING, &packBuffer);
  fx::glProcs.glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer_);
  // With a pack buffer bound, glReadPixels would treat the pointer as an offset into that buffer;
  // unbinding makes it write into the image.
  fx::glProcs.glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
  // Alignment 1 with row length 0 packs rows tightly at width pixels each. Under alignment 8, a
  // 3-pixel row of 12 bytes would be padded to 16 and the rows would no longer fit the image.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glPixelStorei(GL_PACK_ROW_LENGTH, 0);

  Image image = Image::filled(width_, height_, {0, 0, 0, 0});
  glReadPixels(0, 0, static_cast<GLsizei>(width_), static_cast<GLsizei>(height_), GL_RGBA, GL_UNSIGNED_BYTE,
               image.pixels.data());

  // Each parameter goes back to the value read before, in the reverse order of setting.
  glPixelStorei(GL_PACK_ROW_LENGTH, rowLength);
  glPixelStorei(GL_PACK_ALIGNMENT, alignment);
  fx::glProcs.glBindBuffer(GL_PIXEL_PACK_BUFFER, static_cast<GLuint>(packBuffer));
  fx::glProcs.glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(readBinding));
  return image;
}

}  // namespace hosting
