// An output larger than the history, as in a host at full HD: the copies are drawn
// at history resolution, blurred in history texels, and magnified to the output with
// linear filtering. At 1280 x 48 "Performance" keeps a 640 x 24 history, half the
// output each way, while the picture stays small.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/effect_fixture.h"
#include "tests/support/effect_scene.h"
#include "tests/support/effect_trail_model.h"

namespace {

using testing_support::EffectTest;
using testing_support::ExpectedRing;
using testing_support::SceneSquare;
using testing_support::TrailScene;
namespace param = testing_support::param;

constexpr std::uint32_t kOutputWidth = 1280, kOutputHeight = 48;
constexpr int kTolerance = 2;

// "Blur Older" 0, and 1: blur taps 1.5, 3 and 4.5 history texels away for copies 1 to 3.
class MagnifiedTrail : public EffectTest, public ::testing::WithParamInterface<float> {};

TEST_P(MagnifiedTrail, MatchesTheTrailDrawnAtHistorySize) {
  useOutputSize(kOutputWidth, kOutputHeight);
  setParam(param::kQuality, 0.0f);
  setParam(param::kCopies, 4.0f);
  setParam(param::kSpacing, 0.125f);
  setParam(param::kFade, 0.0f);
  setParam(param::kBlurOlder, GetParam());
  TrailScene scene;
  scene.width = scene.inputWidth = kOutputWidth;
  scene.height = scene.inputHeight = kOutputHeight;
  scene.historyWidth = kOutputWidth / 2;
  scene.historyHeight = kOutputHeight / 2;
  scene.layout.spacing = 0.125f;
  scene.layout.copyCount = 4;
  scene.layout.aspect = static_cast<float>(kOutputWidth) / static_cast<float>(kOutputHeight);
  scene.blur = GetParam();
  // Odd corners and an odd side, so that the history holds the edges in part.
  scene.squareOf = [](int f) { return SceneSquare{41 + 5 * f, 17, 15, {255, 200, 60, 255}}; };

  ExpectedRing ring(16);
  hosting::Image out;
  constexpr int kLastFrame = 6;
  for (int f = 0; f <= kLastFrame; ++f) {
    out = frame(testing_support::sceneImage(kOutputWidth, kOutputHeight, {scene.squareOf(f)}));
    ring.capture(f);
  }
  scene.layout.time = effectTime;
  EXPECT_TRUE(testing_support::matchesPicture(out, testing_support::expectTrail(scene, ring, kLastFrame), kTolerance));
}

INSTANTIATE_TEST_SUITE_P(BlurOlder, MagnifiedTrail, ::testing::Values(0.0f, 1.0f),
                         [](const auto& info) { return std::string(info.param == 0.0f ? "Plain" : "Blurred"); });

}  // namespace
