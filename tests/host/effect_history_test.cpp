// The history across changes of its shape: more copies grow the ring and keep
// every held frame in its place; a new output size, or a "Quality" that changes the
// history's size, starts it over; a "Quality" that leaves the size alone changes
// nothing.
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

// A colour per frame, far from its neighbours' in every channel, so that a copy's
// colour tells which frame it shows.
hosting::Rgba8 frameColour(int f) {
  return {static_cast<std::uint8_t>(40 + f * 73 % 200), static_cast<std::uint8_t>(40 + f * 151 % 200),
          static_cast<std::uint8_t>(40 + f * 29 % 200), 255};
}

// Copy j of 20 with "Original": the frame's colour times 1 - 0.28 x j / 20.
hosting::Rgba8 copyColour(int f, int j) {
  return testing_support::bytesOf(testing_support::originalLookColour(frameColour(f), j, 20, 0.0f));
}

// A still 6-pixel square whose colour changes every frame; copies 8 pixels apart, so
// all 19 of "Copies" 20 fit side by side.
TEST_F(EffectTest, MoreCopiesGrowTheRingWithoutMovingAHeldFrame) {
  setParam(param::kSpacing, 0.05f);
  setParam(param::kFade, 0.0f);
  TrailScene scene;
  scene.layout.spacing = 0.05f;
  scene.layout.copyCount = 12;
  scene.layout.aspect = 160.0f / 90.0f;
  scene.squareOf = [](int f) { return SceneSquare{1, 40, 6, frameColour(f)}; };

  // "Copies" 12 with a stride of 2 asks for 26 layers, so the ring has 32; after 45
  // frames it has wrapped and holds frames 13 to 44.
  ExpectedRing ring(32);
  int f = 0;
  auto runFrame = [&] {
    const hosting::Image out = frame(testing_support::sceneImage(160, 90, {scene.squareOf(f)}));
    ring.capture(f);
    scene.layout.time = effectTime;
    EXPECT_TRUE(testing_support::matchesPicture(out, testing_support::expectTrail(scene, ring, f), kTolerance))
        << "frame " << f;
    ++f;
    return out;
  };
  while (f < 45) runFrame();

  // 20 copies ask for 42 layers: the ring grows to 48, keeping frames 13 to 44.
  setParam(param::kCopies, 20.0f);
  scene.layout.copyCount = 20;
  ring.setCapacity(48);
  const hosting::Image grown = runFrame();
  for (int j = 1; j < 20; ++j) {
    const int shown = j <= 16 ? 45 - 2 * j : 13;  // beyond 32 captures back, the oldest held frame
    const auto x = static_cast<std::uint32_t>(1 + 8 * j + 3);
    EXPECT_TRUE(testing_support::coloursNear(grown.at(x, 43), copyColour(shown, j), kTolerance))
        << "copy " << j << " should show frame " << shown;
  }
  for (int i = 0; i < 3; ++i) runFrame();
}

TEST_F(EffectTest, ANewOutputSizeStartsTheHistoryOver) {
  setParam(param::kCopies, 4.0f);
  setParam(param::kSpacing, 0.125f);
  setParam(param::kFade, 0.0f);
  TrailScene scene;
  scene.layout.spacing = 0.125f;
  scene.layout.copyCount = 4;
  scene.layout.aspect = 160.0f / 90.0f;
  scene.squareOf = [](int f) { return SceneSquare{10 + 2 * f, 40, 10, kWhite}; };
  ExpectedRing ring(16);
  for (int f = 0; f < 6; ++f) {
    frame(testing_support::sceneImage(160, 90, {scene.squareOf(f)}));
    ring.capture(f);
  }
  ASSERT_TRUE(testing_support::findColour(output->read(), {237, 237, 237, 255}, 2).has_value())
      << "copy 1 before the resize";

  // The input stays 160 x 90; the effect scales it to the new output.
  useOutputSize(320, 180);
  scene.width = 320;
  scene.height = 180;
  ring.clear();
  for (int f = 6; f < 9; ++f) {
    const hosting::Image out = frame(testing_support::sceneImage(160, 90, {scene.squareOf(f)}));
    ring.capture(f);
    scene.layout.time = effectTime;
    EXPECT_TRUE(testing_support::matchesPicture(out, testing_support::expectTrail(scene, ring, f), kTolerance))
        << "frame " << f;
    if (f == 6) {
      EXPECT_FALSE(testing_support::findColour(out, {237, 237, 237, 255}, 2).has_value())
          << "a delayed copy right after the resize";
    }
  }
}

// At 160 x 90 every "Quality" gives a 160 x 90 history, so switching it keeps the ring.
TEST_F(EffectTest, AQualityThatKeepsTheHistorySizeChangesNothing) {
  setParam(param::kQuality, 0.0f);
  setParam(param::kCopies, 4.0f);
  setParam(param::kSpacing, 0.125f);
  setParam(param::kFade, 0.0f);
  TrailScene scene;
  scene.layout.spacing = 0.125f;
  scene.layout.copyCount = 4;
  scene.layout.aspect = 160.0f / 90.0f;
  scene.squareOf = [](int f) { return SceneSquare{10 + 2 * f, 40, 10, kWhite}; };
  ExpectedRing ring(16);
  for (int f = 0; f < 9; ++f) {
    if (f == 5) setParam(param::kQuality, 2.0f);
    if (f == 7) setParam(param::kQuality, 1.0f);
    const hosting::Image out = frame(testing_support::sceneImage(160, 90, {scene.squareOf(f)}));
    ring.capture(f);
    scene.layout.time = effectTime;
    EXPECT_TRUE(testing_support::matchesPicture(out, testing_support::expectTrail(scene, ring, f), kTolerance))
        << "frame " << f;
  }
}

// At 1280 x 720, "Performance" keeps a 640 x 360 history and "Balanced" a 960 x 540
// one: the switch drops every held frame. An 80-pixel square moves 16 pixels a frame;
// copy 1 sits 160 pixels to the right of the frame it shows.
TEST_F(EffectTest, AQualityThatChangesTheHistorySizeStartsItOver) {
  constexpr std::uint32_t kWide = 1280, kTall = 720;
  useOutputSize(kWide, kTall);
  setParam(param::kQuality, 0.0f);
  setParam(param::kCopies, 4.0f);
  setParam(param::kSpacing, 0.125f);
  setParam(param::kFade, 0.0f);
  TrailScene scene;
  scene.width = scene.inputWidth = kWide;
  scene.height = scene.inputHeight = kTall;
  scene.layout.spacing = 0.125f;
  scene.layout.copyCount = 4;
  scene.layout.aspect = 16.0f / 9.0f;
  scene.squareOf = [](int f) { return SceneSquare{80 + 16 * f, 320, 80, kWhite}; };
  auto sceneFrame = [&](int f) { return frame(testing_support::sceneImage(kWide, kTall, {scene.squareOf(f)})); };
  const hosting::Rgba8 firstCopy = {237, 237, 237, 255};

  sceneFrame(0);
  sceneFrame(1);
  const auto before = testing_support::findColour(sceneFrame(2), firstCopy, 3);
  ASSERT_TRUE(before.has_value()) << "copy 1 before the switch";
  EXPECT_NEAR(before->centreX(), 80 + 40 + 160, 1.0) << "copy 1 shows frame 0";
  EXPECT_NEAR(before->centreY(), 360, 1.0);

  setParam(param::kQuality, 1.0f);
  const hosting::Image switched = sceneFrame(3);
  ExpectedRing ring(16);
  ring.capture(3);
  scene.layout.time = effectTime;
  EXPECT_TRUE(testing_support::matchesPicture(switched, testing_support::expectTrail(scene, ring, 3), kTolerance))
      << "only the live picture right after the switch";

  const auto after = testing_support::findColour(sceneFrame(4), firstCopy, 3);
  ASSERT_TRUE(after.has_value()) << "copy 1 after the switch";
  EXPECT_NEAR(after->centreX(), 80 + 48 + 40 + 160, 1.0) << "copy 1 shows frame 3, the oldest held";
}

}  // namespace
