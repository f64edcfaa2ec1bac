// When frames enter the history: on the host's beat, half beat or bar, and not at
// all while "Freeze" holds it. A white square moves right by one pixel a frame, so
// every copy's position tells which frame it shows; the three copies sit 20, 40 and
// 60 pixels to its right ("Right", "Spacing" 0.125 at 160 x 90).
#include <gtest/gtest.h>

#include <optional>
#include <string>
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

constexpr int kCopies = 4;
constexpr int kTolerance = 2;
constexpr hosting::Rgba8 kWhite = {255, 255, 255, 255};
constexpr hosting::Rgba8 kFirstCopyColour = {237, 237, 237, 255};  // "Original", copy 1 of 4

class CaptureTest : public EffectTest {
 protected:
  void SetUp() override {
    EffectTest::SetUp();
    if (HasFatalFailure()) return;
    setParam(param::kCopies, kCopies);
    setParam(param::kSpacing, 0.125f);
    setParam(param::kFade, 0.0f);
    scene.layout.spacing = 0.125f;
    scene.layout.copyCount = kCopies;
    scene.layout.aspect = 160.0f / 90.0f;
    scene.squareOf = [](int f) { return SceneSquare{4 + f, 40, 10, kWhite}; };
  }

  hosting::Image sceneFrame(int f, float barPhase = 0.0f) {
    return frame(testing_support::sceneImage(160, 90, {scene.squareOf(f)}), barPhase);
  }

  // The label a host shows for "Freeze": its display name, or its name when the
  // display name is empty.
  std::string freezeLabel() {
    const std::optional<std::string> name = instance->displayName(param::kFreeze);
    if (!name) return "(no answer)";
    return name->empty() ? "Freeze" : *name;
  }

  // Whether the only pending event is the display-name change of "Freeze".
  ::testing::AssertionResult freezeRelabelPending() {
    const auto events = instance->takePendingEvents();
    if (!events) return ::testing::AssertionFailure() << "FF_GET_PARAMETER_EVENTS failed";
    if (events->size() != 1) return ::testing::AssertionFailure() << events->size() << " events pending";
    if ((*events)[0].ParameterNumber != param::kFreeze || (*events)[0].eventFlags != ffgl::FF_EVENT_FLAG_DISPLAY_NAME) {
      return ::testing::AssertionFailure()
             << "event for parameter " << (*events)[0].ParameterNumber << " with flags " << (*events)[0].eventFlags;
    }
    return ::testing::AssertionSuccess();
  }

  void pressFreeze() { setParam(param::kFreeze, 1.0f); }
  void releaseFreeze() { setParam(param::kFreeze, 0.0f); }

  TrailScene scene;
};

// --- Beat capture ----------------------------------------------------------------

// The host's bar phase runs 1/16 a frame: a beat every 4 frames, a bar every 16.
// The instance follows it from frame 1 on (the first frame whose phase moved), so
// its beat position in frame f is f / 4 and its edges fall on multiples of 4
// (beat), 2 (half beat) and 16 (bar). Frame 0 is captured because the ring is empty.
struct BeatCase {
  const char* name;
  float captureMode;
  int framesPerCapture;
};

void PrintTo(const BeatCase& c, std::ostream* out) { *out << c.name; }

class BeatCapture : public CaptureTest, public ::testing::WithParamInterface<BeatCase> {};

TEST_P(BeatCapture, MovesTheCopiesOnlyOnItsEdges) {
  const BeatCase& c = GetParam();
  setParam(param::kCapture, c.captureMode);
  scene.stride = 1;  // beat capture puts neighbouring copies one capture apart
  ExpectedRing ring(16);
  hosting::Image previous;
  int trailChanges = 0;
  for (int f = 0; f < 36; ++f) {
    const hosting::Image out = sceneFrame(f, static_cast<float>(f % 16) / 16.0f);
    const bool edge = f % c.framesPerCapture == 0;
    if (f == 0 || edge) ring.capture(f);
    scene.layout.time = effectTime;
    ASSERT_TRUE(testing_support::matchesPicture(out, testing_support::expectTrail(scene, ring, f), kTolerance))
        << "frame " << f;

    // Away from the live square, this frame and the last differ only by the copies.
    if (f == 0) {
      previous = out;
      continue;
    }
    const bool changed =
        testing_support::countDifferencesOutside(out, previous, {scene.squareOf(f), scene.squareOf(f - 1)}, 2) > 0;
    EXPECT_EQ(changed, edge) << "frame " << f;
    trailChanges += changed;
    previous = out;
  }
  EXPECT_EQ(trailChanges, 35 / c.framesPerCapture);
}

INSTANTIATE_TEST_SUITE_P(Modes, BeatCapture,
                         ::testing::Values(BeatCase{"OnEveryBeat", 1.0f, 4}, BeatCase{"OnHalfBeat", 2.0f, 2},
                                           BeatCase{"OnEveryBar", 3.0f, 16}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- Freeze ------------------------------------------------------------------------

TEST_F(CaptureTest, FreezeHoldsTheCopiesWhileTheLivePictureMoves) {
  ExpectedRing ring(16);
  int f = 0;
  auto runFrames = [&](int count, bool captured) {
    for (int i = 0; i < count; ++i, ++f) {
      const hosting::Image out = sceneFrame(f);
      if (captured) ring.capture(f);
      scene.layout.time = effectTime;
      ASSERT_TRUE(testing_support::matchesPicture(out, testing_support::expectTrail(scene, ring, f), kTolerance))
          << "frame " << f;
    }
  };
  runFrames(8, true);
  ASSERT_EQ(freezeLabel(), "Freeze");
  ASSERT_TRUE(instance->takePendingEvents().has_value());

  // The press takes effect in the next frame, before its capture.
  pressFreeze();
  runFrames(1, false);
  releaseFreeze();
  EXPECT_EQ(freezeLabel(), "Freeze (ON)");
  EXPECT_TRUE(freezeRelabelPending());
  runFrames(4, false);
  const auto held = testing_support::findColour(output->read(), kFirstCopyColour, 2);
  ASSERT_TRUE(held.has_value());
  EXPECT_EQ(held->left, 4 + 5 + 20) << "copy 1 still shows frame 5, two captures before the last one (7)";

  pressFreeze();
  runFrames(1, true);
  releaseFreeze();
  EXPECT_EQ(freezeLabel(), "Freeze");
  EXPECT_TRUE(freezeRelabelPending());
  runFrames(3, true);
}

TEST_F(CaptureTest, ANewInstanceAfterATearDownWhileFrozenIsLive) {
  for (int f = 0; f < 4; ++f) sceneFrame(f);
  pressFreeze();
  sceneFrame(4);
  releaseFreeze();
  ASSERT_EQ(freezeLabel(), "Freeze (ON)");

  replaceInstance();
  ASSERT_EQ(freezeLabel(), "Freeze");
  setParam(param::kCopies, kCopies);
  setParam(param::kSpacing, 0.125f);
  setParam(param::kFade, 0.0f);
  ExpectedRing ring(16);
  for (int f = 5; f < 12; ++f) {
    const hosting::Image out = sceneFrame(f);
    ring.capture(f);
    scene.layout.time = effectTime;
    ASSERT_TRUE(testing_support::matchesPicture(out, testing_support::expectTrail(scene, ring, f), kTolerance))
        << "frame " << f;
  }
  EXPECT_EQ(freezeLabel(), "Freeze");
}

// A resize empties the ring even while frozen; the first frame after it is captured
// all the same and then held, so no delayed copy shows until Freeze is released.
TEST_F(CaptureTest, AResizeWhileFrozenCapturesOneFrameAndHoldsIt) {
  for (int f = 0; f < 4; ++f) sceneFrame(f);
  pressFreeze();
  sceneFrame(4);
  releaseFreeze();

  useOutputSize(320, 180);
  scene.width = 320;
  scene.height = 180;
  ExpectedRing ring(16);
  int f = 5;
  for (; f < 8; ++f) {
    const hosting::Image out = sceneFrame(f);
    if (f == 5) ring.capture(f);
    scene.layout.time = effectTime;
    ASSERT_TRUE(testing_support::matchesPicture(out, testing_support::expectTrail(scene, ring, f), kTolerance))
        << "frame " << f;
  }
  pressFreeze();
  for (; f < 12; ++f) {
    const hosting::Image out = sceneFrame(f);
    ring.capture(f);
    scene.layout.time = effectTime;
    ASSERT_TRUE(testing_support::matchesPicture(out, testing_support::expectTrail(scene, ring, f), kTolerance))
        << "frame " << f;
    releaseFreeze();
  }
  EXPECT_TRUE(testing_support::findColour(output->read(), {237, 237, 237, 255}, 2).has_value())
      << "a delayed copy again after the release";
}

}  // namespace
