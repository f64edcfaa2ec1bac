/*
 * Owns the GL stores behind the ring of captured frames and their tile occupancy, and keeps the
 * two in step. allocate rebuilds both and empties the ring, grow copies the held frames oldest
 * first into larger stores and swaps them in, and advance moves the write position. All index
 * arithmetic comes from ring_index.
 */
#include "effects/cloneweave/frame_history.h"

#include "effects/cloneweave/occupancy_pass.h"
#include "fx/gl/gl_procs.h"

namespace cloneweave {

namespace {

// Copies one whole layer through each store's per-layer framebuffer. Equal rectangles and nearest
// filtering make it an exact copy. It leaves the read and draw bindings changed.
void blitLayer(const fx::LayeredFrameStore& from, int fromLayer, const fx::LayeredFrameStore& to, int toLayer) {
  fx::glProcs.glBindFramebuffer(GL_READ_FRAMEBUFFER, from.framebuffers()[static_cast<std::size_t>(fromLayer)]);
  fx::glProcs.glBindFramebuffer(GL_DRAW_FRAMEBUFFER, to.framebuffers()[static_cast<std::size_t>(toLayer)]);
  fx::glProcs.glBlitFramebuffer(0, 0, from.width(), from.height(), 0, 0, from.width(), from.height(),
                                GL_COLOR_BUFFER_BIT, GL_NEAREST);
}

}  // namespace

void FrameHistory::allocate(int width, int height, int layers) {
  store_.ensure(width, height, layers, GL_RGBA8);
  occupancy_.release();
  // The occupancy is released first, so a failed frame store leaves none. The occupancy is one
  // texel per tile, so 960 x 540 gives 120 x 68.
  if (store_.texture() != 0) occupancy_.ensure(occupancyTiles(width), occupancyTiles(height), layers, GL_R8);
  ring_ = RingPosition{};
}

void FrameHistory::grow(int layers, GLuint hostFramebuffer) {
  fx::LayeredFrameStore grown;
  grown.ensure(store_.width(), store_.height(), layers, GL_RGBA8);
  const int oldLayers = store_.layers();
  // Without a trusted occupancy there is none to keep; a failed ring starts empty.
  fx::LayeredFrameStore grownOccupancy;
  if (occupancy_.texture() != 0 && grown.texture() != 0) {
    grownOccupancy.ensure(occupancy_.width(), occupancy_.height(), layers, GL_R8);
  }
  // Example: 12 frames held in 16 layers keeps 12, copied oldest first into layers 0..11. A failed
  // grown store keeps none.
  const int kept = grown.texture() != 0 ? framesKeptOnGrowth(ring_, oldLayers) : 0;
  for (int i = 0; i < kept; ++i) {
    const int source = growthSourceLayer(ring_, oldLayers, i);
    blitLayer(store_, source, grown, i);
    if (grownOccupancy.texture() != 0) blitLayer(occupancy_, source, grownOccupancy, i);
  }
  // The blits left the read and draw framebuffers bound, so the host's framebuffer is restored
  // here.
  fx::glProcs.glBindFramebuffer(GL_FRAMEBUFFER, hostFramebuffer);
  ring_ = grown.texture() != 0 ? positionAfterGrowth(ring_, oldLayers) : RingPosition{};
  store_.swap(grown);
  grown.release();
  occupancy_.swap(grownOccupancy);
  grownOccupancy.release();
}

int FrameHistory::advance() {
  ring_ = advanceRing(ring_, store_.layers());
  return ring_.writeIndex;
}

void FrameHistory::release() {
  store_.release();
  occupancy_.release();
  ring_ = RingPosition{};
}

}  // namespace cloneweave
