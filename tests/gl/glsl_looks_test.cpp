/*
 * Checks the GLSL look functions in cloneweave::lookSource against C++ references in single
 * precision: the five-stop heat palette and lookColor for every look index. heatRef, hsvRef and
 * lookRef produce the expected colours. Each GLSL literal is printed from the same float with
 * glslFloat, so both sides start from the same inputs. expectProbes wraps each vec3 expression as
 * vec4(..., 1.0) and evaluates the whole list in one batch, with the look source supplied to
 * evaluateGlsl.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "effects/cloneweave/look.glsl.h"
#include "tests/gl/gl_test_helpers.h"
#include "tests/support/glsl_probe.h"

namespace {

using testing_support::evaluateGlsl;
using testing_support::Rgba;
using testing_support::rgbaNear;
using Vec3 = std::array<float, 3>;

// Per-channel allowance for float differences between the GPU and these references.
constexpr float kTolerance = 2e-5f;

// Palette stops at t = 0, 0.25, 0.5, 0.75 and 1.
constexpr Vec3 kC0 = {0.04f, 0.03f, 0.38f};
constexpr Vec3 kC1 = {0.36f, 0.05f, 0.78f};
constexpr Vec3 kC2 = {0.96f, 0.16f, 0.56f};
constexpr Vec3 kC3 = {1.0f, 0.5f, 0.1f};
constexpr Vec3 kC4 = {1.0f, 0.94f, 0.35f};

Vec3 mix3(const Vec3& a, const Vec3& b, float t) {
  return {a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t, a[2] + (b[2] - a[2]) * t};
}
Vec3 scale3(const Vec3& a, float s) { return {a[0] * s, a[1] * s, a[2] * s}; }
float luma(const Vec3& c) { return 0.2126f * c[0] + 0.7152f * c[1] + 0.0722f * c[2]; }

// Clamps t to [0, 1], picks its quarter and blends linearly inside it. For t = 0.3, the local
// weight is 0.2 between kC1 and kC2, giving (0.48, 0.072, 0.736).
Vec3 heatRef(float t) {
  t = std::fmin(std::fmax(t, 0.0f), 1.0f);
  if (t < 0.25f) return mix3(kC0, kC1, t / 0.25f);
  if (t < 0.5f) return mix3(kC1, kC2, (t - 0.25f) / 0.25f);
  if (t < 0.75f) return mix3(kC2, kC3, (t - 0.5f) / 0.25f);
  return mix3(kC3, kC4, (t - 0.75f) / 0.25f);
}

// The textbook six-sector conversion, so the look is checked against HSV itself
// rather than against the library's branch-free formula.
Vec3 hsvRef(float h, float s, float v) {
  // h is wrapped to [0, 1) first, so hues outside that range still map to sectors 0 to 5. The % 6
  // sends a wrap that rounds up to exactly 1 back to sector 0.
  const float h6 = (h - std::floor(h)) * 6.0f;
  const int sector = static_cast<int>(std::floor(h6)) % 6;
  const float f = h6 - std::floor(h6);
  const float p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
  switch (sector) {
    case 0: return {v, t, p};
    case 1: return {q, v, p};
    case 2: return {p, v, t};
    case 3: return {p, q, v};
    case 4: return {t, p, v};
    default: return {v, p, q};
  }
}

// Only look 3 reads idx and time, and only looks 7 and 9 read tint. Indices outside 0 to 9 return
// the input colour.
Vec3 lookRef(int look, const Vec3& rgb, float age, float idx, float time, const Vec3& tint) {
  const float L = luma(rgb);
  switch (look) {
    case 0: return scale3(rgb, 1 - 0.28f * age);
    // White at age 0 gives 0.85 + 0.15 = 1, the last stop. Black at age 1 gives −0.1, which clamps
    // to the first stop.
    case 1: return heatRef(L * 0.85f + 0.15f - age * 0.25f);
    case 2: return scale3(mix3(rgb, {L * 0.85f, L * 0.95f, L * 1.1f}, age), 1 - 0.2f * age);
    case 3: {
      // For idx 3 and time 1.7 the hue is 0.21 + 0.136 = 0.346. Whole turns are removed before the
      // conversion.
      const float hue = idx * 0.07f + time * 0.08f;
      return scale3(hsvRef(hue - std::floor(hue), 0.85f, 1.0f), 0.45f + 0.75f * L);
    }
    case 4: return scale3({L, L, L}, 1 - 0.5f * age);
    case 5: return scale3(mix3({0.3f, 0.95f, 1.0f}, {0.1f, 0.2f, 0.9f}, age), 0.35f + 0.8f * L);
    case 6: return scale3(mix3({0.95f, 0.1f, 0.12f}, {0.35f, 0.0f, 0.04f}, age), 0.6f + 0.5f * L);
    case 7: return tint;
    case 8: {
      const float g = 0.02f + 0.08f * L;
      return {g, g, g};
    }
    // White blended with tint (0, 0.5, 1) at age 0 uses weight 0.35, giving (0.65, 0.825, 1). The
    // factor 1.4 then makes it (0.91, 1.155, 1.4), with no clamp.
    case 9: return scale3(mix3(rgb, tint, 0.35f + 0.4f * age), 1 + 0.4f * (1 - age));
    default: return rgb;
  }
}

// %.9g prints enough digits to reproduce the float. Whole numbers such as "3" get ".0" so GLSL
// reads a float literal, while text such as "1e-05" already has its exponent and is left as it is.
std::string glslFloat(float v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.9g", v);
  std::string s = text;
  if (s.find_first_of(".e") == std::string::npos) s += ".0";
  return s;
}

std::string glslVec3(const Vec3& v) {
  return "vec3(" + glslFloat(v[0]) + ", " + glslFloat(v[1]) + ", " + glslFloat(v[2]) + ")";
}

// expected is only RGB; expectProbes adds alpha 1 to match the wrapper.
struct Probe {
  std::string expression;
  Vec3 expected;
};

class GlslLooksTest : public gl_test::GlTest {
 protected:
  void expectProbes(const std::vector<Probe>& probes) {
    std::vector<std::string> expressions;
    // The fourth channel is fixed at 1, so it can be checked exactly like the others.
    for (const Probe& probe : probes) expressions.push_back("vec4(" + probe.expression + ", 1.0)");
    std::string log;
    const std::vector<Rgba> values = evaluateGlsl(cloneweave::lookSource, expressions, &log);
    ASSERT_EQ(values.size(), probes.size()) << log;
    for (std::size_t i = 0; i < probes.size(); ++i) {
      const Vec3& e = probes[i].expected;
      EXPECT_TRUE(rgbaNear(values[i], {e[0], e[1], e[2], 1.0f}, kTolerance)) << probes[i].expression;
    }
  }
};

Probe heatProbe(float t, const Vec3& expected) { return {"heat(" + glslFloat(t) + ")", expected}; }

TEST_F(GlslLooksTest, HeatPaletteStopsBlendsAndClamps) {
  expectProbes({
      heatProbe(0.0f, kC0),
      heatProbe(0.25f, kC1),
      heatProbe(0.5f, kC2),
      heatProbe(0.75f, kC3),
      heatProbe(1.0f, kC4),
      heatProbe(-0.5f, kC0),
      heatProbe(1.7f, kC4),
      heatProbe(0.125f, {0.2f, 0.04f, 0.58f}),
      heatProbe(0.3f, {0.48f, 0.072f, 0.736f}),
      heatProbe(0.6f, {0.976f, 0.296f, 0.376f}),
      heatProbe(0.9f, {1.0f, 0.764f, 0.25f}),
  });
}

// The expression and its reference value are built from the same floats, so the only difference
// left is in the arithmetic.
Probe lookProbe(int look, const Vec3& rgb, float age, float idx, float time, const Vec3& tint) {
  return {"lookColor(" + std::to_string(look) + ", " + glslVec3(rgb) + ", " + glslFloat(age) + ", " + glslFloat(idx) +
              ", " + glslFloat(time) + ", " + glslVec3(tint) + ")",
          lookRef(look, rgb, age, idx, time, tint)};
}

TEST_F(GlslLooksTest, EveryLookAtSeveralAges) {
  const Vec3 tint = {0.9f, 0.2f, 0.5f};
  std::vector<Probe> probes;
  // 12 and −1 fall outside the look range and must return the input colour.
  for (int look : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 12, -1}) {
    for (const Vec3& rgb : {Vec3{0.6f, 0.3f, 0.9f}, Vec3{0.2f, 0.7f, 0.4f}}) {
      for (float age : {0.0f, 0.4f, 0.9f}) {
        probes.push_back(lookProbe(look, rgb, age, 3.0f, 1.7f, tint));
      }
    }
  }
  expectProbes(probes);
}

TEST_F(GlslLooksTest, LookEdgeCasesWorkedByHand) {
  const Vec3 tint = {0.9f, 0.2f, 0.5f};
  const Vec3 white = {1.0f, 1.0f, 1.0f};
  const Vec3 black = {0.0f, 0.0f, 0.0f};
  const Vec3 rgb = {0.6f, 0.3f, 0.9f};
  // For (0.6, 0.3, 0.9) this gives 0.12756 + 0.21456 + 0.06498 = 0.4071, so neonShade ≈ 0.7553.
  const float L = 0.2126f * 0.6f + 0.7152f * 0.3f + 0.0722f * 0.9f;
  const float neonShade = 0.45f + 0.75f * L;
  // Time 12.5 adds exactly one turn, so it must match time 0. For black at idx 5 the hue is 0.35,
  // which is sector 2 with f = 0.1, giving (0.15, 1, 0.235) at shade 0.45.
  expectProbes({
      {"lookColor(0, vec3(0.6, 0.3, 0.9), 0.0, 0.0, 0.0, vec3(0.0))", rgb},
      {"lookColor(1, vec3(1.0), 0.0, 1.0, 0.0, vec3(0.0))", kC4},
      {"lookColor(1, vec3(0.0), 1.0, 1.0, 0.0, vec3(0.0))", kC0},
      {"lookColor(4, vec3(0.6, 0.3, 0.9), 0.0, 1.0, 0.0, vec3(0.0))", {L, L, L}},
      {"lookColor(8, vec3(1.0), 0.5, 1.0, 0.0, vec3(0.0))", {0.1f, 0.1f, 0.1f}},
      {"lookColor(7, vec3(0.6, 0.3, 0.9), 0.5, 2.0, 3.0, vec3(0.9, 0.2, 0.5))", tint},
      // Dream Smear on the front copy: 35 % tint, brightened by 40 %, not clamped here.
      {"lookColor(9, vec3(1.0), 0.0, 0.0, 0.0, vec3(0.0, 0.5, 1.0))", {0.91f, 1.155f, 1.4f}},
      {"lookColor(9, vec3(0.0), 1.0, 0.0, 0.0, vec3(1.0))", {0.75f, 0.75f, 0.75f}},
      // Neon: hue 0.07 per copy plus 0.08 per second; at full value and saturation
      // 0.85 the smallest channel is 0.15.
      {"lookColor(3, vec3(0.6, 0.3, 0.9), 0.3, 0.0, 0.0, vec3(0.0))", scale3({1.0f, 0.15f, 0.15f}, neonShade)},
      {"lookColor(3, vec3(0.6, 0.3, 0.9), 0.3, 0.0, 12.5, vec3(0.0))", scale3({1.0f, 0.15f, 0.15f}, neonShade)},
      {"lookColor(3, vec3(0.6, 0.3, 0.9), 0.3, 0.0, 2.5, vec3(0.0))", scale3(hsvRef(0.2f, 0.85f, 1.0f), neonShade)},
      {"lookColor(3, vec3(0.6, 0.3, 0.9), 0.3, 1.0, 0.0, vec3(0.0))", scale3(hsvRef(0.07f, 0.85f, 1.0f), neonShade)},
      {"lookColor(3, vec3(0.6, 0.3, 0.9), 0.3, 2.0, 0.0, vec3(0.0))", scale3(hsvRef(0.14f, 0.85f, 1.0f), neonShade)},
      {"lookColor(3, vec3(0.0), 0.3, 5.0, 0.0, vec3(0.0))", scale3({0.15f, 1.0f, 1.0f - 0.85f * 0.9f}, 0.45f)},
      {"lookColor(12, vec3(0.6, 0.3, 0.9), 0.7, 4.0, 1.0, vec3(0.0))", rgb},
      {"lookColor(-1, vec3(1.0), 0.7, 4.0, 1.0, vec3(0.0))", white},
      {"lookColor(12, vec3(0.0), 0.7, 4.0, 1.0, vec3(1.0))", black},
  });
}

}  // namespace
