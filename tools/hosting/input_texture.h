// The host's input picture: a GL_TEXTURE_2D that may be allocated larger than the
// picture it holds (HardwareWidth/Height above Width/Height), as hosts hand over
// textures rounded up to their own allocation sizes.
#pragma once

#include <memory>
#include <string>

#include "ffgl/ffgl_abi.h"
#include "fx/gl/gl_api.h"
#include "tools/hosting/image.h"

namespace hosting {

class InputTexture {
 public:
  // Allocates hardwareWidth x hardwareHeight texels (0 means the picture's size)
  // and puts `picture` in the bottom-left corner. The unused texels are opaque
  // magenta, so a plugin that samples past Width or Height shows it. Needs the
  // host's context current; leaves the GL bindings as they were.
  static std::unique_ptr<InputTexture> create(const Image& picture, std::uint32_t hardwareWidth,
                                              std::uint32_t hardwareHeight, std::string& error);

  InputTexture(GLuint name, std::uint32_t width, std::uint32_t height, std::uint32_t hardwareWidth,
               std::uint32_t hardwareHeight);
  InputTexture(const InputTexture&) = delete;
  InputTexture& operator=(const InputTexture&) = delete;
  // Deletes the texture: the context that made it must be current.
  ~InputTexture();

  GLuint name() const { return name_; }
  // The record a host passes in FF_PROCESS_OPENGL.
  ffgl::FFGLTextureStruct record() const;
  // Replaces the picture; it must have the size given at creation.
  bool upload(const Image& picture) const;

 private:
  GLuint name_;
  std::uint32_t width_, height_, hardwareWidth_, hardwareHeight_;
};

}  // namespace hosting
