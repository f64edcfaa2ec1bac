// The host's clock and tempo for one frame: what goes out through FF_SET_TIME and
// FF_SET_BEATINFO before the frame is processed.
#pragma once

#include <cmath>
#include <cstdint>

namespace hosting {

struct Transport {
  double seconds = 0.0;
  float bpm = 120.0f;
  float barPhase = 0.0f;  // position in the 4-beat bar, 0..1
};

// Frame `frame` of a steady run at `framesPerSecond`, with the bar starting at
// time 0.
inline Transport transportAtFrame(std::uint32_t frame, double framesPerSecond, float bpm) {
  Transport transport;
  transport.seconds = frame / framesPerSecond;
  transport.bpm = bpm;
  const double bars = transport.seconds * bpm / 60.0 / 4.0;
  transport.barPhase = static_cast<float>(bars - std::floor(bars));
  return transport;
}

}  // namespace hosting
