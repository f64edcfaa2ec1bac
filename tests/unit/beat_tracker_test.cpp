/*
 * Tests BeatTracker, which advances a beat position by elapsed time at its tempo until the host
 * sends a bar phase that differs from the one before, and from then on places the beat from that
 * phase, adding four beats for each wrap. Each step reports the beat, the phase within a four-beat
 * bar, and beat and bar edge flags; setBeatInfo accepts only tempos and phases it can use.
 */
#include "fx/beat_tracker.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <vector>

namespace fx {
namespace {

constexpr double kStep = 0.0625;  // an eighth of a beat at 120 bpm

TEST(BeatTracker, FreeRunsAtTheTempo) {
  BeatTracker tracker;
  for (int frame = 1; frame <= 40; ++frame) {
    SCOPED_TRACE(frame);
    const BeatPosition position = tracker.step(kStep);
    // At 120 bpm each 0.0625 s step is 0.125 beat, so frame 8 reaches beat 1, a beat edge, and
    // frame 32 beat 4, the first bar edge.
    const double beat = 0.125 * frame;
    EXPECT_DOUBLE_EQ(position.beat, beat);
    EXPECT_FLOAT_EQ(position.barPhase, static_cast<float>(std::fmod(beat, 4.0) / 4.0));
    EXPECT_EQ(position.beatEdge, frame % 8 == 0);
    EXPECT_EQ(position.barEdge, frame % 32 == 0);
  }
}

TEST(BeatTracker, FreeRunsAtANewTempo) {
  BeatTracker tracker;
  // Tempo changes apply from the next step: two steps at 60 bpm add 0.0625 each, then one at 240
  // bpm adds 0.25, giving 0.375.
  tracker.setBeatInfo(60.0f, 0.0f);
  EXPECT_DOUBLE_EQ(tracker.step(kStep).beat, 0.0625);
  EXPECT_DOUBLE_EQ(tracker.step(kStep).beat, 0.125);
  tracker.setBeatInfo(240.0f, 0.0f);
  EXPECT_DOUBLE_EQ(tracker.step(kStep).beat, 0.375);
}

struct Frame {
  std::optional<float> phase;  // given through setBeatInfo before the frame
  double beat;
  bool beatEdge;
  bool barEdge;
};

TEST(BeatTracker, FollowsTheHostPhase) {
  // In each case the first phase only sets a reference and the step still runs free to 0.125; a
  // later, different phase switches to following, where the beat is four times the bars wrapped
  // plus four times the phase: 0.875 gives 3.5, and a wrap to 0.125 gives 4.5. Once following,
  // frames with no new phase or the same phase hold the beat.
  const struct {
    const char* name;
    std::vector<Frame> frames;
  } cases[] = {
      {"a wrap of the phase is a new bar",
       {{0.75f, 0.125, false, false}, {0.875f, 3.5, true, false}, {0.125f, 4.5, true, true}}},
      {"a small fall moves back within the bar",
       {{0.25f, 0.125, false, false}, {0.5f, 2.0, true, false}, {0.25f, 1.0, true, false}}},
      {"a phase set once and never changed runs free",
       {{0.25f, 0.125, false, false}, {std::nullopt, 0.25, false, false}, {0.5f, 2.0, true, false}}},
      {"the same phase again does not start following",
       {{0.25f, 0.125, false, false}, {0.25f, 0.25, false, false}, {0.25f, 0.375, false, false}}},
      {"a host that stops sending holds the position",
       {{0.25f, 0.125, false, false},
        {0.5f, 2.0, true, false},
        {std::nullopt, 2.0, false, false},
        {std::nullopt, 2.0, false, false}}},
      {"following never goes back to free running",
       {{0.25f, 0.125, false, false},
        {0.5f, 2.0, true, false},
        {0.5f, 2.0, false, false},
        {0.625f, 2.5, false, false}}},
      {"two wraps count two bars",
       {{0.5f, 0.125, false, false},
        {0.9f, 3.6, true, false},
        {0.1f, 4.4, true, true},
        {0.9f, 7.6, true, false},
        {0.05f, 8.2, true, true}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    BeatTracker tracker;
    for (std::size_t i = 0; i < c.frames.size(); ++i) {
      SCOPED_TRACE(i);
      const Frame& expected = c.frames[i];
      if (expected.phase) tracker.setBeatInfo(120.0f, *expected.phase);
      const BeatPosition position = tracker.step(kStep);
      // A tolerance, because float phases times four are not exact: 0.9f times 4 is not exactly
      // 3.6.
      EXPECT_NEAR(position.beat, expected.beat, 1e-6);
      EXPECT_EQ(position.beatEdge, expected.beatEdge);
      EXPECT_EQ(position.barEdge, expected.barEdge);
    }
  }
}

TEST(BeatTracker, SetBeatInfoTakesWhatItCanMean) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const struct {
    const char* name;
    float tempo, phase;
    float bpm, hostBarPhase;  // from 120 and 0.5
  } cases[] = {
      {"both taken", 130.0f, 0.25f, 130.0f, 0.25f},
      {"tempo 1000 kept out", 1000.0f, 0.25f, 120.0f, 0.25f},
      {"tempo 1 kept out", 1.0f, 0.25f, 120.0f, 0.25f},
      {"tempo 0 kept out", 0.0f, 0.25f, 120.0f, 0.25f},
      {"negative tempo kept out", -120.0f, 0.25f, 120.0f, 0.25f},
      {"tempo NaN kept out", nan, 0.25f, 120.0f, 0.25f},
      {"tempo inf kept out", inf, 0.25f, 120.0f, 0.25f},
      {"tempo 999.5 taken", 999.5f, 0.25f, 999.5f, 0.25f},
      {"tempo 1.5 taken", 1.5f, 0.25f, 1.5f, 0.25f},
      {"phase above one wraps", 120.0f, 1.25f, 120.0f, 0.25f},
      {"negative phase wraps", 120.0f, -0.25f, 120.0f, 0.75f},
      {"whole phase is zero", 130.0f, 3.0f, 130.0f, 0.0f},
      {"phase NaN kept", 130.0f, nan, 130.0f, 0.5f},
      {"phase inf kept", 130.0f, -inf, 130.0f, 0.5f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    BeatTracker tracker;
    // Every case starts from 120 bpm and phase 0.5, so a refused value shows as those unchanged;
    // tempos 1 and 1000 are refused but 1.5 and 999.5 taken, and a phase keeps only its fractional
    // part, -0.25 becoming 0.75.
    tracker.setBeatInfo(120.0f, 0.5f);
    tracker.setBeatInfo(c.tempo, c.phase);
    EXPECT_EQ(tracker.bpm, c.bpm);
    EXPECT_EQ(tracker.hostBarPhase, c.hostBarPhase);
  }
}

}  // namespace
}  // namespace fx
