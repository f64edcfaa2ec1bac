/*
 * Runs the shared GLSL helpers on the GPU through evaluateGlsl, with no extra source, and compares
 * each result with a hand-worked value or a single-precision C++ reference, within a tolerance set
 * per probe. Each test builds a list of Probe entries. expectProbes sends every expression in one
 * batch and matches results to expectations by position, so a probe's place in the list is what
 * ties its expression to its expectation. Results arrive as vec4, so float and vec3 helpers are
 * widened on both sides: splat or rgb0 in C++, and vec4(..., 0.0) in GLSL. The noise references
 * repeat the shader formulas, so gnoise and fbm can be checked at any point.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "tests/gl/gl_test_helpers.h"
#include "tests/support/glsl_probe.h"

namespace {

using testing_support::evaluateGlsl;
using testing_support::Rgba;
using testing_support::rgbaNear;

// The tests use a tolerance of 0 where the result must come out exact, such as the zero returned
// for tiny alpha or no octaves.
struct Probe {
  std::string expression;  // a GLSL expression that converts to vec4
  Rgba expected;
  float tolerance;
};

// Allowance for results that are exact apart from float rounding.
constexpr float kTight = 1e-5f;

// A float expression converted to vec4 repeats in all four channels, so it is matched by splat. A
// vec3 wrapped as vec4(v, 0.0) is matched by rgb0.
Rgba splat(float v) { return {v, v, v, v}; }
Rgba rgb0(float r, float g, float b) { return {r, g, b, 0.0f}; }

// GLSL smoothstep written out. For edges 0.4 and 0.6001 and x 0.5, t = 0.1 / 0.2001 ≈ 0.49975,
// which gives t²(3 − 2t) ≈ 0.4996.
float smoothstepRef(float edge0, float edge1, float x) {
  const float t = std::clamp((x - edge0) / (edge1 - edge0), 0.0f, 1.0f);
  return t * t * (3.0f - 2.0f * t);
}

class GlslCommonTest : public gl_test::GlTest {
 protected:
  // Every expression is compiled and run in one call. If the result count differs from the probe
  // count, the test stops before indexing and prints the log that evaluateGlsl filled.
  void expectProbes(const std::vector<Probe>& probes) {
    std::vector<std::string> expressions;
    for (const Probe& probe : probes) expressions.push_back(probe.expression);
    std::string log;
    const std::vector<Rgba> values = evaluateGlsl("", expressions, &log);
    ASSERT_EQ(values.size(), probes.size()) << log;
    for (std::size_t i = 0; i < probes.size(); ++i) {
      // Each failure names its own expression, so a bad probe can be found in the batch.
      EXPECT_TRUE(rgbaNear(values[i], probes[i].expected, probes[i].tolerance)) << probes[i].expression;
    }
  }
};

// The three weights sum to 1, so white gives 1. For (0.5, 0.25, 0.1) the weighted sum is 0.1063 +
// 0.1788 + 0.00722 = 0.29232. PI is checked here as another shared definition.
TEST_F(GlslCommonTest, LumaUsesRec709Weights) {
  expectProbes({
      {"luma(vec3(1.0, 0.0, 0.0))", splat(0.2126f), kTight},
      {"luma(vec3(0.0, 1.0, 0.0))", splat(0.7152f), kTight},
      {"luma(vec3(0.0, 0.0, 1.0))", splat(0.0722f), kTight},
      {"luma(vec3(1.0))", splat(1.0f), kTight},
      {"luma(vec3(0.5, 0.25, 0.1))", splat(0.1063f + 0.1788f + 0.00722f), kTight},
      {"PI", splat(3.14159265f), kTight},
  });
}

// Hue is a fraction of a turn: green 1/3, blue 2/3, yellow 1/6, magenta 5/6. Greys, black
// included, must give hue and saturation 0 and value equal to their level. For (0.4, 0.8, 0.8),
// max 0.8 and min 0.4 give saturation 0.4 / 0.8 = 0.5 and the cyan hue 0.5.
TEST_F(GlslCommonTest, Rgb2HsvOnGreysAndHues) {
  expectProbes({
      {"vec4(rgb2hsv(vec3(0.5)), 0.0)", rgb0(0.0f, 0.0f, 0.5f), kTight},
      {"vec4(rgb2hsv(vec3(0.0)), 0.0)", rgb0(0.0f, 0.0f, 0.0f), kTight},
      {"vec4(rgb2hsv(vec3(1.0)), 0.0)", rgb0(0.0f, 0.0f, 1.0f), kTight},
      {"vec4(rgb2hsv(vec3(1.0, 0.0, 0.0)), 0.0)", rgb0(0.0f, 1.0f, 1.0f), kTight},
      {"vec4(rgb2hsv(vec3(0.0, 1.0, 0.0)), 0.0)", rgb0(1.0f / 3.0f, 1.0f, 1.0f), kTight},
      {"vec4(rgb2hsv(vec3(0.0, 0.0, 1.0)), 0.0)", rgb0(2.0f / 3.0f, 1.0f, 1.0f), kTight},
      {"vec4(rgb2hsv(vec3(1.0, 1.0, 0.0)), 0.0)", rgb0(1.0f / 6.0f, 1.0f, 1.0f), kTight},
      {"vec4(rgb2hsv(vec3(1.0, 0.0, 1.0)), 0.0)", rgb0(5.0f / 6.0f, 1.0f, 1.0f), kTight},
      {"vec4(rgb2hsv(vec3(0.4, 0.8, 0.8)), 0.0)", rgb0(0.5f, 0.5f, 0.8f), kTight},
      // Red is largest: hue (g - b) / (6 (max - min)) = 0.25 / 4.8.
      {"vec4(rgb2hsv(vec3(0.9, 0.35, 0.1)), 0.0)", rgb0(0.25f / 4.8f, 0.8f / 0.9f, 0.9f), kTight},
  });
}

// Hue 1.0 must wrap to red like 0.0, and zero saturation must give a grey at the value whatever
// the hue. The round trips must return their input within kTight.
TEST_F(GlslCommonTest, Hsv2RgbAndRoundTrip) {
  expectProbes({
      {"vec4(hsv2rgb(vec3(0.0, 1.0, 1.0)), 0.0)", rgb0(1.0f, 0.0f, 0.0f), kTight},
      {"vec4(hsv2rgb(vec3(1.0 / 3.0, 1.0, 1.0)), 0.0)", rgb0(0.0f, 1.0f, 0.0f), kTight},
      {"vec4(hsv2rgb(vec3(2.0 / 3.0, 1.0, 1.0)), 0.0)", rgb0(0.0f, 0.0f, 1.0f), kTight},
      {"vec4(hsv2rgb(vec3(1.0, 1.0, 1.0)), 0.0)", rgb0(1.0f, 0.0f, 0.0f), kTight},
      {"vec4(hsv2rgb(vec3(0.5, 0.5, 0.8)), 0.0)", rgb0(0.4f, 0.8f, 0.8f), kTight},
      {"vec4(hsv2rgb(vec3(0.25, 0.0, 0.7)), 0.0)", rgb0(0.7f, 0.7f, 0.7f), kTight},
      {"vec4(hsv2rgb(rgb2hsv(vec3(0.9, 0.35, 0.1))), 0.0)", rgb0(0.9f, 0.35f, 0.1f), kTight},
      {"vec4(hsv2rgb(rgb2hsv(vec3(0.2, 0.6, 0.45))), 0.0)", rgb0(0.2f, 0.6f, 0.45f), kTight},
      {"vec4(hsv2rgb(rgb2hsv(vec3(0.3, 0.3, 0.7))), 0.0)", rgb0(0.3f, 0.3f, 0.7f), kTight},
      {"vec4(hsv2rgb(rgb2hsv(vec3(0.6))), 0.0)", rgb0(0.6f, 0.6f, 0.6f), kTight},
  });
}

// unpremul divides colour by alpha: (0.3, 0.15, 0.06) / 0.6 = (0.5, 0.25, 0.1). premul must clamp
// colour before scaling, since (1.5, 0.5, −0.2) at alpha 0.5 becomes (1, 0.5, 0) × 0.5. It must
// also clamp alpha to [0, 1].
TEST_F(GlslCommonTest, PremultipliedHelpers) {
  // over adds dst × (1 − src.a) to src, so (0.2, 0.1, 0, 0.5) over (0.4, 0.6, 0.8, 0.8) gives
  // (0.4, 0.4, 0.4, 0.9). screenBlend is 1 − (1 − a)(1 − b): for 0.2 and 0.5 that is 1 − 0.8 × 0.5
  // = 0.6.
  expectProbes({
      {"unpremul(vec4(0.3, 0.15, 0.06, 0.6))", {0.5f, 0.25f, 0.1f, 0.6f}, kTight},
      // 1e-5 itself is not above the cut: transparent black, not a division by it.
      {"unpremul(vec4(0.5e-5, 0.25e-5, 0.0, 1e-5))", {0.0f, 0.0f, 0.0f, 0.0f}, 0.0f},
      {"unpremul(vec4(1e-5, 0.5e-5, 0.0, 2e-5))", {0.5f, 0.25f, 0.0f, 2e-5f}, kTight},
      {"unpremul(vec4(0.2, 0.1, 0.0, 0.0))", {0.0f, 0.0f, 0.0f, 0.0f}, 0.0f},
      {"premul(vec4(1.5, 0.5, -0.2, 0.5))", {0.5f, 0.25f, 0.0f, 0.5f}, kTight},
      {"premul(vec4(0.5, 0.25, 0.1, 2.0))", {0.5f, 0.25f, 0.1f, 1.0f}, kTight},
      {"premul(vec4(0.5, 0.5, 0.5, -1.0))", {0.0f, 0.0f, 0.0f, 0.0f}, kTight},
      {"over(vec4(0.2, 0.3, 0.4, 1.0), vec4(0.9, 0.8, 0.7, 1.0))", {0.2f, 0.3f, 0.4f, 1.0f}, kTight},
      {"over(vec4(0.2, 0.1, 0.0, 0.5), vec4(0.4, 0.6, 0.8, 0.8))", {0.4f, 0.4f, 0.4f, 0.9f}, kTight},
      {"over(vec4(0.0), vec4(0.4, 0.6, 0.8, 0.8))", {0.4f, 0.6f, 0.8f, 0.8f}, kTight},
      {"median3(vec3(0.2, 0.9, 0.5))", splat(0.5f), kTight},
      {"median3(vec3(0.9, 0.1, 0.2))", splat(0.2f), kTight},
      {"median3(vec3(0.7, 0.3, 0.1))", splat(0.3f), kTight},
      {"vec4(screenBlend(vec3(0.5, 0.2, 0.0), vec3(0.5, 0.5, 1.0)), 0.0)", rgb0(0.75f, 0.6f, 1.0f), kTight},
  });
}

// Mode 0, and the out-of-range modes 7 and −1, return alpha. Mode 5 returns 1 even for empty
// pixels. Modes 1 and 2 compare straight luma with the threshold and scale by alpha, so (0.3, 0.3,
// 0.3, 0.5) unpremultiplies to 0.6 and gives 0.5. Modes 3 and 4 key green and blue.
TEST_F(GlslCommonTest, MatteOfEveryMode) {
  // The soft band runs from threshold − soft to threshold + soft + 0.0001. Luma 0.5 sits mid-band,
  // giving about 0.4996, and mode 2 expects one minus that.
  const float soft = smoothstepRef(0.4f, 0.6001f, 0.5f);        // luma 0.5 inside a 0.1 soft band
  // Green 0.5 stands 0.2 above the other channels. The band from 0.1 to 0.3001 then gives 1 −
  // 0.4996 ≈ 0.5004.
  const float keyed = 1.0f - smoothstepRef(0.1f, 0.3001f, 0.2f);  // key excess 0.2, thr 0.1, soft 0.2
  // With softness 0, luma exactly 0.5 still gives 0, while 0.5002 gives 1, so a value must lie
  // strictly above the threshold to pass.
  expectProbes({
      {"matteOf(vec4(0.3, 0.15, 0.06, 0.6), 0, 0.5, 0.1)", splat(0.6f), kTight},
      {"matteOf(vec4(0.0, 0.0, 0.0, 1e-5), 0, 0.5, 0.1)", splat(0.0f), 0.0f},
      {"matteOf(vec4(0.3, 0.15, 0.06, 0.6), 7, 0.5, 0.1)", splat(0.6f), kTight},
      {"matteOf(vec4(0.3, 0.15, 0.06, 0.6), -1, 0.5, 0.1)", splat(0.6f), kTight},
      {"matteOf(vec4(0.3, 0.15, 0.06, 0.6), 5, 0.5, 0.1)", splat(1.0f), 0.0f},
      {"matteOf(vec4(0.0), 5, 0.5, 0.1)", splat(1.0f), 0.0f},
      {"matteOf(vec4(0.0, 0.0, 0.0, 1e-5), 5, 0.5, 0.1)", splat(1.0f), 0.0f},

      {"matteOf(vec4(0.4, 0.4, 0.4, 1.0), 1, 0.5, 0.0)", splat(0.0f), kTight},
      {"matteOf(vec4(0.5, 0.5, 0.5, 1.0), 1, 0.5, 0.0)", splat(0.0f), kTight},
      {"matteOf(vec4(0.5002, 0.5002, 0.5002, 1.0), 1, 0.5, 0.0)", splat(1.0f), kTight},
      {"matteOf(vec4(0.6, 0.6, 0.6, 1.0), 1, 0.5, 0.0)", splat(1.0f), kTight},
      {"matteOf(vec4(0.3, 0.3, 0.3, 0.5), 1, 0.5, 0.0)", splat(0.5f), kTight},
      {"matteOf(vec4(0.2, 0.2, 0.2, 0.5), 1, 0.5, 0.0)", splat(0.0f), kTight},
      {"matteOf(vec4(0.5, 0.5, 0.5, 1.0), 1, 0.5, 0.1)", splat(soft), kTight},

      {"matteOf(vec4(0.4, 0.4, 0.4, 1.0), 2, 0.5, 0.0)", splat(1.0f), kTight},
      {"matteOf(vec4(0.6, 0.6, 0.6, 1.0), 2, 0.5, 0.0)", splat(0.0f), kTight},
      {"matteOf(vec4(0.2, 0.2, 0.2, 0.5), 2, 0.5, 0.0)", splat(0.5f), kTight},
      {"matteOf(vec4(0.0), 2, 0.5, 0.0)", splat(0.0f), kTight},
      {"matteOf(vec4(0.5, 0.5, 0.5, 1.0), 2, 0.5, 0.1)", splat(1.0f - soft), kTight},

      {"matteOf(vec4(0.0, 1.0, 0.0, 1.0), 3, 0.1, 0.2)", splat(0.0f), kTight},
      {"matteOf(vec4(0.5, 0.5, 0.5, 1.0), 3, 0.1, 0.2)", splat(1.0f), kTight},
      {"matteOf(vec4(0.0, 0.0, 1.0, 1.0), 3, 0.1, 0.2)", splat(1.0f), kTight},
      {"matteOf(vec4(0.3, 0.5, 0.3, 1.0), 3, 0.1, 0.2)", splat(keyed), 1e-4f},
      // The key reads the straight colour: (0.3, 0.5, 0.3) again, at alpha 0.5.
      {"matteOf(vec4(0.15, 0.25, 0.15, 0.5), 3, 0.1, 0.2)", splat(keyed * 0.5f), 1e-4f},
      {"matteOf(vec4(0.25, 0.25, 0.25, 0.5), 3, 0.1, 0.2)", splat(0.5f), kTight},

      {"matteOf(vec4(0.0, 0.0, 1.0, 1.0), 4, 0.1, 0.2)", splat(0.0f), kTight},
      {"matteOf(vec4(0.5, 0.5, 0.5, 1.0), 4, 0.1, 0.2)", splat(1.0f), kTight},
      {"matteOf(vec4(0.0, 1.0, 0.0, 1.0), 4, 0.1, 0.2)", splat(1.0f), kTight},
      {"matteOf(vec4(0.3, 0.3, 0.5, 1.0), 4, 0.1, 0.2)", splat(keyed), 1e-4f},
  });
}

// Mode 3 caps green at the larger of red and blue, so 0.9 drops to 0.3. Mode 4 does the same to
// blue. A key channel already below the cap is left alone, as is every colour in the other modes.
TEST_F(GlslCommonTest, DespillCapsOnlyTheKeyChannel) {
  expectProbes({
      {"vec4(despill(vec3(0.2, 0.9, 0.3), 3), 0.0)", rgb0(0.2f, 0.3f, 0.3f), kTight},
      {"vec4(despill(vec3(0.5, 0.2, 0.3), 3), 0.0)", rgb0(0.5f, 0.2f, 0.3f), kTight},
      {"vec4(despill(vec3(0.2, 0.3, 0.9), 4), 0.0)", rgb0(0.2f, 0.3f, 0.3f), kTight},
      {"vec4(despill(vec3(0.2, 0.9, 0.3), 4), 0.0)", rgb0(0.2f, 0.9f, 0.3f), kTight},
      {"vec4(despill(vec3(0.2, 0.9, 0.3), 0), 0.0)", rgb0(0.2f, 0.9f, 0.3f), kTight},
      {"vec4(despill(vec3(0.2, 0.9, 0.3), 1), 0.0)", rgb0(0.2f, 0.9f, 0.3f), kTight},
      {"vec4(despill(vec3(0.2, 0.3, 0.9), 5), 0.0)", rgb0(0.2f, 0.3f, 0.9f), kTight},
  });
}

// The noise, written out from its formulas in single precision.
float fract(float x) { return x - std::floor(x); }

// The hash in float, step by step, so the GPU result can be matched at any point. Its constants
// must match the shader's exactly.
std::array<float, 2> hash22Ref(float px, float py) {
  float q[3] = {fract(px * 0.1031f), fract(py * 0.1030f), fract(px * 0.0973f)};
  const float d = q[0] * (q[1] + 33.33f) + q[1] * (q[2] + 33.33f) + q[2] * (q[0] + 33.33f);
  for (float& c : q) c += d;
  return {fract((q[0] + q[1]) * q[2]), fract((q[0] + q[2]) * q[1])};
}

// Quintic fade 6f⁵ − 15f⁴ + 10f³ on each axis. Each corner's hash is mapped to [−1, 1] and dotted
// with the offset to that corner, then the four are blended bilinearly and scaled by 1.4.
float gnoiseRef(float px, float py) {
  const float ix = std::floor(px), iy = std::floor(py);
  const float fx = px - ix, fy = py - iy;
  const float ux = fx * fx * fx * (fx * (6.0f * fx - 15.0f) + 10.0f);
  const float uy = fy * fy * fy * (fy * (6.0f * fy - 15.0f) + 10.0f);
  auto corner = [&](float ox, float oy) {
    const std::array<float, 2> h = hash22Ref(ix + ox, iy + oy);
    return (h[0] * 2.0f - 1.0f) * (fx - ox) + (h[1] * 2.0f - 1.0f) * (fy - oy);
  };
  const float a = corner(0, 0), b = corner(1, 0), c = corner(0, 1), d = corner(1, 1);
  const float bottom = a + (b - a) * ux, top = c + (d - c) * ux;
  return 1.4f * (bottom + (top - bottom) * uy);
}

// Weights start at 0.5 and halve each octave, while the point is scaled by 2.03 and shifted. Zero
// or negative octave counts skip the loop and return 0.
float fbmRef(float px, float py, int octaves) {
  float s = 0.0f, a = 0.5f;
  for (int i = 0; i < octaves; ++i) {
    s += a * gnoiseRef(px, py);
    px = px * 2.03f + 17.1f;
    py = py * 2.03f + 9.2f;
    a *= 0.5f;
  }
  return s;
}

TEST_F(GlslCommonTest, GradientNoiseAndItsOctaves) {
  // The hashes turn values near 100 into their fractions, so the last bits of a fused
  // multiply-add show; a wrong constant or corner moves results by tenths.
  constexpr float kNoise = 1e-3f;
  const std::array<float, 2> h = hash22Ref(3.0f, 5.0f);
  // The exact zero for 20 octaves minus 8 requires the shader to stop at eight octaves, however
  // many are asked for.
  expectProbes({
      {"vec4(hash22(vec2(3.0, 5.0)), 0.0, 0.0)", {h[0], h[1], 0.0f, 0.0f}, kNoise},
      {"gnoise(vec2(0.37, 1.61))", splat(gnoiseRef(0.37f, 1.61f)), kNoise},
      {"gnoise(vec2(12.3, -4.7))", splat(gnoiseRef(12.3f, -4.7f)), kNoise},
      // At a lattice point every corner's offset is zero or is weighted zero.
      {"gnoise(vec2(3.0, -2.0))", splat(0.0f), kTight},
      {"fbm(vec2(0.37, 1.61), 0)", splat(0.0f), 0.0f},
      {"fbm(vec2(0.37, 1.61), -3)", splat(0.0f), 0.0f},
      {"fbm(vec2(0.37, 1.61), 1)", splat(0.5f * gnoiseRef(0.37f, 1.61f)), kNoise},
      {"fbm(vec2(0.37, 1.61), 3)", splat(fbmRef(0.37f, 1.61f, 3)), kNoise},
      {"fbm(vec2(0.37, 1.61), 8)", splat(fbmRef(0.37f, 1.61f, 8)), kNoise},
      {"fbm(vec2(0.37, 1.61), 20) - fbm(vec2(0.37, 1.61), 8)", splat(0.0f), 0.0f},
  });
}

TEST_F(GlslCommonTest, FbmSumsExactlyEightOctaves) {
  // The eighth octave weighs 1/256, too little to tell from the reference above.
  std::string log;
  const std::vector<Rgba> values = evaluateGlsl(
      "", {"fbm(vec2(0.37, 1.61), 8) - fbm(vec2(0.37, 1.61), 7)", "fbm(vec2(0.37, 1.61), 9) - fbm(vec2(0.37, 1.61), 8)"},
      &log);
  ASSERT_EQ(values.size(), 2u) << log;
  // The eighth octave must add something, while the ninth adds exactly nothing. Together these pin
  // the cap at eight.
  EXPECT_GT(std::fabs(values[0][0]), 1e-6f);
  EXPECT_EQ(values[1][0], 0.0f);
}

}  // namespace
