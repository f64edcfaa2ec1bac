#pragma once

#include <cstdint>

namespace cloneweave {

// Raw parameter values as the registry holds them, plus the host's output size.
struct SizingInputs {
  float quality = 1.0f;
  std::uint32_t outputWidth = 0;
  std::uint32_t outputHeight = 0;
  float copies = 12.0f;
  float delay = 0.067f;
  float capture = 0.0f;
};

struct HistorySizing {
  int width = 0;  // history resolution, never above the output, at least 16
  int height = 0;
  int copyCount = 0;         // live front copy included, 2..32
  int copyStride = 0;        // captures between neighbouring copies, before the ring's size is known
  int captureSpan = 0;       // captures the whole trail reaches back
  int captureMode = 0;       // 0 Continuous, 1 every beat, 2 half beat, 3 (and anything else) every bar
  int requiredCapacity = 0;  // ring layers wanted: 16, 32, ..., 96
};

HistorySizing computeHistorySizing(const SizingInputs& in);

// What the history store holds now; all zero when it has no texture.
struct StoreShape {
  int width = 0;
  int height = 0;
  int layers = 0;
};

enum class RingAction { Keep, Grow, Allocate };

struct RingPlan {
  RingAction action = RingAction::Keep;
  int width = 0;  // the size the store has after the action
  int height = 0;
  int layers = 0;  // the layer count the store has after the action
};

// A ring of the right size only ever grows, so that lowering "Copies" keeps the frames it holds;
// any other size drops everything and starts over.
RingPlan planRing(const HistorySizing& sizing, const StoreShape& store);

// The capacity cap of 96 layers can cut a long trail short; the copies then spread over the
// layers that exist, keeping two spare so the oldest copy never shows the frame being written.
int copyStrideForLayers(const HistorySizing& sizing, int layerCount);

}  // namespace cloneweave
