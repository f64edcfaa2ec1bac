// The musical position of one instance: it follows the host's bar phase once the
// host shows that it sends one, and runs free at the tempo until then.
#pragma once

namespace fx {

struct BeatPosition {
  double beat = 0.0;
  float barPhase = 0.0f;
  bool beatEdge = false;
  bool barEdge = false;
};

struct BeatTracker {
  float bpm = 120.0f;
  float hostBarPhase = 0.0f;
  float previousBarPhase = -1.0f;
  bool followHost = false;
  double barCount = 0.0;
  double freeBeat = 0.0;
  double previousBeat = -1.0;

  // Tempo and phase from the host; values it cannot mean are ignored one by one.
  void setBeatInfo(float tempo, float phase);

  // Advances by one frame of `step` seconds.
  BeatPosition step(double step);
};

}  // namespace fx
