// What the copies, the live picture and the background look like: every look on the
// delayed copies and on a styled front copy, every background, and "Mix". The
// expected colours come from the looks' formulas, worked out here in double
// precision at each copy's age.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "tests/support/effect_fixture.h"
#include "tests/support/effect_scene.h"
#include "tests/support/effect_trail_model.h"

namespace {

using testing_support::Colour;
using testing_support::EffectTest;
using testing_support::ExpectedRing;
using testing_support::SceneSquare;
using testing_support::TrailScene;
namespace param = testing_support::param;

using Rgb = std::array<double, 3>;

constexpr int kTolerance = 2;
constexpr int kCopies = 4;
constexpr float kFade = 0.5f;             // copy j is (1 - 0.9 x 0.5)^j = 0.55^j opaque
constexpr Rgb kTint = {1.0, 0.35, 0.75};  // the default "Tint Color"

// --- The looks' formulas ------------------------------------------------------------

double luma(const Rgb& c) { return 0.2126 * c[0] + 0.7152 * c[1] + 0.0722 * c[2]; }

Rgb mixRgb(const Rgb& a, const Rgb& b, double t) {
  return {a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t, a[2] + (b[2] - a[2]) * t};
}

Rgb times(const Rgb& c, double factor) { return {c[0] * factor, c[1] * factor, c[2] * factor}; }

Rgb heat(double t) {
  const Rgb stops[5] = {{0.04, 0.03, 0.38}, {0.36, 0.05, 0.78}, {0.96, 0.16, 0.56}, {1.0, 0.5, 0.1}, {1.0, 0.94, 0.35}};
  t = std::clamp(t, 0.0, 1.0);
  const int interval = std::min(static_cast<int>(t / 0.25), 3);
  return mixRgb(stops[interval], stops[interval + 1], (t - 0.25 * interval) / 0.25);
}

Rgb hsvToRgb(double hue, double saturation, double value) {
  Rgb rgb;
  const double shifts[3] = {1.0, 2.0 / 3.0, 1.0 / 3.0};
  for (int c = 0; c < 3; ++c) {
    const double shifted = hue + shifts[c];
    const double p = std::abs((shifted - std::floor(shifted)) * 6.0 - 3.0);
    rgb[c] = value * (1.0 + (std::clamp(p - 1.0, 0.0, 1.0) - 1.0) * saturation);
  }
  return rgb;
}

Rgb lookColour(int look, const Rgb& rgb, double age, double idx, double time) {
  const double l = luma(rgb);
  switch (look) {
    case 0:
      return times(rgb, 1.0 - 0.28 * age);
    case 1:
      return heat(l * 0.85 + 0.15 - age * 0.25);
    case 2:
      return times(mixRgb(rgb, {l * 0.85, l * 0.95, l * 1.1}, age), 1.0 - 0.2 * age);
    case 3: {
      const double hue = idx * 0.07 + time * 0.08;
      return times(hsvToRgb(hue - std::floor(hue), 0.85, 1.0), 0.45 + 0.75 * l);
    }
    case 4:
      return times({l, l, l}, 1.0 - 0.5 * age);
    case 5:
      return times(mixRgb({0.3, 0.95, 1.0}, {0.1, 0.2, 0.9}, age), 0.35 + 0.8 * l);
    case 6:
      return times(mixRgb({0.95, 0.1, 0.12}, {0.35, 0.0, 0.04}, age), 0.6 + 0.5 * l);
    case 7:
      return kTint;
    case 8: {
      const double g = 0.02 + 0.08 * l;
      return {g, g, g};
    }
    case 9:
      return times(mixRgb(rgb, kTint, 0.35 + 0.4 * age), 1.0 + 0.4 * (1.0 - age));
    default:
      return rgb;
  }
}

Rgb clamped(const Rgb& c) {
  return {std::clamp(c[0], 0.0, 1.0), std::clamp(c[1], 0.0, 1.0), std::clamp(c[2], 0.0, 1.0)};
}

// --- Looks --------------------------------------------------------------------------

constexpr hosting::Rgba8 kSquareColour = {204, 153, 102, 255};
constexpr Rgb kSquareRgb = {0.8, 0.6, 0.4};

struct LookCase {
  const char* name;
  int look;
};

void PrintTo(const LookCase& c, std::ostream* out) { *out << c.name; }

const LookCase kLooks[] = {
    {"Original", 0},  {"HeatMap", 1},    {"GhostFade", 2},   {"NeonRainbow", 3},      {"Mono", 4},
    {"CyberBlue", 5}, {"RedShadows", 6}, {"GlowOutline", 7}, {"BlackSilhouettes", 8}, {"DreamSmear", 9}};

// A still square at (40, 40), its copies 20 and 40 pixels to the right, over the
// "Transparent" background, with the front copy "Styled Like Clones".
class LookTest : public EffectTest, public ::testing::WithParamInterface<LookCase> {};

TEST_P(LookTest, ColoursTheCopiesAndAStyledFrontCopy) {
  const int look = GetParam().look;
  setParam(param::kLook, static_cast<float>(look));
  setParam(param::kCopies, kCopies);
  setParam(param::kSpacing, 0.125f);
  setParam(param::kFade, kFade);
  setParam(param::kBackground, 2.0f);
  setParam(param::kFrontCopy, 1.0f);
  hosting::Image out;
  for (int f = 0; f < 6; ++f) out = frame(testing_support::sceneImage(160, 90, {{40, 40, 10, kSquareColour}}));

  const double glow = look == 9 ? 0.5 : 0.0;
  for (int j = 1; j <= 2; ++j) {
    const double alpha = std::pow(static_cast<double>(1.0f - 0.9f * kFade), j);
    const std::uint32_t left = 40 + 20 * static_cast<std::uint32_t>(j);
    if (look == 7) {
      // "Glow Outline" keeps only the edge of the copy's matte, in the tint.
      const Rgb edge = times(kTint, alpha);
      EXPECT_TRUE(testing_support::coloursNear(
          out.at(left, 45), testing_support::bytesOf({edge[0], edge[1], edge[2], alpha}), kTolerance))
          << "edge of copy " << j;
      EXPECT_TRUE(testing_support::coloursNear(out.at(left + 5, 45), {0, 0, 0, 0}, kTolerance))
          << "inside of copy " << j;
      continue;
    }
    const Rgb colour = clamped(lookColour(look, kSquareRgb, j / 4.0, j, effectTime));
    Colour expected{0.0, 0.0, 0.0, alpha};
    for (int c = 0; c < 3; ++c) {
      // "Dream Smear" brightens the trail by 30 % and lets it pass its alpha by 0.3.
      expected[c] = std::min(colour[c] * alpha * (1.0 + glow * 0.6), alpha + 0.6 * glow);
    }
    EXPECT_TRUE(testing_support::coloursNear(out.at(left + 5, 45), testing_support::bytesOf(expected), kTolerance))
        << "copy " << j << " is " << ::testing::PrintToString(out.at(left + 5, 45)) << ", expected "
        << ::testing::PrintToString(testing_support::bytesOf(expected));
  }

  // The styled front copy is the look at age 0; an outline falls back to "Original".
  const Rgb front = clamped(lookColour(look == 7 ? 0 : look, kSquareRgb, 0.0, 0.0, effectTime));
  const hosting::Rgba8 expectedFront = testing_support::bytesOf({front[0], front[1], front[2], 1.0});
  EXPECT_TRUE(testing_support::coloursNear(out.at(45, 45), expectedFront, kTolerance))
      << "front copy is " << ::testing::PrintToString(out.at(45, 45)) << ", expected "
      << ::testing::PrintToString(expectedFront);
}

INSTANTIATE_TEST_SUITE_P(Looks, LookTest, ::testing::ValuesIn(kLooks),
                         [](const auto& info) { return std::string(info.param.name); });

// --- Backgrounds --------------------------------------------------------------------

// A white square on an opaque dark backdrop, keyed as "Bright Subject": the backdrop
// is outside the matte, the square inside it. The front copy is hidden, so the
// square's own place shows what the background leaves there.
constexpr hosting::Rgba8 kBackdrop = {20, 30, 60, 255};

struct BackgroundCase {
  const char* name;
  int background;
  Colour farAway;        // at (10, 10), where nothing else is drawn
  Colour behindSubject;  // at the live square
};

void PrintTo(const BackgroundCase& c, std::ostream* out) { *out << c.name; }

const Colour kBackdropColour = {20 / 255.0, 30 / 255.0, 60 / 255.0, 1.0};
const Colour kHeatGradientLow = {0.03 + 0.27 * 10.5 / 90, 0.02 + 0.02 * 10.5 / 90, 0.3 + 0.25 * 10.5 / 90, 1.0};
const Colour kHeatGradientMiddle = {0.03 + 0.27 * 45.5 / 90, 0.02 + 0.02 * 45.5 / 90, 0.3 + 0.25 * 45.5 / 90, 1.0};

const BackgroundCase kBackgrounds[] = {
    {"InputBackground", 0, kBackdropColour, {0.0, 0.0, 0.0, 0.0}},
    {"Black", 1, {0.0, 0.0, 0.0, 1.0}, {0.0, 0.0, 0.0, 1.0}},
    {"Transparent", 2, {0.0, 0.0, 0.0, 0.0}, {0.0, 0.0, 0.0, 0.0}},
    {"HeatGradient", 3, kHeatGradientLow, kHeatGradientMiddle},
    {"CustomColor", 4, {0.55, 0.04, 0.05, 1.0}, {0.55, 0.04, 0.05, 1.0}},
    {"FullInputPicture", 5, kBackdropColour, {1.0, 1.0, 1.0, 1.0}},
};

class BackgroundTest : public EffectTest, public ::testing::WithParamInterface<BackgroundCase> {};

TEST_P(BackgroundTest, LiesUnderTheCopies) {
  const BackgroundCase& c = GetParam();
  setParam(param::kBackground, static_cast<float>(c.background));
  setParam(param::kSubjectKey, 1.0f);
  setParam(param::kFrontCopy, 2.0f);
  setParam(param::kCopies, kCopies);
  setParam(param::kSpacing, 0.125f);
  setParam(param::kFade, kFade);
  hosting::Image out;
  for (int f = 0; f < 6; ++f) {
    out = frame(testing_support::sceneImage(160, 90, {{40, 40, 10, {255, 255, 255, 255}}}, kBackdrop));
  }
  EXPECT_TRUE(testing_support::coloursNear(out.at(10, 10), testing_support::bytesOf(c.farAway), kTolerance))
      << "far from the square: " << ::testing::PrintToString(out.at(10, 10));
  EXPECT_TRUE(testing_support::coloursNear(out.at(45, 45), testing_support::bytesOf(c.behindSubject), kTolerance))
      << "behind the subject: " << ::testing::PrintToString(out.at(45, 45));

  // Copy 1, "Original" white at age 1/4 and 0.55 opaque, over what the background
  // has at its place (the backdrop is outside the matte there).
  const Colour behindCopy = c.background == 3                        ? kHeatGradientMiddle
                            : c.background == 0 || c.background == 5 ? kBackdropColour
                                                                     : c.farAway;
  const Colour copy = testing_support::over({0.93 * 0.55, 0.93 * 0.55, 0.93 * 0.55, 0.55}, behindCopy);
  EXPECT_TRUE(testing_support::coloursNear(out.at(65, 45), testing_support::bytesOf(copy), kTolerance))
      << "copy 1: " << ::testing::PrintToString(out.at(65, 45));
}

INSTANTIATE_TEST_SUITE_P(Backgrounds, BackgroundTest, ::testing::ValuesIn(kBackgrounds),
                         [](const auto& info) { return std::string(info.param.name); });

// --- Mix ----------------------------------------------------------------------------

TEST_F(EffectTest, MixZeroGivesTheInputUnchanged) {
  setParam(param::kSpacing, 0.125f);
  auto input = [](int f) {
    // A faint backdrop that the key keeps in part, so that the copies carry it too.
    return testing_support::sceneImage(160, 90, {{10 + 3 * f, 30, 12, {230, 120, 40, 255}}}, {10, 20, 30, 40});
  };
  hosting::Image out;
  for (int f = 0; f < 7; ++f) out = frame(input(f));
  ASSERT_GT(testing_support::countDifferencesOutside(out, input(6), {}, 2), 100) << "no trail at \"Mix\" 1";

  setParam(param::kMix, 0.0f);
  EXPECT_EQ(frame(input(7)).pixels, input(7).pixels);
}

TEST_F(EffectTest, MixHalfAveragesTheInputAndTheComposite) {
  setParam(param::kMix, 0.5f);
  setParam(param::kCopies, kCopies);
  setParam(param::kSpacing, 0.125f);
  setParam(param::kFade, 0.0f);
  TrailScene scene;
  scene.layout.spacing = 0.125f;
  scene.layout.copyCount = kCopies;
  scene.layout.aspect = 160.0f / 90.0f;
  scene.squareOf = [](int f) { return SceneSquare{10 + 3 * f, 40, 10, {255, 255, 255, 255}}; };
  ExpectedRing ring(16);
  hosting::Image in, out;
  for (int f = 0; f < 7; ++f) {
    in = testing_support::sceneImage(160, 90, {scene.squareOf(f)});
    out = frame(in);
    ring.capture(f);
  }
  scene.layout.time = effectTime;
  testing_support::ExpectedPicture expected = testing_support::expectTrail(scene, ring, 6);
  for (std::uint32_t y = 0; y < 90; ++y) {
    for (std::uint32_t x = 0; x < 160; ++x) {
      const Colour input = testing_support::colourOf(in.at(x, y));
      Colour& pixel = expected.at(x, y);
      for (int c = 0; c < 4; ++c) pixel[c] = 0.5 * (input[c] + pixel[c]);
    }
  }
  EXPECT_TRUE(testing_support::matchesPicture(out, expected, kTolerance));
  EXPECT_TRUE(
      testing_support::findColour(out, testing_support::bytesOf({0.465, 0.465, 0.465, 0.5}), kTolerance).has_value())
      << "copy 1 at half strength";
}

}  // namespace
