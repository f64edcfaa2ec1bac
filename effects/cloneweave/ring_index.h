#pragma once

namespace cloneweave {

// Where the ring of captured frames stands: the layer of the newest frame (-1 when empty) and
// how many frames it holds. The frame captured a captures before the newest lies in layer
// (writeIndex - a) modulo the layer count.
struct RingPosition {
  int writeIndex = -1;
  int count = 0;
};

// The position after one capture; the new writeIndex is the layer to write. Once full, each
// capture overwrites the oldest frame. A store without layers holds nothing, so the ring stays empty.
RingPosition advanceRing(const RingPosition& ring, int layers);

// Layer holding the frame `age` (>= 1) captures older than the newest. Ages beyond the oldest
// held frame give the oldest one, so a ring still filling shows its oldest frame for every
// older copy; with at most one frame held it is the newest.
int layerForAge(const RingPosition& ring, int layers, int age);

// Growth copies the held frames into layers 0.. of the new store, oldest first, so the newest
// ends up in the last copied layer and the copies do not jump.
int framesKeptOnGrowth(const RingPosition& ring, int oldLayers);
int growthSourceLayer(const RingPosition& ring, int oldLayers, int copyIndex);
RingPosition positionAfterGrowth(const RingPosition& ring, int oldLayers);

}  // namespace cloneweave
