/*
 * Checks the sizing rules behind the clone history: computeHistorySizing turns quality, output
 * size, copies, delay and capture into a texture size, copy count, frame stride, span and ring
 * capacity; planRing compares that with the current store's shape and picks Keep, Grow or
 * Allocate; copyStrideForLayers narrows the stride to fit the layers actually held. The later
 * tests chain these calls as a frame would, feeding a plan's layer count back as the store.
 */
#include <gtest/gtest.h>

#include <string>

#include "effects/cloneweave/history_sizing.h"

namespace cloneweave {
namespace {

struct SizingCase {
  const char* name;
  SizingInputs in;
  HistorySizing expected;
};

TEST(HistorySizing, FromParametersAndOutputSize) {
  // in: quality, outputWidth, outputHeight, copies, delay, capture
  // expected: width, height, copyCount, copyStride, captureSpan, captureMode, requiredCapacity
  const SizingCase cases[] = {
      {"defaults", {1.0f, 1920, 1080, 12.0f, 0.067f, 0.0f}, {960, 540, 12, 2, 24, 0, 32}},
      {"performance 1080p", {0.0f, 1920, 1080, 12.0f, 0.067f, 0.0f}, {640, 360, 12, 2, 24, 0, 32}},
      {"high 1080p", {2.0f, 1920, 1080, 12.0f, 0.067f, 0.0f}, {1280, 720, 12, 2, 24, 0, 32}},
      {"400x300 performance", {0.0f, 400, 300, 12.0f, 0.067f, 0.0f}, {400, 300, 12, 2, 24, 0, 32}},
      {"400x300 balanced", {1.0f, 400, 300, 12.0f, 0.067f, 0.0f}, {400, 300, 12, 2, 24, 0, 32}},
      {"400x300 high", {2.0f, 400, 300, 12.0f, 0.067f, 0.0f}, {400, 300, 12, 2, 24, 0, 32}},
      {"tall output hits the side floor", {2.0f, 10, 4000, 12.0f, 0.067f, 0.0f}, {16, 1280, 12, 2, 24, 0, 32}},
      {"tiny output", {1.0f, 8, 8, 12.0f, 0.067f, 0.0f}, {16, 16, 12, 2, 24, 0, 32}},
      {"empty output", {1.0f, 0, 0, 12.0f, 0.067f, 0.0f}, {16, 16, 12, 2, 24, 0, 32}},
      {"portrait 1080x1920 balanced", {1.0f, 1080, 1920, 12.0f, 0.067f, 0.0f}, {540, 960, 12, 2, 24, 0, 32}},
      {"quality 1.4 reads as balanced", {1.4f, 1920, 1080, 12.0f, 0.067f, 0.0f}, {960, 540, 12, 2, 24, 0, 32}},
      {"quality 1.5 reads as high", {1.5f, 1920, 1080, 12.0f, 0.067f, 0.0f}, {1280, 720, 12, 2, 24, 0, 32}},
      {"longest trail hits the cap", {1.0f, 1920, 1080, 32.0f, 0.5f, 0.0f}, {960, 540, 32, 15, 480, 0, 96}},
      {"copies 12.4 reads as 12", {1.0f, 1920, 1080, 12.4f, 0.067f, 0.0f}, {960, 540, 12, 2, 24, 0, 32}},
      {"copies 12.5 rounds away from zero", {1.0f, 1920, 1080, 12.5f, 0.067f, 0.0f}, {960, 540, 13, 2, 26, 0, 32}},
      {"copies below range", {1.0f, 1920, 1080, 1.0f, 0.067f, 0.0f}, {960, 540, 2, 2, 4, 0, 16}},
      {"copies above range", {1.0f, 1920, 1080, 40.0f, 0.067f, 0.0f}, {960, 540, 32, 2, 64, 0, 80}},
      {"shortest delay", {1.0f, 1920, 1080, 12.0f, 0.033f, 0.0f}, {960, 540, 12, 1, 12, 0, 16}},
      {"delay 0.05 rounds half up", {1.0f, 1920, 1080, 12.0f, 0.05f, 0.0f}, {960, 540, 12, 2, 24, 0, 32}},
      {"span 14 fits 16 with headroom", {1.0f, 1920, 1080, 14.0f, 0.033f, 0.0f}, {960, 540, 14, 1, 14, 0, 16}},
      {"span 15 needs 32", {1.0f, 1920, 1080, 15.0f, 0.033f, 0.0f}, {960, 540, 15, 1, 15, 0, 32}},
      {"span 30 fits 32", {1.0f, 1920, 1080, 10.0f, 0.1f, 0.0f}, {960, 540, 10, 3, 30, 0, 32}},
      {"span 31 needs 48", {1.0f, 1920, 1080, 31.0f, 0.033f, 0.0f}, {960, 540, 31, 1, 31, 0, 48}},
      {"span 93 fits 96", {1.0f, 1920, 1080, 31.0f, 0.1f, 0.0f}, {960, 540, 31, 3, 93, 0, 96}},
      {"every beat", {1.0f, 1920, 1080, 12.0f, 0.5f, 1.0f}, {960, 540, 12, 1, 12, 1, 16}},
      {"half beat", {1.0f, 1920, 1080, 20.0f, 0.5f, 2.0f}, {960, 540, 20, 1, 20, 2, 32}},
      {"every bar", {1.0f, 1920, 1080, 32.0f, 0.5f, 3.0f}, {960, 540, 32, 1, 32, 3, 48}},
      {"beat mode copies 14", {1.0f, 1920, 1080, 14.0f, 0.067f, 1.0f}, {960, 540, 14, 1, 14, 1, 16}},
      {"beat mode copies 15", {1.0f, 1920, 1080, 15.0f, 0.067f, 1.0f}, {960, 540, 15, 1, 15, 1, 32}},
      {"capture 2.6 reads as bar", {1.0f, 1920, 1080, 12.0f, 0.067f, 2.6f}, {960, 540, 12, 1, 12, 3, 16}},
  };
  // Rounded quality picks a long-side limit of 640, 960 or 1280 and only scales down, so 1920x1080
  // at high gives 1280x720 while 400x300 stays, and any side is raised to at least 16. The stride
  // is the delay times 30, rounded half up (0.05 gives 1.5, so 2), the span is copies times
  // stride, and capacity is the smallest multiple of 16 holding span + 2, capped at 96: span 30
  // fits 32, span 31 needs 48. Beat capture modes use a stride of 1.
  for (const SizingCase& c : cases) {
    SCOPED_TRACE(c.name);
    const HistorySizing got = computeHistorySizing(c.in);
    EXPECT_EQ(got.width, c.expected.width);
    EXPECT_EQ(got.height, c.expected.height);
    EXPECT_EQ(got.copyCount, c.expected.copyCount);
    EXPECT_EQ(got.copyStride, c.expected.copyStride);
    EXPECT_EQ(got.captureSpan, c.expected.captureSpan);
    EXPECT_EQ(got.captureMode, c.expected.captureMode);
    EXPECT_EQ(got.requiredCapacity, c.expected.requiredCapacity);
  }
}

// Names each RingAction so EXPECT_STREQ failures print words; a value outside the enum gives "?".
const char* actionName(RingAction a) {
  switch (a) {
    case RingAction::Keep:
      return "keep";
    case RingAction::Grow:
      return "grow";
    case RingAction::Allocate:
      return "allocate";
  }
  return "?";
}

struct RingCase {
  const char* name;
  StoreShape store;
  RingAction action;
  int width, height, layers;
};

TEST(HistorySizing, RingPlanForStore) {
  HistorySizing wanted;
  wanted.width = 960;
  wanted.height = 540;
  wanted.copyCount = 20;
  wanted.copyStride = 2;
  wanted.captureSpan = 40;
  wanted.requiredCapacity = 48;

  // A store is allocated at the wanted size and the required 48 layers when its width or height
  // differs or it holds no layers, even if it held more; at the same size it grows when it has
  // fewer than 48 and keeps its own larger count otherwise.
  const RingCase cases[] = {
      {"no texture yet", {0, 0, 0}, RingAction::Allocate, 960, 540, 48},
      {"store left without layers", {960, 540, 0}, RingAction::Allocate, 960, 540, 48},
      {"same size, fewer layers", {960, 540, 32}, RingAction::Grow, 960, 540, 48},
      {"same size, exact layers", {960, 540, 48}, RingAction::Keep, 960, 540, 48},
      {"same size, more layers is never shrunk", {960, 540, 96}, RingAction::Keep, 960, 540, 96},
      {"output resized", {1280, 720, 96}, RingAction::Allocate, 960, 540, 48},
      {"only the height differs", {960, 541, 48}, RingAction::Allocate, 960, 540, 48},
      {"only the width differs", {961, 540, 48}, RingAction::Allocate, 960, 540, 48},
  };
  for (const RingCase& c : cases) {
    SCOPED_TRACE(c.name);
    const RingPlan plan = planRing(wanted, c.store);
    EXPECT_STREQ(actionName(plan.action), actionName(c.action));
    EXPECT_EQ(plan.width, c.width);
    EXPECT_EQ(plan.height, c.height);
    EXPECT_EQ(plan.layers, c.layers);
  }
}

TEST(HistorySizing, RaisingThenLoweringCopiesGrowsOnceAndKeepsLayers) {
  SizingInputs in{1.0f, 1920, 1080, 12.0f, 0.067f, 0.0f};
  StoreShape store{960, 540, 32};

  EXPECT_EQ(planRing(computeHistorySizing(in), store).action, RingAction::Keep);

  // 20 copies at stride 2 give span 40, which needs 48 layers, more than the 32 held.
  in.copies = 20.0f;
  const RingPlan grow = planRing(computeHistorySizing(in), store);
  EXPECT_EQ(grow.action, RingAction::Grow);
  EXPECT_EQ(grow.layers, 48);
  // Feeds the grown layer count back as the store, as the ring stands after a Grow.
  store.layers = grow.layers;

  in.copies = 12.0f;
  const RingPlan back = planRing(computeHistorySizing(in), store);
  // Lowering copies needs only 32 again, but the 48 layers held are kept rather than shrunk.
  EXPECT_EQ(back.action, RingAction::Keep);
  EXPECT_EQ(back.layers, 48);
}

TEST(HistorySizing, QualityOnSmallOutputKeepsTheRing) {
  const StoreShape store{400, 300, 32};
  for (float quality : {0.0f, 1.0f, 2.0f}) {
    SCOPED_TRACE(quality);
    const SizingInputs in{quality, 400, 300, 12.0f, 0.067f, 0.0f};
    EXPECT_EQ(planRing(computeHistorySizing(in), store).action, RingAction::Keep);
  }
}

TEST(HistorySizing, QualityOnLargeOutputReallocates) {
  const StoreShape store{960, 540, 32};
  const SizingInputs in{2.0f, 1920, 1080, 12.0f, 0.067f, 0.0f};
  const RingPlan plan = planRing(computeHistorySizing(in), store);
  // High quality wants 1280x720, a different size from the 960x540 store, so it reallocates with
  // the 32 layers 12 copies at stride 2 require.
  EXPECT_EQ(plan.action, RingAction::Allocate);
  EXPECT_EQ(plan.width, 1280);
  EXPECT_EQ(plan.height, 720);
  EXPECT_EQ(plan.layers, 32);
}

struct StrideCase {
  const char* name;
  int copyCount, copyStride, captureSpan;
  int layers;
  int expectedStride;
};

TEST(HistorySizing, CopyStrideForLayers) {
  const StrideCase cases[] = {
      {"defaults fit", 12, 2, 24, 32, 2},
      {"defaults in a ring kept larger", 12, 2, 24, 96, 2},
      {"longest trail spreads over the cap", 32, 15, 480, 96, 2},
      {"span 95 is cut", 19, 5, 95, 96, 4},
      {"span 93 fits the cap", 31, 3, 93, 96, 3},
      {"span + 1 reaching the layers is cut", 12, 2, 24, 25, 1},
      {"span + 2 within the layers is kept", 12, 2, 24, 26, 2},
      {"store without layers", 12, 2, 24, 0, 1},
      {"beat mode", 32, 1, 32, 48, 1},
  };
  // The stride kept is the largest not above the wanted one for which copyCount * stride + 2 fits
  // the layers, never below 1: 19 copies at stride 5 need 97 of 96 layers, stride 4 needs 78, so
  // 4.
  for (const StrideCase& c : cases) {
    SCOPED_TRACE(c.name);
    HistorySizing sizing;
    sizing.copyCount = c.copyCount;
    sizing.copyStride = c.copyStride;
    sizing.captureSpan = c.captureSpan;
    EXPECT_EQ(copyStrideForLayers(sizing, c.layers), c.expectedStride);
  }
}

TEST(HistorySizing, LongestTrailEndToEnd) {
  const SizingInputs in{1.0f, 1920, 1080, 32.0f, 0.5f, 0.0f};
  const HistorySizing sizing = computeHistorySizing(in);
  const RingPlan plan = planRing(sizing, StoreShape{});
  ASSERT_EQ(plan.action, RingAction::Allocate);
  ASSERT_EQ(plan.layers, 96);
  // The span of 480 is capped at 96 layers, so the stride drops from 15 to 2: 32 * 2 + 2 = 66
  // fits, 32 * 3 + 2 = 98 does not.
  EXPECT_EQ(copyStrideForLayers(sizing, plan.layers), 2);
}

}  // namespace
}  // namespace cloneweave
