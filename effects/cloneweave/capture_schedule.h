#pragma once

#include <cstdint>

namespace cloneweave {

// Continuous capture runs on its own 30-per-second clock so that the time between copies does not
// depend on the host's frame rate.
constexpr float kContinuousCapturePeriod = 0.033333335f;

// The frame's clock and beat values that the schedule looks at.
struct CaptureFrame {
  float deltaTime = 0.0f;
  double beat = 0.0;
  bool beatEdge = false;
  bool barEdge = false;
};

// Survives GL tear-down; starts with a full clock so the first Continuous frame captures at once.
struct CaptureState {
  float captureClock = 1.0f;
  std::int64_t lastHalfBeat = 0;
};

// captureMode: 0 Continuous, 1 every beat, 2 half beat, anything else every bar.
// heldFrames is the ring's count; an empty ring always captures, frozen or not, so there is
// always a frame to show.
bool decideCapture(int captureMode, const CaptureFrame& frame, int heldFrames, bool frozen, CaptureState& state);

}  // namespace cloneweave
