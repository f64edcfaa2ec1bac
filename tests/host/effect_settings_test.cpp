// The sliders and option values that the other end-to-end tests leave alone: each
// slider moved off its default changes the whole output as its formula says, and an
// option value between two indices picks the nearest option.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/effect_fixture.h"
#include "tests/support/effect_scene.h"
#include "tests/support/effect_trail_model.h"

namespace {

using testing_support::EffectTest;
using testing_support::ExpectedRing;
using testing_support::SceneSquare;
using testing_support::TrailScene;
namespace param = testing_support::param;

constexpr int kTolerance = 2;
constexpr int kCopies = 4;
constexpr float kSpacing = 0.125f;
constexpr int kLastFrame = 12;

using Setting = std::pair<ffgl::FFUInt32, float>;

// --- Sliders ------------------------------------------------------------------------

struct SliderCase {
  const char* name;
  std::vector<Setting> settings;
  std::function<void(TrailScene&)> model;  // what the settings change in the expected picture
};

void PrintTo(const SliderCase& c, std::ostream* out) { *out << c.name; }

// A square moving right by 2 pixels a frame, every frame captured, 4 copies 20 pixels
// apart; the case's settings on top.
const SliderCase kSliders[] = {
    // 30 x 0.1 s: 3 captures between neighbouring copies instead of 2.
    {"Delay", {{param::kDelay, 0.1f}}, [](TrailScene& s) { s.stride = 3; }},
    // Copies 1.06, 1.12 and 1.18 times as large about the middle.
    {"ScaleStep", {{param::kScaleStep, 0.06f}}, [](TrailScene& s) { s.layout.scaleStep = 0.06f; }},
    // Copies sway by up to 3.2 pixels and rise 0.72 pixels more per copy.
    {"Float", {{param::kFloat, 0.8f}}, [](TrailScene& s) { s.layout.floatAmount = 0.8f; }},
    // Blur taps 0.9, 1.8 and 2.7 texels away for copies 1, 2 and 3.
    {"BlurOlder", {{param::kBlurOlder, 0.6f}}, [](TrailScene& s) { s.blur = 0.6f; }},
    // "Bright Subject" on the grey square (luma 0.502): smoothstep(0.35, 0.5501) keeps
    // 0.854 of it, the rest shows as the input background.
    {"KeyThresholdAndSoftness",
     {{param::kSubjectKey, 1.0f}, {param::kKeyThreshold, 0.45f}, {param::kKeySoftness, 0.1f}},
     [](TrailScene& s) {
       s.key = {1, 0.45f, 0.1f};
     }},
    // "Glow Outline" draws the edges of the copies in the tint.
    {"TintColor",
     {{param::kLook, 7.0f}, {param::kTintColor, 0.2f}, {param::kTintColor + 1, 0.9f}, {param::kTintColor + 2, 0.4f}},
     [](TrailScene& s) {
       s.outline = true;
       s.tint = {0.2f, 0.9f, 0.4f};
     }},
};

class SliderTest : public EffectTest, public ::testing::WithParamInterface<SliderCase> {};

TEST_P(SliderTest, ChangesTheOutputAsItsFormulaSays) {
  const SliderCase& c = GetParam();
  setParam(param::kCopies, kCopies);
  setParam(param::kSpacing, kSpacing);
  setParam(param::kFade, 0.0f);
  for (const Setting& setting : c.settings) setParam(setting.first, setting.second);
  TrailScene scene;
  scene.layout.spacing = kSpacing;
  scene.layout.copyCount = kCopies;
  scene.layout.aspect = 160.0f / 90.0f;
  scene.squareOf = [](int f) { return SceneSquare{10 + 2 * f, 40, 12, {128, 128, 128, 255}}; };
  c.model(scene);

  ExpectedRing ring(16);
  hosting::Image out;
  for (int f = 0; f <= kLastFrame; ++f) {
    out = frame(testing_support::sceneImage(160, 90, {scene.squareOf(f)}));
    ring.capture(f);
  }
  scene.layout.time = effectTime;
  EXPECT_TRUE(testing_support::matchesPicture(out, testing_support::expectTrail(scene, ring, kLastFrame), kTolerance));
}

INSTANTIATE_TEST_SUITE_P(Sliders, SliderTest, ::testing::ValuesIn(kSliders),
                         [](const auto& info) { return std::string(info.param.name); });

// --- Option values between indices ----------------------------------------------------

struct OptionCase {
  const char* name;
  ffgl::FFUInt32 index;
  float value;      // between two indices
  float nearest;    // the index it stands for
  float truncated;  // the index below it, which must draw something else
  std::vector<Setting> settings;
};

void PrintTo(const OptionCase& c, std::ostream* out) { *out << c.name; }

const OptionCase kOptions[] = {
    // "Dark Subject", not "Bright Subject"; over the input background the two would
    // show the square alike, once as the subject and once as the background.
    {"SubjectKey", param::kSubjectKey, 1.6f, 2.0f, 1.0f, {{param::kBackground, 2.0f}}},
    {"Background", param::kBackground, 2.6f, 3.0f, 2.0f, {}},                    // "Heat Gradient", not "Transparent"
    {"FrontCopy", param::kFrontCopy, 1.6f, 2.0f, 1.0f, {{param::kLook, 4.0f}}},  // "Hidden", not styled "Mono"
    {"Look", param::kLook, 4.6f, 5.0f, 4.0f, {}},                                // "Cyber Blue", not "Mono"
    {"Direction", param::kDirection, 0.6f, 1.0f, 0.0f, {}},                      // "Left", not "Right"
    {"Order", param::kOrder, 0.6f, 1.0f, 0.0f, {}},                              // "Oldest In Front"
};

class OptionValueTest : public EffectTest, public ::testing::WithParamInterface<OptionCase> {
 protected:
  // The last of 6 frames of a fresh instance with the option at `value`.
  hosting::Image drawnWith(float value) {
    replaceInstance();
    const OptionCase& c = GetParam();
    setParam(param::kCopies, kCopies);
    setParam(param::kSpacing, 0.03125f);  // copies overlap, so that the order shows
    for (const Setting& setting : c.settings) setParam(setting.first, setting.second);
    setParam(c.index, value);
    hosting::Image out;
    for (int f = 0; f < 6; ++f) {
      out = frame(testing_support::sceneImage(160, 90, {{60 + 2 * f, 40, 10, {230, 120, 40, 255}}}));
    }
    return out;
  }
};

TEST_P(OptionValueTest, PicksTheNearestOption) {
  const OptionCase& c = GetParam();
  const hosting::Image fractional = drawnWith(c.value);
  const hosting::Image nearest = drawnWith(c.nearest);
  const hosting::Image below = drawnWith(c.truncated);
  ASSERT_GT(testing_support::countDifferencesOutside(nearest, below, {}, 2), 20)
      << "the two options look alike here: the case tests nothing";
  EXPECT_EQ(testing_support::countDifferencesOutside(fractional, nearest, {}, 0), 0)
      << c.value << " should draw as option " << c.nearest;
}

INSTANTIATE_TEST_SUITE_P(Options, OptionValueTest, ::testing::ValuesIn(kOptions),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
