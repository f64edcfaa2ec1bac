/*
 * Tests the cloneweave layout maths: computeFrameValues turns the effect's parameters and output
 * size into one frame's values, and computeCopyTable turns those values with the ring and copy
 * settings into per-copy offset, rotation, scale, alpha and ring layer. Slot k of each table array
 * holds copy j = k + 1, and in these tests only copyCount - 1 slots are filled. Expected numbers
 * are traced by hand from the formulas in the comments and case names.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "effects/cloneweave/copy_layout.h"

namespace cloneweave {
namespace {

// One absolute tolerance for every offset, rotation and scale check.
constexpr float kTol = 2e-6f;
constexpr float kAspect169 = 16.0f / 9.0f;

FrameValues layoutFrame(int direction, float spacing, float aspect = kAspect169, float time = 0.0f) {
  FrameValues f;
  f.direction = direction;
  f.spacing = spacing;
  f.aspect = aspect;
  f.time = time;
  // A fade base of 1 makes every copy's alpha 1, since alpha is the base to the power j.
  f.fadeBase = 1.0f;
  return f;
}

// Ring {31, 32} with 32 layers and stride 1 is a full ring, so copy j reads layer 31 - j as in
// LayersFollowTheRing.
CopyInputs copies(int copyCount, float scaleStep = 0.0f) {
  CopyInputs in;
  in.copyCount = copyCount;
  in.copyStride = 1;
  in.scaleStep = scaleStep;
  in.ring = {31, 32};
  in.layers = 32;
  return in;
}

// Expected placement of copy j (1-based).
struct Expected {
  int j;
  float x, y, rotation, scale;
};

// Offsets are interleaved x, y pairs, so copy j's x is at 2(j - 1) and its y just after.
void expectCopies(const CopyTable& table, const std::vector<Expected>& expected) {
  for (const Expected& e : expected) {
    SCOPED_TRACE(testing::Message() << "copy " << e.j);
    const int k = e.j - 1;
    EXPECT_NEAR(table.offset[2 * k], e.x, kTol);
    EXPECT_NEAR(table.offset[2 * k + 1], e.y, kTol);
    EXPECT_NEAR(table.rotation[k], e.rotation, kTol);
    EXPECT_NEAR(table.scale[k], e.scale, kTol);
  }
}

struct DirectionCase {
  const char* name;
  int direction;
  float spacing;
  float time;
  std::vector<Expected> expected;
};

TEST(CopyLayout, Directions) {
  // At aspect 16/9: Right and Left put copy j at x = ±spacing·j (0.06·11 = 0.66); Up and Down at y
  // = ±spacing·j·aspect (0.06·16/9 = 0.10667); Diagonal at x = 0.8·spacing·j and y =
  // 0.5·spacing·j·aspect (0.048 and 0.0533 for copy 1). Fan and Both Sides alternate sides, odd
  // copies positive, the step growing every second copy; Circle's values fit x = 0.25·sin a, y =
  // -0.12·aspect·(1 - cos a) and scale 1 - 0.125·(1 - cos a), with a = 2πj/12.
  const DirectionCase cases[] = {
      {"Right",
       kRight,
       0.06f,
       0.0f,
       {{1, 0.06f, 0, 0, 1}, {2, 0.12f, 0, 0, 1}, {5, 0.30f, 0, 0, 1}, {11, 0.66f, 0, 0, 1}}},
      {"Left", kLeft, 0.06f, 0.0f, {{1, -0.06f, 0, 0, 1}, {4, -0.24f, 0, 0, 1}, {11, -0.66f, 0, 0, 1}}},
      // y offsets scale with 16/9 so that x and y spacing look equal on screen
      {"Up", kUp, 0.06f, 0.0f, {{1, 0, 0.10666667f, 0, 1}, {3, 0, 0.32f, 0, 1}, {9, 0, 0.96f, 0, 1}}},
      {"Down", kDown, 0.06f, 0.0f, {{1, 0, -0.10666667f, 0, 1}, {3, 0, -0.32f, 0, 1}}},
      {"Diagonal", kDiagonal, 0.06f, 0.0f, {{1, 0.048f, 0.05333333f, 0, 1}, {3, 0.144f, 0.16f, 0, 1}}},
      // d = 0.89^j, y = 0.3 (1 - d)
      {"Depth",
       kDepth,
       0.1f,
       0.0f,
       {{1, 0, 0.033f, 0, 0.89f}, {2, 0, 0.06237f, 0, 0.7921f}, {3, 0, 0.0885093f, 0, 0.704969f}}},
      {"Fan",
       kFan,
       0.1f,
       0.0f,
       {{1, 0, 0, 0.14f, 1}, {2, 0, 0, -0.14f, 1}, {3, 0, 0, 0.28f, 1}, {4, 0, 0, -0.28f, 1}, {5, 0, 0, 0.42f, 1}}},
      // y = sin(0.7 j) * 0.1 * 16/9 * 0.6
      {"Wave at t 0",
       kWave,
       0.1f,
       0.0f,
       {{1, 0.1f, 0.06871655f, 0, 1}, {2, 0.2f, 0.10511464f, 0, 1}, {5, 0.5f, -0.03741688f, 0, 1}}},
      // y = sin(0.7 - 3) * 0.1 * 16/9 * 0.6
      {"Wave at t 1", kWave, 0.1f, 1.0f, {{1, 0.1f, -0.07954189f, 0, 1}}},
      // 12 copies: copy 3 at a quarter turn, copy 6 opposite the live picture
      {"Circle",
       kCircle,
       0.1f,
       0.0f,
       {{3, 0.25f, -0.21333334f, 0, 0.875f}, {6, 0, -0.42666668f, 0, 0.75f}, {9, -0.25f, -0.21333334f, 0, 0.875f}}},
      {"Both Sides",
       kBothSides,
       0.1f,
       0.0f,
       {{1, 0.1f, 0, 0, 1}, {2, -0.1f, 0, 0, 1}, {3, 0.2f, 0, 0, 1}, {4, -0.2f, 0, 0, 1}, {7, 0.4f, 0, 0, 1}}},
      {"index 10 as Both Sides", 10, 0.1f, 0.0f, {{1, 0.1f, 0, 0, 1}, {2, -0.1f, 0, 0, 1}, {3, 0.2f, 0, 0, 1}}},
      {"index -1 as Both Sides", -1, 0.1f, 0.0f, {{1, 0.1f, 0, 0, 1}, {2, -0.1f, 0, 0, 1}}},
  };
  for (const DirectionCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Twelve copies fill eleven slots; the numbers 10 and -1, outside the named directions, are
    // laid out as Both Sides.
    expectCopies(computeCopyTable(layoutFrame(c.direction, c.spacing, kAspect169, c.time), copies(12)), c.expected);
  }
}

TEST(CopyLayout, CircleTurnsWithTime) {
  // a = 2 pi * 3 / 12 + 0.4 * (pi / 0.8) = pi: the quarter-turn copy has moved opposite the live picture
  const CopyTable table = computeCopyTable(layoutFrame(kCircle, 0.1f, kAspect169, 3.9269908f), copies(12));
  expectCopies(table, {{3, 0, -0.42666668f, 0, 0.75f}});
}

TEST(CopyLayout, DirectionsThatIgnoreScaleStep) {
  // At scaleStep 0.08, Depth and Circle keep the scales they have in Directions, while Right and
  // Fan take 1 + 0.08·j, 1.16 for copy 2.
  const struct {
    const char* name;
    int direction;
    Expected copy;
  } cases[] = {
      {"Depth", kDepth, {2, 0, 0.06237f, 0, 0.7921f}},
      {"Circle", kCircle, {6, 0, -0.42666668f, 0, 0.75f}},
      {"Right", kRight, {2, 0.2f, 0, 0, 1.16f}},
      {"Fan", kFan, {2, 0, 0, -0.14f, 1.16f}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    expectCopies(computeCopyTable(layoutFrame(c.direction, 0.1f), copies(12, 0.08f)), {c.copy});
  }
}

TEST(CopyLayout, ScaleStepAndFloor) {
  // Scale is 1 + scaleStep·j raised to a floor of 0.05: 1 - 0.08·11 = 0.12 stays, 1 - 0.08·12 =
  // 0.04 becomes 0.05, and a NaN step also gives 0.05.
  const struct {
    const char* name;
    float scaleStep;
    int j;
    float scale;
  } cases[] = {
      {"shrinking", -0.08f, 3, 0.76f},
      {"copy 11 still above the floor", -0.08f, 11, 0.12f},
      {"copy 12 raised to the floor", -0.08f, 12, 0.05f},
      {"copy 31 raised to the floor", -0.08f, 31, 0.05f},
      {"growing", 0.08f, 3, 1.24f},
      {"not a number lands on the floor", std::numeric_limits<float>::quiet_NaN(), 4, 0.05f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Thirty-two copies, so the slots reach copy 31.
    const CopyTable table = computeCopyTable(layoutFrame(kRight, 0.06f), copies(32, c.scaleStep));
    EXPECT_NEAR(table.scale[c.j - 1], c.scale, kTol);
  }
}

TEST(CopyLayout, FadeGivesPowersOfTheBase) {
  // The fade base fits 1 - 0.9·fade: fade 0.08 gives 0.928, so copy 2 gets 0.928² = 0.861184; fade
  // 1 gives 0.1.
  const struct {
    const char* name;
    float fade;
    std::vector<float> alphas;  // copies 1, 2, 3, 4
  } cases[] = {
      {"fade 0", 0.0f, {1.0f, 1.0f, 1.0f, 1.0f}},
      {"fade 1", 1.0f, {0.1f, 0.01f, 0.001f, 0.0001f}},
      {"default fade", 0.08f, {0.928f, 0.861184f, 0.79917875f, 0.74163788f}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FrameValueInputs in;
    in.fade = c.fade;
    in.outputWidth = 1920;
    in.outputHeight = 1080;
    const CopyTable table = computeCopyTable(computeFrameValues(in), copies(12));
    for (size_t k = 0; k < c.alphas.size(); ++k) {
      // A tolerance relative to the expected alpha, so the check is as strict for 0.0001 as for 1.
      EXPECT_NEAR(table.alpha[k], c.alphas[k], c.alphas[k] * 1e-5f) << "copy " << k + 1;
    }
  }
}

TEST(CopyLayout, FloatSwaysAndDriftsUp) {
  FrameValues f = layoutFrame(kRight, 0.06f);
  f.floatAmount = 0.5f;
  // y = sin(0.9 j) * 0.5 * 0.025 * 16/9 + 0.005 j
  expectCopies(computeCopyTable(f, copies(12)), {{1, 0.06f, 0.02240726f, 0, 1}, {2, 0.12f, 0.03164106f, 0, 1}});

  // Added on top of the direction's own y.
  f.direction = kUp;
  expectCopies(computeCopyTable(f, copies(12)), {{1, 0, 0.10666667f + 0.02240726f, 0, 1}});
}

TEST(CopyLayout, LayersFollowTheRing) {
  // For a full ring, copy j reads the ring's first number less stride·j, modulo layers: 20 - 2 =
  // 18, and 3 - 4 = -1 wraps to 31. A ring still filling stops at layer 0 instead of wrapping: 4 -
  // 2 = 2, then 0 for the rest.
  const struct {
    const char* name;
    RingPosition ring;
    int layers;
    int copyStride;
    std::vector<float> layer;  // copies 1..5
  } cases[] = {
      {"full ring, stride 2", {20, 32}, 32, 2, {18, 16, 14, 12, 10}},
      {"full ring wrapping", {3, 32}, 32, 2, {1, 31, 29, 27, 25}},
      {"filling ring shows its oldest frame", {4, 5}, 32, 2, {2, 0, 0, 0, 0}},
      {"one frame held", {0, 1}, 32, 2, {0, 0, 0, 0, 0}},
      {"stride 1", {10, 32}, 32, 1, {9, 8, 7, 6, 5}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CopyInputs in = copies(12);
    in.ring = c.ring;
    in.layers = c.layers;
    in.copyStride = c.copyStride;
    const CopyTable table = computeCopyTable(layoutFrame(kRight, 0.06f), in);
    for (size_t k = 0; k < c.layer.size(); ++k) EXPECT_EQ(table.layer[k], c.layer[k]) << "copy " << k + 1;
  }
}

TEST(CopyLayout, EntriesBeyondTheCopiesStayZero) {
  for (int copyCount : {2, 12, 32}) {
    SCOPED_TRACE(copyCount);
    FrameValues f = layoutFrame(kDiagonal, 0.1f);
    f.floatAmount = 1.0f;
    CopyInputs in = copies(copyCount, 0.01f);
    in.ring = {5, 32};
    const CopyTable table = computeCopyTable(f, in);
    for (int k = 0; k < kMaxCopyEntries; ++k) {
      SCOPED_TRACE(k);
      // Slots below copyCount - 1 are drawn copies and must be nonzero on Diagonal with a growing
      // scale; every slot from there up to kMaxCopyEntries must be exactly zero.
      if (k < copyCount - 1) {
        EXPECT_GT(table.alpha[k], 0.0f);
        EXPECT_GT(table.scale[k], 1.0f);
        EXPECT_GT(table.offset[2 * k], 0.0f);
        continue;
      }
      EXPECT_EQ(table.layer[k], 0.0f);
      EXPECT_EQ(table.alpha[k], 0.0f);
      EXPECT_EQ(table.scale[k], 0.0f);
      EXPECT_EQ(table.rotation[k], 0.0f);
      EXPECT_EQ(table.offset[2 * k], 0.0f);
      EXPECT_EQ(table.offset[2 * k + 1], 0.0f);
    }
  }
}

TEST(CopyLayout, DrawnCopyCount) {
  const struct {
    // Fewer than two held frames draw no copies; from two on, copyCount - 1 are drawn even when
    // fewer frames are held than copies, as with 12 copies and 2 frames.
    int copyCount, heldFrames, drawn;
  } cases[] = {{12, 0, 0}, {12, 1, 0}, {12, 2, 11}, {2, 5, 1}, {32, 96, 31}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.copyCount << " copies, " << c.heldFrames << " held");
    EXPECT_EQ(drawnCopyCount(c.copyCount, c.heldFrames), c.drawn);
  }
}

TEST(FrameValues, AspectDirectionFadeAndTexel) {
  // Aspect is width over height; heights 0 and 1 both give the width itself.
  const struct {
    const char* name;
    std::uint32_t w, h;
    float aspect;
  } aspects[] = {
      {"16:9", 1920, 1080, 1.7777778f},
      {"4:3", 400, 300, 1.3333334f},
      {"portrait", 1080, 1920, 0.5625f},
      {"height 1 takes the width", 640, 1, 640.0f},
      {"height 0 takes the width", 640, 0, 640.0f},
  };
  for (const auto& c : aspects) {
    SCOPED_TRACE(c.name);
    FrameValueInputs in;
    in.outputWidth = c.w;
    in.outputHeight = c.h;
    EXPECT_FLOAT_EQ(computeFrameValues(in).aspect, c.aspect);
  }

  FrameValueInputs in;
  // Fractional parameters round to the nearest index: direction 4.6 becomes Depth and order 0.6
  // becomes 1; the texel is one over the history size.
  in.direction = 4.6f;
  in.spacing = 0.2f;
  in.fade = 0.08f;
  in.floatAmount = 0.3f;
  in.order = 0.6f;
  in.tint = {0.1f, 0.2f, 0.3f};
  in.historyWidth = 960;
  in.historyHeight = 540;
  in.time = 2.5f;
  const FrameValues f = computeFrameValues(in);
  EXPECT_EQ(f.direction, kDepth);
  EXPECT_FLOAT_EQ(f.spacing, 0.2f);
  EXPECT_NEAR(f.fadeBase, 0.928f, 1e-7f);
  EXPECT_FLOAT_EQ(f.floatAmount, 0.3f);
  EXPECT_FLOAT_EQ(f.time, 2.5f);
  EXPECT_EQ(f.order, 1);
  EXPECT_FLOAT_EQ(f.tint[0], 0.1f);
  EXPECT_FLOAT_EQ(f.tint[1], 0.2f);
  EXPECT_FLOAT_EQ(f.tint[2], 0.3f);
  EXPECT_FLOAT_EQ(f.texel[0], 1.0f / 960.0f);
  EXPECT_FLOAT_EQ(f.texel[1], 1.0f / 540.0f);
}

TEST(FrameValues, PivotByDirection) {
  // Only directions 5 and 6 move the pivot off the centre, 5 to y 0.8 and 6 to y 0; 5.6 rounds to
  // 6.
  const struct {
    float direction;
    float px, py;
  } cases[] = {
      {0.0f, 0.5f, 0.5f}, {5.0f, 0.5f, 0.8f}, {6.0f, 0.5f, 0.0f}, {5.6f, 0.5f, 0.0f},
      {7.0f, 0.5f, 0.5f}, {8.0f, 0.5f, 0.5f}, {9.0f, 0.5f, 0.5f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.direction);
    FrameValueInputs in;
    in.direction = c.direction;
    const FrameValues f = computeFrameValues(in);
    EXPECT_FLOAT_EQ(f.pivot[0], c.px);
    EXPECT_FLOAT_EQ(f.pivot[1], c.py);
  }
}

TEST(FrameValues, DreamSmearBlursAndGlows) {
  // Look 9 forces glow 0.5 and lifts blur to at least 0.5 (0.3 becomes 0.5, 0.8 stays); other
  // looks pass blurOlder through as blur with no glow.
  const struct {
    const char* name;
    float look;
    float blurOlder;
    int lookIndex;
    float blur, glow;
  } cases[] = {
      {"Dream Smear without blur", 9.0f, 0.0f, 9, 0.5f, 0.5f},
      {"Dream Smear below the minimum", 9.0f, 0.3f, 9, 0.5f, 0.5f},
      {"Dream Smear above the minimum", 9.0f, 0.8f, 9, 0.8f, 0.5f},
      {"look 8.6 reads as Dream Smear", 8.6f, 0.0f, 9, 0.5f, 0.5f},
      {"Original", 0.0f, 0.0f, 0, 0.0f, 0.0f},
      {"Original with blur", 0.0f, 0.3f, 0, 0.3f, 0.0f},
      {"Black Silhouettes", 8.0f, 0.7f, 8, 0.7f, 0.0f},
      {"look 4.6 reads as Cyber Blue", 4.6f, 0.2f, 5, 0.2f, 0.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FrameValueInputs in;
    in.look = c.look;
    in.blurOlder = c.blurOlder;
    const FrameValues f = computeFrameValues(in);
    EXPECT_EQ(f.look, c.lookIndex);
    EXPECT_FLOAT_EQ(f.blur, c.blur);
    EXPECT_FLOAT_EQ(f.glow, c.glow);
  }
}

}  // namespace
}  // namespace cloneweave
