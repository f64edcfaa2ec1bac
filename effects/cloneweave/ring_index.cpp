/*
 * Pure index arithmetic for the frame ring: where the next capture goes, which layer holds a frame
 * of a given age, and where held frames land when the ring grows. FrameHistory applies the results
 * to its stores.
 */
#include "effects/cloneweave/ring_index.h"

#include <algorithm>

namespace cloneweave {

namespace {

// C++ % keeps the sign of the dividend; this folds it into [0, layers).
int wrapLayer(int index, int layers) { return (index % layers + layers) % layers; }

}  // namespace

RingPosition advanceRing(const RingPosition& ring, int layers) {
  if (layers <= 0) return {};
  // Example: writeIndex 15 in 16 layers wraps to 0, and count stops at 16.
  return {(ring.writeIndex + 1) % layers, std::min(ring.count + 1, layers)};
}

int layerForAge(const RingPosition& ring, int layers, int age) {
  if (ring.count <= 1) return ring.writeIndex;
  // Ages past the oldest frame clamp to it. With count 5, writeIndex 3 and age 9, d is 4, which
  // wraps to layer 15 of 16.
  const int d = std::min(age, ring.count - 1);
  return wrapLayer(ring.writeIndex - d, layers);
}

int framesKeptOnGrowth(const RingPosition& ring, int oldLayers) { return std::max(std::min(ring.count, oldLayers), 0); }

int growthSourceLayer(const RingPosition& ring, int oldLayers, int copyIndex) {
  const int kept = framesKeptOnGrowth(ring, oldLayers);
  // copyIndex 0 reads the oldest held frame, so frames land in age order.
  return wrapLayer(ring.writeIndex - (kept - 1 - copyIndex), oldLayers);
}

RingPosition positionAfterGrowth(const RingPosition& ring, int oldLayers) {
  const int kept = framesKeptOnGrowth(ring, oldLayers);
  // After growth the newest frame sits at kept - 1, just below the empty new layers.
  return {kept - 1, kept};
}

}  // namespace cloneweave
