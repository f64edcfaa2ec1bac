/*
 * Tests decideCapture, which decides frame by frame whether to capture into the ring from a mode,
 * the frame's time step, beat and edge flags, the number of held frames and a frozen flag, keeping
 * a clock and the last half beat in CaptureState between calls. Continuous mode spends the clock
 * in periods of 1/30 s, the half-beat mode captures when floor(beat * 2) changes, and the beat and
 * bar modes follow their edge flags, with mode numbers 7 and -1 acting like the bar mode. An empty
 * ring always captures; a frozen ring holding frames never does.
 */
#include <gtest/gtest.h>

#include <vector>

#include "effects/cloneweave/capture_schedule.h"

namespace cloneweave {
namespace {

constexpr int kContinuous = 0;
constexpr int kEveryBeat = 1;
constexpr int kHalfBeat = 2;
constexpr int kEveryBar = 3;

CaptureFrame stepOf(float deltaTime) {
  CaptureFrame f;
  f.deltaTime = deltaTime;
  return f;
}

CaptureFrame beatAt(double beat) {
  CaptureFrame f;
  f.beat = beat;
  return f;
}

// Five held frames and no freeze, so only the clock decides each frame.
std::vector<bool> runContinuous(float deltaTime, int frames, CaptureState& state) {
  std::vector<bool> captured;
  for (int i = 0; i < frames; ++i) captured.push_back(decideCapture(kContinuous, stepOf(deltaTime), 5, false, state));
  return captured;
}

TEST(CaptureSchedule, FirstFrameCapturesAtOnce) {
  CaptureState state;
  // With no frames held the capture is forced, yet the clock is still spent as in continuous mode.
  EXPECT_TRUE(decideCapture(kContinuous, stepOf(1.0f / 60.0f), 0, false, state));
  // 1 + 1/60 less 30 whole periods
  EXPECT_NEAR(state.captureClock, 0.0166667f, 1e-5f);
}

TEST(CaptureSchedule, EmptyRingAlwaysCapturesEvenFrozen) {
  const int modes[] = {kContinuous, kEveryBeat, kHalfBeat, kEveryBar, 7, -1};
  for (int mode : modes) {
    SCOPED_TRACE(mode);
    CaptureState state;
    // A zero clock and a quiet frame leave the empty ring as the only reason to capture, frozen or
    // not.
    state.captureClock = 0.0f;
    CaptureFrame quiet;  // no edge, no time, no half-beat change
    EXPECT_TRUE(decideCapture(mode, quiet, 0, true, state));
    EXPECT_TRUE(decideCapture(mode, quiet, 0, false, state));
  }
}

TEST(CaptureSchedule, FrozenHeldRingNeverCaptures) {
  const int modes[] = {kContinuous, kEveryBeat, kHalfBeat, kEveryBar, 7};
  for (int mode : modes) {
    SCOPED_TRACE(mode);
    CaptureState state;  // full clock, so Continuous has a period due
    CaptureFrame f;
    f.deltaTime = 0.05f;
    f.beat = 3.0;  // half beat 6 differs from the stored 0
    f.beatEdge = true;
    f.barEdge = true;
    // Thirty-two held frames and frozen: every trigger set above is ignored.
    EXPECT_FALSE(decideCapture(mode, f, 32, true, state));
  }
}

TEST(CaptureSchedule, ContinuousAt60FpsCapturesEverySecondFrame) {
  CaptureState state;
  state.captureClock = 0.0f;
  const std::vector<bool> captured = runContinuous(1.0f / 60.0f, 120, state);
  int total = 0;
  for (size_t i = 0; i < captured.size(); ++i) {
    total += captured[i] ? 1 : 0;
    if (i > 0) {
      EXPECT_FALSE(captured[i] && captured[i - 1]) << "two captures in a row at frame " << i;
    }
  }
  // Each 1/60 s frame adds half a period, so captures come every second frame; the range allows
  // one fewer than 60 across 120 frames.
  EXPECT_GE(total, 59);
  EXPECT_LE(total, 60);
}

TEST(CaptureSchedule, ContinuousAtOrBelow30FpsCapturesEveryFrame) {
  // Each of these steps is at least one period, so every frame is due on its own time.
  const float steps[] = {1.0f / 30.0f, 0.05f, 0.1f};
  for (float dt : steps) {
    SCOPED_TRACE(dt);
    CaptureState state;
    state.captureClock = 0.0f;
    const std::vector<bool> captured = runContinuous(dt, 20, state);
    for (size_t i = 0; i < captured.size(); ++i) EXPECT_TRUE(captured[i]) << "frame " << i;
  }
}

TEST(CaptureSchedule, SlowFrameDoesNotBankCaptures) {
  CaptureState state;
  state.captureClock = 0.0f;
  EXPECT_TRUE(decideCapture(kContinuous, stepOf(0.08f), 5, false, state));
  // 0.08 less two periods; the second period is not paid back next frame
  EXPECT_NEAR(state.captureClock, 0.0133333f, 1e-5f);
  // 0.0133 + 0.01 = 0.0233 is below 1/30, so nothing is captured: the slow frame's second period
  // was dropped.
  EXPECT_FALSE(decideCapture(kContinuous, stepOf(0.01f), 5, false, state));
}

TEST(CaptureSchedule, ContinuousClockRunsWhileFrozen) {
  CaptureState state;
  state.captureClock = 0.0f;
  // Frozen with frames held: no capture, but the 0.03 stays on the clock.
  EXPECT_FALSE(decideCapture(kContinuous, stepOf(0.03f), 5, true, state));
  EXPECT_NEAR(state.captureClock, 0.03f, 1e-7f);
  // 0.03 + 0.01 reaches the period only because the frozen frame counted
  EXPECT_TRUE(decideCapture(kContinuous, stepOf(0.01f), 5, false, state));
}

TEST(CaptureSchedule, HalfBeatSequence) {
  CaptureState state;
  // The half beat is floor(beat * 2): 0.40, 0.55, 0.98 and 1.02 give 0, 1, 1 and 2, and a capture
  // comes only where it changes.
  const struct {
    double beat;
    bool captures;
    std::int64_t halfBeat;
  } frames[] = {{0.40, false, 0}, {0.55, true, 1}, {0.98, false, 1}, {1.02, true, 2}};
  for (const auto& f : frames) {
    SCOPED_TRACE(f.beat);
    EXPECT_EQ(decideCapture(kHalfBeat, beatAt(f.beat), 5, false, state), f.captures);
    EXPECT_EQ(state.lastHalfBeat, f.halfBeat);
  }
}

TEST(CaptureSchedule, HalfBeatEdges) {
  // Any change captures once, whatever its size or direction: 1.2 gives 2 after 4, -0.2 floors to
  // -1, and 3.1 gives 6, passing four half beats with one capture.
  const struct {
    const char* name;
    std::int64_t before;
    double beat;
    bool captures;
    std::int64_t after;
  } cases[] = {
      {"same half beat", 4, 2.4, false, 4},
      {"next half beat", 4, 2.5, true, 5},
      {"backwards jump", 4, 1.2, true, 2},
      {"negative beat floors down", 0, -0.2, true, -1},
      {"skipping half beats is one edge", 1, 3.1, true, 6},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CaptureState state;
    state.lastHalfBeat = c.before;
    EXPECT_EQ(decideCapture(kHalfBeat, beatAt(c.beat), 5, false, state), c.captures);
    EXPECT_EQ(state.lastHalfBeat, c.after);
  }
}

TEST(CaptureSchedule, HalfBeatTracksWhileFrozen) {
  CaptureState state;
  // Frozen, the half beat still moves to floor(0.6 * 2) = 1, so the next frame at 0.7, also 1,
  // sees no change.
  EXPECT_FALSE(decideCapture(kHalfBeat, beatAt(0.6), 5, true, state));
  EXPECT_EQ(state.lastHalfBeat, 1);
  // The half beat passed while frozen is not captured late.
  EXPECT_FALSE(decideCapture(kHalfBeat, beatAt(0.7), 5, false, state));
}

TEST(CaptureSchedule, BeatAndBarModesFollowTheirEdge) {
  const struct {
    int mode;
    bool beatEdge, barEdge;
    bool captures;
  } cases[] = {
      {kEveryBeat, true, false, true}, {kEveryBeat, false, true, false}, {kEveryBeat, false, false, false},
      {kEveryBar, false, true, true},  {kEveryBar, true, false, false},  {7, false, true, true},
      {7, true, false, false},         {-1, false, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << " beat " << c.beatEdge << " bar " << c.barEdge);
    CaptureState state;
    CaptureFrame f;
    f.beatEdge = c.beatEdge;
    f.barEdge = c.barEdge;
    EXPECT_EQ(decideCapture(c.mode, f, 5, false, state), c.captures);
  }
}

TEST(CaptureSchedule, ModesKeepEachOthersStateAlone) {
  CaptureState state;
  state.captureClock = 0.02f;
  state.lastHalfBeat = 3;
  CaptureFrame f;
  f.deltaTime = 0.05f;
  f.beat = 10.0;
  // After the beat, bar and half-beat calls the clock must still be 0.02; after the continuous
  // call the half beat must still be 20, floor(10.0 * 2), as the half-beat call left it.
  for (int mode : {kEveryBeat, kEveryBar}) decideCapture(mode, f, 5, false, state);
  decideCapture(kHalfBeat, f, 5, false, state);
  EXPECT_EQ(state.captureClock, 0.02f);
  decideCapture(kContinuous, f, 5, false, state);
  EXPECT_EQ(state.lastHalfBeat, 20);
}

}  // namespace
}  // namespace cloneweave
