#include "effects/cloneweave/capture_schedule.h"

#include <cmath>

namespace cloneweave {

namespace {

bool continuousTick(float deltaTime, CaptureState& state) {
  state.captureClock += deltaTime;
  if (state.captureClock < kContinuousCapturePeriod) return false;
  // A host slower than 30 fps captures every frame; the time beyond one period is dropped
  // instead of being paid back with bursts.
  state.captureClock = std::fmod(state.captureClock, kContinuousCapturePeriod);
  return true;
}

bool halfBeatEdge(double beat, CaptureState& state) {
  const auto halfBeat = static_cast<std::int64_t>(std::floor(2.0 * beat));
  // Any change counts, so a host jumping backwards in the bar also triggers a capture.
  const bool edge = halfBeat != state.lastHalfBeat;
  state.lastHalfBeat = halfBeat;
  return edge;
}

}  // namespace

bool decideCapture(int captureMode, const CaptureFrame& frame, int heldFrames, bool frozen, CaptureState& state) {
  bool edge = false;
  switch (captureMode) {
    case 0:
      edge = continuousTick(frame.deltaTime, state);
      break;
    case 1:
      edge = frame.beatEdge;
      break;
    case 2:
      edge = halfBeatEdge(frame.beat, state);
      break;
    default:
      edge = frame.barEdge;
      break;
  }
  return heldFrames == 0 || (edge && !frozen);
}

}  // namespace cloneweave
