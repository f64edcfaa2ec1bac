/*
 * Checks the index arithmetic of the history ring, a RingPosition of write index and frame count
 * over a given number of layers, where {-1, 0} is an empty ring. advanceRing steps and wraps the
 * write index, layerForAge finds the layer holding a frame of a given age, and the growth helpers
 * name the old layers to copy, oldest first, into a larger store and where writing resumes.
 */
#include <gtest/gtest.h>

#include <vector>

#include "effects/cloneweave/ring_index.h"

namespace cloneweave {
namespace {

TEST(RingIndex, Advance) {
  const struct {
    const char* name;
    RingPosition before;
    int layers;
    RingPosition after;
  } cases[] = {
      {"first capture", {-1, 0}, 16, {0, 1}},
      {"filling", {5, 6}, 16, {6, 7}},
      {"last free layer", {14, 15}, 16, {15, 16}},
      {"full ring wraps over the oldest", {15, 16}, 16, {0, 16}},
      {"full ring keeps its count", {3, 16}, 16, {4, 16}},
      {"after growth", {11, 12}, 48, {12, 13}},
      {"single layer", {0, 1}, 1, {0, 1}},
      {"store without layers stays empty", {-1, 0}, 0, {-1, 0}},
  };
  // The count rises up to the layer count and then stays, so {15, 16} over 16 layers wraps to {0,
  // 16}; with zero layers the ring stays empty.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const RingPosition got = advanceRing(c.before, c.layers);
    EXPECT_EQ(got.writeIndex, c.after.writeIndex);
    EXPECT_EQ(got.count, c.after.count);
  }
}

TEST(RingIndex, LayerForAge) {
  const struct {
    const char* name;
    RingPosition ring;
    int layers;
    int age;
    int layer;
  } cases[] = {
      {"empty ring", {-1, 0}, 32, 2, -1},
      {"one frame held", {7, 1}, 32, 5, 7},
      {"plain age", {9, 10}, 32, 2, 7},
      {"oldest held", {9, 10}, 32, 9, 0},
      {"older than held clamps to oldest", {9, 10}, 32, 20, 0},
      {"two frames, any age is the older", {1, 2}, 32, 24, 0},
      {"wraps below zero", {2, 32}, 32, 5, 29},
      {"oldest of a full ring is the next to write", {2, 32}, 32, 31, 3},
      {"full ring clamps to oldest", {2, 32}, 32, 40, 3},
      {"newest at the last layer", {31, 32}, 32, 1, 30},
  };
  // The layer is the write index minus the age clamped to count - 1, wrapped into the layers: {2,
  // 32} at age 5 gives -3, wrapped to 29, and age 40 clamps to 31, giving 3.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(layerForAge(c.ring, c.layers, c.age), c.layer);
  }
}

TEST(RingIndex, GrowthCopiesOldestFirst) {
  const struct {
    const char* name;
    RingPosition ring;
    int oldLayers;
    std::vector<int> sources;
    RingPosition after;
  } cases[] = {
      {"empty", {-1, 0}, 32, {}, {-1, 0}},
      {"filling from layer 0", {4, 5}, 32, {0, 1, 2, 3, 4}, {4, 5}},
      {"full and wrapped", {2, 16}, 16, {3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 0, 1, 2}, {15, 16}},
      {"full, newest at the end", {15, 16}, 16, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}, {15, 16}},
      {"already grown once and filling", {20, 3}, 48, {18, 19, 20}, {2, 3}},
      {"filling and wrapped", {1, 4}, 16, {14, 15, 0, 1}, {3, 4}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const int kept = framesKeptOnGrowth(c.ring, c.oldLayers);
    ASSERT_EQ(kept, static_cast<int>(c.sources.size()));
    for (int i = 0; i < kept; ++i) {
      // Copy i fills new layer i from old layer writeIndex - count + 1 + i, wrapped: {1, 4} over
      // 16 starts at -2, which is layer 14.
      EXPECT_EQ(growthSourceLayer(c.ring, c.oldLayers, i), c.sources[i]) << "copy " << i;
    }
    const RingPosition after = positionAfterGrowth(c.ring, c.oldLayers);
    EXPECT_EQ(after.writeIndex, c.after.writeIndex);
    EXPECT_EQ(after.count, c.after.count);
  }
}

TEST(RingIndex, GrowthKeepsEveryAge) {
  // Whatever age a copy asks for, after growth it must see the same captured frame as before.
  const RingPosition ring{6, 32};
  const int oldLayers = 32;
  const int newLayers = 48;
  const RingPosition grown = positionAfterGrowth(ring, oldLayers);
  for (int age = 1; age <= 40; ++age) {
    SCOPED_TRACE(age);
    const int newLayer = layerForAge(grown, newLayers, age);
    // Since new layer i was filled from growthSourceLayer(ring, oldLayers, i), mapping it back
    // must reach the old layer for the same age; ages past 32 also exercise the clamp to the
    // oldest.
    EXPECT_EQ(growthSourceLayer(ring, oldLayers, newLayer), layerForAge(ring, oldLayers, age));
  }
}

}  // namespace
}  // namespace cloneweave
