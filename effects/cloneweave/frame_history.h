// The ring of captured frames: one layer of a LayeredFrameStore per frame, the
// newest at writeIndex, and beside it one layer of tile occupancy per frame (which
// tiles of the frame hold any covered texel; OccupancyPass records them). The index
// arithmetic lives in ring_index.h; this class only owns the GL side.
#pragma once

#include "effects/cloneweave/ring_index.h"
#include "fx/gl/layered_frame_store.h"

namespace cloneweave {

class FrameHistory {
 public:
  // A new store of that shape, every frame dropped, with an occupancy store whose
  // layers are all empty, as the frames are. The store may end up without layers
  // when GL cannot make it; layers() tells.
  void allocate(int width, int height, int layers);

  // More layers at the same size, keeping the held frames and their occupancy in age
  // order. Both are copied on the GPU; `hostFramebuffer` is bound again afterwards.
  void grow(int layers, GLuint hostFramebuffer);

  // The layer to write the next capture into.
  int advance();

  int layerForAge(int age) const { return cloneweave::layerForAge(ring_, store_.layers(), age); }
  void release();

  // From now until the next allocate the occupancy is unknown: the trail pass reads
  // every copy everywhere, as it does when the occupancy store could not be made.
  void dropOccupancy() { occupancy_.release(); }

  const fx::LayeredFrameStore& store() const { return store_; }
  // Empty (no texture) when the occupancy cannot be trusted.
  const fx::LayeredFrameStore& occupancy() const { return occupancy_; }
  const RingPosition& position() const { return ring_; }
  int count() const { return ring_.count; }
  int layers() const { return store_.texture() != 0 ? store_.layers() : 0; }

 private:
  fx::LayeredFrameStore store_;
  fx::LayeredFrameStore occupancy_;
  RingPosition ring_;
};

}  // namespace cloneweave
