#include "effects/cloneweave/frame_history.h"

#include "fx/gl/gl_procs.h"

namespace cloneweave {

void FrameHistory::allocate(int width, int height, int layers) {
  store_.ensure(width, height, layers, GL_RGBA8);
  ring_ = RingPosition{};
}

void FrameHistory::grow(int layers, GLuint hostFramebuffer) {
  fx::LayeredFrameStore grown;
  grown.ensure(store_.width(), store_.height(), layers, GL_RGBA8);
  const int oldLayers = store_.layers();
  const int kept = grown.texture() != 0 ? framesKeptOnGrowth(ring_, oldLayers) : 0;
  for (int i = 0; i < kept; ++i) {
    const int source = growthSourceLayer(ring_, oldLayers, i);
    fx::glProcs.glBindFramebuffer(GL_READ_FRAMEBUFFER, store_.framebuffers()[static_cast<std::size_t>(source)]);
    fx::glProcs.glBindFramebuffer(GL_DRAW_FRAMEBUFFER, grown.framebuffers()[static_cast<std::size_t>(i)]);
    fx::glProcs.glBlitFramebuffer(0, 0, store_.width(), store_.height(), 0, 0, store_.width(), store_.height(),
                                  GL_COLOR_BUFFER_BIT, GL_NEAREST);
  }
  fx::glProcs.glBindFramebuffer(GL_FRAMEBUFFER, hostFramebuffer);
  ring_ = grown.texture() != 0 ? positionAfterGrowth(ring_, oldLayers) : RingPosition{};
  store_.swap(grown);
  grown.release();
}

int FrameHistory::advance() {
  ring_ = advanceRing(ring_, store_.layers());
  return ring_.writeIndex;
}

void FrameHistory::release() {
  store_.release();
  ring_ = RingPosition{};
}

}  // namespace cloneweave
