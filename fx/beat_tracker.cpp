#include "fx/beat_tracker.h"

#include <cmath>

namespace fx {

namespace {

constexpr double kBeatsPerBar = 4.0;

}  // namespace

void BeatTracker::setBeatInfo(float tempo, float phase) {
  if (std::isfinite(tempo) && tempo > 1.0f && tempo < 1000.0f) bpm = tempo;
  if (std::isfinite(phase)) hostBarPhase = phase - std::floor(phase);
}

BeatPosition BeatTracker::step(double step) {
  const float p = hostBarPhase;
  const float q = previousBarPhase;
  if (p != q && q >= 0.0f) {
    // A fall of more than half a bar is the host starting a new bar; a smaller one
    // is the host seeking backwards within the bar.
    if (q > p + 0.5f) barCount += 1.0;
    followHost = true;
  }
  double beat;
  if (followHost) {
    beat = kBeatsPerBar * static_cast<double>(p) + kBeatsPerBar * barCount;
  } else {
    freeBeat += static_cast<double>(bpm) * step / 60.0;
    beat = freeBeat;
  }
  BeatPosition position;
  position.beat = beat;
  const double bars = beat / kBeatsPerBar;
  position.barPhase = static_cast<float>(bars - std::floor(bars));
  if (previousBeat >= 0.0) {
    position.beatEdge = std::floor(beat) != std::floor(previousBeat);
    position.barEdge = std::floor(bars) != std::floor(previousBeat / kBeatsPerBar);
  }
  previousBarPhase = p;
  previousBeat = beat;
  return position;
}

}  // namespace fx
