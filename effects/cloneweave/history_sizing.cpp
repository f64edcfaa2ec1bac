/*
 * Turns raw parameter values into the history resolution, the copy count and spacing, and the ring
 * capacity. It then decides whether the existing store is kept, grown or reallocated. It also
 * respaces the copies when the capped ring is shorter than the trail needs.
 */
#include "effects/cloneweave/history_sizing.h"

#include <algorithm>
#include <cmath>

namespace cloneweave {

namespace {

constexpr int kMinHistorySide = 16;
constexpr int kMinCopies = 2;
constexpr int kMaxCopies = 32;
constexpr float kCapturesPerSecond = 30.0f;
constexpr int kRingHeadroom = 2;
constexpr int kRingGranularity = 16;
constexpr int kRingLimit = 96;

// Rounds to the nearest option for non-negative values, so 1.4 gives 1 and 1.6 gives 2.
int optionIndex(float value) { return static_cast<int>(value + 0.5f); }

float longSideForQuality(int quality) {
  if (quality <= 0) return 640.0f;
  if (quality == 1) return 960.0f;
  return 1280.0f;
}

}  // namespace

HistorySizing computeHistorySizing(const SizingInputs& in) {
  HistorySizing out;

  const float longSide = longSideForQuality(optionIndex(in.quality));
  const float outputLongest = static_cast<float>(std::max(in.outputWidth, in.outputHeight));
  // Written as a comparison rather than min(L / longest, 1) so an empty output cannot divide by zero.
  const float s = outputLongest > longSide ? longSide / outputLongest : 1.0f;
  const float w = static_cast<float>(in.outputWidth) * s;
  const float h = static_cast<float>(in.outputHeight) * s;
  out.width = std::max(static_cast<int>(std::lround(w)), kMinHistorySide);
  out.height = std::max(static_cast<int>(std::lround(h)), kMinHistorySide);

  out.copyCount = std::clamp(static_cast<int>(std::lround(in.copies)), kMinCopies, kMaxCopies);
  out.captureMode = optionIndex(in.capture);

  if (out.captureMode == 0) {
    // Example: a delay of 0.067 s gives lround(2.01) = 2 captures per copy, and 12 copies then
    // span 24 captures.
    out.copyStride = std::max(static_cast<int>(std::lround(kCapturesPerSecond * in.delay)), 1);
    out.captureSpan = out.copyCount * out.copyStride;
  } else {
    // Beat modes capture once per musical step, so "Delay" has nothing to stretch.
    out.copyStride = 1;
    out.captureSpan = out.copyCount;
  }

  // Adds two layers of headroom and rounds up to a multiple of 16, which the mask can do because
  // 16 is a power of two. A span of 24 gives 26, which rounds to 32.
  const int rounded = (out.captureSpan + kRingHeadroom + kRingGranularity - 1) & ~(kRingGranularity - 1);
  out.requiredCapacity = std::min(rounded, kRingLimit);
  return out;
}

RingPlan planRing(const HistorySizing& sizing, const StoreShape& store) {
  // A store with no layers never counts as the same size, so it is always allocated afresh.
  const bool sameSize = store.layers > 0 && store.width == sizing.width && store.height == sizing.height;
  if (!sameSize) {
    return {RingAction::Allocate, sizing.width, sizing.height, sizing.requiredCapacity};
  }
  if (store.layers < sizing.requiredCapacity) {
    return {RingAction::Grow, store.width, store.height, sizing.requiredCapacity};
  }
  return {RingAction::Keep, store.width, store.height, store.layers};
}

int copyStrideForLayers(const HistorySizing& sizing, int layerCount) {
  // Example: 32 copies with stride 3 span 96 captures, but capacity is capped at 96 layers. Since
  // 97 >= 96, the stride becomes (96 - 2) / 32 = 2.
  if (sizing.captureSpan + 1 >= layerCount) {
    return std::max((layerCount - kRingHeadroom) / sizing.copyCount, 1);
  }
  return sizing.copyStride;
}

}  // namespace cloneweave
