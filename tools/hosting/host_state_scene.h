// The GL objects a host's state can point at while it calls a plugin: its output
// framebuffer (two colour attachments, so that draw and read buffers can differ),
// another framebuffer, the input texture, spare textures of three kinds, sampler
// objects, a program, a vertex array and small buffers. Each side of a GL-state
// comparison owns one scene, so that the two never share an object.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "fx/gl/gl_api.h"
#include "tools/hosting/host_gl_procs.h"
#include "tools/hosting/image.h"

namespace hosting {

class HostStateScene {
 public:
  // Needs the host's context current. On failure returns null with the reason.
  static std::unique_ptr<HostStateScene> create(std::uint32_t width, std::uint32_t height, std::string& error);

  HostStateScene(const HostStateScene&) = delete;
  HostStateScene& operator=(const HostStateScene&) = delete;
  // Deletes every object: the context that made them must be current.
  ~HostStateScene();

  std::uint32_t width() const { return width_; }
  std::uint32_t height() const { return height_; }
  const HostGlProcs& gl() const { return gl_; }

  GLuint hostFramebuffer() const { return hostFramebuffer_; }
  GLuint otherFramebuffer() const { return otherFramebuffer_; }
  GLuint inputTexture() const { return inputTexture_; }
  GLuint spareTexture2D() const { return spare2D_; }
  GLuint spareTextureArray() const { return spareArray_; }
  GLuint spareTextureRectangle() const { return spareRectangle_; }
  GLuint nearestSampler() const { return nearestSampler_; }
  GLuint mipmapSampler() const { return mipmapSampler_; }
  GLuint program() const { return program_; }
  GLuint vertexArray() const { return vertexArray_; }
  GLuint arrayBuffer() const { return arrayBuffer_; }
  GLuint unpackBuffer() const { return unpackBuffer_; }
  GLuint packBuffer() const { return packBuffer_; }

  // Replaces the input picture (width x height); leaves the GL state as it was.
  void uploadInput(const Image& picture) const;
  // Colour attachment 0 of the host framebuffer; changes the read framebuffer
  // binding, the host framebuffer's read buffer and the pack state.
  Image readOutput() const;
  // Fills both colour attachments of the host framebuffer; leaves the GL state as it was.
  void clearOutput(Rgba8 colour) const;

 private:
  HostStateScene(std::uint32_t width, std::uint32_t height) : width_(width), height_(height) {}

  std::uint32_t width_, height_;
  HostGlProcs gl_;
  GLuint hostFramebuffer_ = 0, otherFramebuffer_ = 0;
  GLuint outputTextures_[3] = {};  // host attachments 0 and 1, the other framebuffer's
  GLuint inputTexture_ = 0, spare2D_ = 0, spareArray_ = 0, spareRectangle_ = 0;
  GLuint nearestSampler_ = 0, mipmapSampler_ = 0;
  GLuint program_ = 0, vertexArray_ = 0;
  GLuint arrayBuffer_ = 0, unpackBuffer_ = 0, packBuffer_ = 0;
};

}  // namespace hosting
