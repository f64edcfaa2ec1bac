// The fuzzer's side of GL: one headless context for the whole process, two small
// input textures and a small host framebuffer. The viewport the fuzzer tells the
// plugin may be far larger than this framebuffer, as a host is free to do.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "fx/gl/gl_api.h"

namespace fuzz {

class FuzzGlHost {
 public:
  static constexpr int kPictureSide = 8;
  static constexpr int kPaddedSide = 16;  // the second texture's allocation around the same picture
  static constexpr int kFramebufferSide = 16;

  // Creates the context (made current) and the host's objects; null with the reason on failure.
  static std::unique_ptr<FuzzGlHost> create(std::string& error);

  GLuint pictureTexture() const { return pictureTexture_; }
  GLuint paddedTexture() const { return paddedTexture_; }
  GLuint framebuffer() const { return framebuffer_; }
  GLuint framebufferTexture() const { return framebufferTexture_; }

  // What a host does before FF_PROCESS_OPENGL: binds its framebuffer, sets the
  // viewport to it, and leaves whatever state the bits ask for switched on
  // (blend, scissor, depth test, cull face, colour mask off).
  void prepareFrame(std::uint8_t dirtyState) const;
  // True when the plugin gave back the framebuffer and viewport prepareFrame set.
  bool hostStateRestored() const;
  // Puts the state prepareFrame changed back to GL's defaults.
  void cleanUp() const;

 private:
  FuzzGlHost() = default;

  GLuint pictureTexture_ = 0;
  GLuint paddedTexture_ = 0;
  GLuint framebuffer_ = 0;
  GLuint framebufferTexture_ = 0;
};

}  // namespace fuzz
