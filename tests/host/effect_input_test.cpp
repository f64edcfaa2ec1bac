// Inputs as hosts hand them over: a picture in the corner of a larger texture, and
// a picture smaller than the output. The delayed copies and the live picture come
// from the picture alone, scaled to the output by sampling.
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

constexpr int kTolerance = 2;
constexpr hosting::Rgba8 kWhite = {255, 255, 255, 255};

class InputTest : public EffectTest {
 protected:
  void SetUp() override {
    EffectTest::SetUp();
    if (HasFatalFailure()) return;
    setParam(param::kCopies, 4.0f);
    setParam(param::kSpacing, 0.125f);
    setParam(param::kFade, 0.0f);
    scene.layout.spacing = 0.125f;
    scene.layout.copyCount = 4;
    scene.layout.aspect = 160.0f / 90.0f;
  }

  // Frames 0 to 8 of the scene, each compared with the expected picture.
  void runScene() {
    ExpectedRing ring(16);
    for (int f = 0; f < 9; ++f) {
      const hosting::Image out =
          frame(testing_support::sceneImage(scene.inputWidth, scene.inputHeight, {scene.squareOf(f)}));
      ring.capture(f);
      scene.layout.time = effectTime;
      EXPECT_TRUE(testing_support::matchesPicture(out, testing_support::expectTrail(scene, ring, f), kTolerance))
          << "frame " << f;
    }
  }

  TrailScene scene;
};

// The host's texture is 256 x 128 with the 160 x 90 picture in its bottom-left
// corner; every texel outside the picture is opaque magenta.
TEST_F(InputTest, UsesOnlyThePictureOfALargerTexture) {
  useInputAllocation(256, 128);
  // Squares touching the picture's right and top edges, where sampling past the
  // picture would pull magenta in.
  scene.squareOf = [](int f) { return SceneSquare{150 - 2 * f, 80, 10, kWhite}; };
  setParam(param::kDirection, 1.0f);  // "Left", so the copies stay in the picture
  scene.layout.direction = 1;
  runScene();
  EXPECT_EQ(testing_support::countNear(output->read(), {255, 0, 255, 255}, 60), 0) << "magenta in the output";
}

// An 80 x 45 picture drawn at 160 x 90: the live picture and the captured frames are
// magnified by linear filtering, each copy then taken from the 160 x 90 history.
TEST_F(InputTest, ScalesASmallerPictureToTheOutput) {
  scene.inputWidth = 80;
  scene.inputHeight = 45;
  scene.squareOf = [](int f) { return SceneSquare{5 + f, 20, 5, kWhite}; };
  runScene();
  const auto live = testing_support::findColour(output->read(), kWhite, 0);
  ASSERT_TRUE(live.has_value());
  EXPECT_EQ(live->left, 2 * 13 + 1) << "the square's first whole column at twice its place";
}

}  // namespace
