// Many frames of one size in one 2D texture array, with a framebuffer per layer so
// any layer can be drawn into directly and all of them sampled through one sampler.
#pragma once

#include <vector>

#include "fx/gl/gl_api.h"

namespace fx {

class LayeredFrameStore {
 public:
  LayeredFrameStore() = default;
  LayeredFrameStore(const LayeredFrameStore&) = delete;
  LayeredFrameStore& operator=(const LayeredFrameStore&) = delete;

  // Keeps the store (false) when it already holds exactly these values. Otherwise
  // rebuilds it with every layer transparent black and returns true, also when the
  // rebuild failed: the store is then empty, which texture() == 0 tells. Every
  // binding it touches is put back. Sizes and layer count must be at least 1.
  bool ensure(int width, int height, int layers, GLenum internalFormat);

  // Binds the layer's framebuffer and sets the viewport to the whole layer. The
  // layer must exist; it is not checked.
  void bindLayer(int layer) const;

  // Deletes the framebuffers and the texture; issues no GL call when already empty.
  void release();

  // Exchanges the whole content with `other`, so a newly built store can take this
  // one's place before the old content is released.
  void swap(LayeredFrameStore& other) noexcept;

  GLuint texture() const { return texture_; }
  int width() const { return width_; }
  int height() const { return height_; }
  int layers() const { return layers_; }
  GLenum internalFormat() const { return internalFormat_; }
  // Entry i has layer i as its colour attachment 0.
  const std::vector<GLuint>& framebuffers() const { return framebuffers_; }

 private:
  GLuint texture_ = 0;
  int width_ = 0;
  int height_ = 0;
  int layers_ = 0;
  GLenum internalFormat_ = 0;
  std::vector<GLuint> framebuffers_;
};

}  // namespace fx
