// Where the delayed copies appear: a white square moves right by one pixel a frame,
// every frame is captured, and copy j shows the frame 2j captures back ("Delay"
// 0.067 s) at the place its direction gives it. The whole output is compared with
// the picture worked out from the layout formulas; at 160 x 90 the history has the
// output's size, so a "Spacing" of 0.125 is 20 pixels across and 20 pixels up.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>

#include "tests/support/effect_fixture.h"
#include "tests/support/effect_scene.h"
#include "tests/support/effect_trail_model.h"

namespace {

using testing_support::EffectTest;
using testing_support::ExpectedPicture;
using testing_support::ExpectedRing;
using testing_support::SceneSquare;
using testing_support::TrailScene;
namespace param = testing_support::param;

constexpr int kSquareSize = 10;
constexpr int kCopies = 4;
constexpr float kSpacing = 0.125f;
constexpr int kTolerance = 2;
constexpr hosting::Rgba8 kWhite = {255, 255, 255, 255};

// "Original" darkens copy j of 4 to 1 - 0.28 x j / 4 of its colour.
constexpr hosting::Rgba8 kCopyColour[kCopies] = {kWhite, {237, 237, 237, 255}, {219, 219, 219, 255}, {201, 201, 201, 255}};

struct DirectionCase {
  const char* name;
  int direction;
  int startX, startY;  // the square's corner in frame 0
  // Where the centres of copies 1 and 2 land in frame 8, in output pixels, worked
  // out apart from this test's layout code (copy j shows frame 8 - 2j, whose square
  // centre is at (startX + 13 - 2j, startY + 5)).
  double copy1X, copy1Y, copy2X, copy2Y;
};

void PrintTo(const DirectionCase& c, std::ostream* out) { *out << c.name; }

// Depth: scale 0.88^j about (80, 72), raised by 27 x (1 - 0.88^j) pixels. Fan: turns
// of +0.175 and -0.175 rad about (80, 0). Wave: heights 12 x sin(0.7 j - 3 t) pixels
// at t = 0.3. Circle: angles pi/2 j + 0.12 on a ring of radii 50 and 24 pixels,
// scaled by 1 - (1 - cos a) / 8 about (80, 45).
// clang-format off
const DirectionCase kDirections[] = {
    {"Right",     0,  20, 40,  51.0,  45.0,  69.0,  45.0},
    {"Left",      1, 120, 40, 111.0,  45.0,  89.0,  45.0},
    {"Up",        2,  40, 10,  51.0,  35.0,  49.0,  55.0},
    {"Down",      3,  40, 65,  51.0,  50.0,  49.0,  30.0},
    {"Diagonal",  4,  20, 15,  47.0,  30.0,  61.0,  40.0},
    {"Depth",     5,  60, 10,  72.08, 25.08, 71.48, 33.95},
    {"Fan",       6,  70, 65,  68.80, 69.10, 91.20, 69.10},
    {"Wave",      7,  20, 40,  51.0,  42.62, 69.0,  50.75},
    {"Circle",    8,  70, 60, 130.50, 35.33, 73.26, 12.19},
    {"BothSides", 9,  70, 40, 101.0,  45.0,  59.0,  45.0},
};
// clang-format on

class CopyLayout : public EffectTest, public ::testing::WithParamInterface<std::tuple<DirectionCase, int>> {};

TEST_P(CopyLayout, PutsEachCopyWhereItsDirectionSays) {
  const DirectionCase& c = std::get<0>(GetParam());
  const int order = std::get<1>(GetParam());
  setParam(param::kDirection, static_cast<float>(c.direction));
  setParam(param::kCopies, kCopies);
  setParam(param::kSpacing, kSpacing);
  setParam(param::kFade, 0.0f);
  setParam(param::kOrder, static_cast<float>(order));

  TrailScene scene;
  scene.layout.direction = c.direction;
  scene.layout.spacing = kSpacing;
  scene.layout.copyCount = kCopies;
  scene.layout.aspect = 160.0f / 90.0f;
  scene.order = order;
  scene.squareOf = [&](int f) { return SceneSquare{c.startX + f, c.startY, kSquareSize, kWhite}; };

  ExpectedRing ring(16);
  hosting::Image out;
  constexpr int kLastFrame = 8;
  for (int f = 0; f <= kLastFrame; ++f) {
    out = frame(testing_support::sceneImage(160, 90, {scene.squareOf(f)}));
    ring.capture(f);
  }
  scene.layout.time = effectTime;

  // The layout arithmetic behind the expected picture agrees with the table.
  const double expected[2][2] = {{c.copy1X, c.copy1Y}, {c.copy2X, c.copy2Y}};
  for (int j = 1; j <= 2; ++j) {
    const SceneSquare source = scene.squareOf(kLastFrame - 2 * j);
    const auto centre =
        testing_support::placedPoint(testing_support::copyPlacement(scene.layout, j), scene.layout.aspect,
                                     (source.x + 5) / 160.0, (source.y + 5) / 90.0);
    ASSERT_NEAR(centre[0] * 160.0, expected[j - 1][0], 0.1) << "copy " << j;
    ASSERT_NEAR(centre[1] * 90.0, expected[j - 1][1], 0.1) << "copy " << j;
    const auto x = static_cast<std::uint32_t>(expected[j - 1][0]), y = static_cast<std::uint32_t>(expected[j - 1][1]);
    EXPECT_TRUE(testing_support::coloursNear(out.at(x, y), kCopyColour[j], kTolerance))
        << "copy " << j << " at (" << x << ", " << y << ")";
  }

  const ExpectedPicture picture = testing_support::expectTrail(scene, ring, kLastFrame);
  for (std::size_t i = 0; i < picture.visible.size(); ++i) {
    ASSERT_GE(picture.visible[i], 9) << "layer " << i << " would be hidden: the case tests nothing";
  }
  EXPECT_TRUE(testing_support::matchesPicture(out, picture, kTolerance));
}

INSTANTIATE_TEST_SUITE_P(Directions, CopyLayout,
                         ::testing::Combine(::testing::ValuesIn(kDirections), ::testing::Values(0, 1)),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).name) +
                                  (std::get<1>(info.param) == 0 ? "NewestInFront" : "OldestInFront");
                         });

// A still square with copies 5 pixels apart, each half over the one before: the
// live picture covers columns 40..49 and copy j columns 40 + 5j .. 49 + 5j. With
// the newest in front the lowest-numbered of them shows in each column; with the
// oldest in front the highest, the live picture lowest of all.
class OverlapOrder : public EffectTest, public ::testing::WithParamInterface<int> {};

TEST_P(OverlapOrder, DecidesWhichCopyIsOnTop) {
  const int order = GetParam();
  setParam(param::kCopies, kCopies);
  setParam(param::kSpacing, 0.03125f);
  setParam(param::kFade, 0.0f);
  setParam(param::kOrder, static_cast<float>(order));
  TrailScene scene;
  scene.layout.spacing = 0.03125f;
  scene.layout.copyCount = kCopies;
  scene.layout.aspect = 160.0f / 90.0f;
  scene.order = order;
  scene.squareOf = [](int) { return SceneSquare{40, 40, kSquareSize, kWhite}; };
  ExpectedRing ring(16);
  hosting::Image out;
  for (int f = 0; f < 7; ++f) {
    out = frame(testing_support::sceneImage(160, 90, {scene.squareOf(f)}));
    ring.capture(f);
  }

  for (int x = 40; x < 65; ++x) {
    const int lowest = std::max(0, (x - 45) / 5);
    const int highest = std::min(kCopies - 1, (x - 40) / 5);
    const int shown = order == 0 ? lowest : highest;
    EXPECT_TRUE(testing_support::coloursNear(out.at(static_cast<std::uint32_t>(x), 45), kCopyColour[shown], kTolerance))
        << "column " << x << " should show "
        << (shown == 0 ? std::string("the live picture") : "copy " + std::to_string(shown));
  }
  EXPECT_TRUE(testing_support::matchesPicture(out, testing_support::expectTrail(scene, ring, 6), kTolerance));
}

INSTANTIATE_TEST_SUITE_P(Orders, OverlapOrder, ::testing::Values(0, 1), [](const auto& info) {
  return std::string(info.param == 0 ? "NewestInFront" : "OldestInFront");
});

// Copies that reach further back than the ring holds show its oldest frame, each at
// its own place: with 6 copies, frame 3 holds frames 0 to 3, so copy 1 shows frame 1
// and copies 2 to 5 all show frame 0.
TEST_F(EffectTest, CopiesOlderThanTheRingShowItsOldestFrame) {
  setParam(param::kCopies, 6);
  setParam(param::kSpacing, kSpacing);
  setParam(param::kFade, 0.0f);
  TrailScene scene;
  scene.layout.spacing = kSpacing;
  scene.layout.copyCount = 6;
  scene.layout.aspect = 160.0f / 90.0f;
  scene.squareOf = [](int f) { return SceneSquare{10 + 3 * f, 40, kSquareSize, kWhite}; };
  ExpectedRing ring(16);
  hosting::Image out;
  for (int f = 0; f <= 3; ++f) {
    out = frame(testing_support::sceneImage(160, 90, {scene.squareOf(f)}));
    ring.capture(f);
  }

  // "Original" with 6 copies: 1 - 0.28 x j / 6 of white.
  const std::uint8_t shade[6] = {255, 243, 231, 219, 207, 195};
  const int shownFrame[6] = {3, 1, 0, 0, 0, 0};
  for (int j = 0; j < 6; ++j) {
    const auto found = testing_support::findColour(out, {shade[j], shade[j], shade[j], 255}, 2);
    ASSERT_TRUE(found.has_value()) << "copy " << j << " is missing";
    EXPECT_EQ(found->left, 10 + 3 * shownFrame[j] + 20 * j) << "copy " << j;
    EXPECT_EQ(found->count, kSquareSize * kSquareSize) << "copy " << j;
  }
  EXPECT_TRUE(testing_support::matchesPicture(out, testing_support::expectTrail(scene, ring, 3), kTolerance));
}

}  // namespace
