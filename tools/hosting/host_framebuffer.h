// The host's output: a framebuffer with one RGBA8 colour texture, the kind of FBO
// a host binds before FF_PROCESS_OPENGL and passes as HostFBO.
#pragma once

#include <memory>
#include <string>

#include "fx/gl/gl_api.h"
#include "tools/hosting/image.h"

namespace hosting {

class HostFramebuffer {
 public:
  // Needs the host's context current; leaves the GL bindings as they were.
  static std::unique_ptr<HostFramebuffer> create(std::uint32_t width, std::uint32_t height, std::string& error);

  HostFramebuffer(GLuint framebuffer, GLuint texture, std::uint32_t width, std::uint32_t height);
  HostFramebuffer(const HostFramebuffer&) = delete;
  HostFramebuffer& operator=(const HostFramebuffer&) = delete;
  // Deletes the framebuffer and its texture: the context that made them must be current.
  ~HostFramebuffer();

  GLuint name() const { return framebuffer_; }
  GLuint texture() const { return texture_; }
  std::uint32_t width() const { return width_; }
  std::uint32_t height() const { return height_; }

  // Binds it to GL_FRAMEBUFFER and sets the viewport to its size, as a host does
  // before every frame.
  void bind() const;
  // Sets every pixel, whatever the scissor, mask or blend state.
  void fill(Rgba8 colour) const;
  // Reads every pixel back, bottom row first; leaves the GL bindings as they were.
  Image read() const;

 private:
  GLuint framebuffer_;
  GLuint texture_;
  std::uint32_t width_, height_;
};

}  // namespace hosting
