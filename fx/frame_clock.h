// Frame steps for one instance: measured on the process's monotonic clock, or fixed
// by ORVAN_FIXED_DT, and bounded so a stalled host never makes the effect jump.
#pragma once

#include <cstdint>

namespace fx {

// Seconds since the first reading in the process, from the steady clock.
double clockSeconds();

// The ORVAN_FIXED_DT setting, read from the environment on the first call of the
// process: -1 when absent, else its value (0 when it does not parse).
double fixedStepSetting();

// How a text of ORVAN_FIXED_DT reads: -1 for none, 0 for text that is no number.
double parseFixedStep(const char* text);

struct FrameClock {
  double elapsed = 0.0;
  double lastClock = -1.0;
  std::uint32_t frameCounter = 0;

  // Advances by one frame given the clock reading `now` and the fixed-step
  // setting; returns the step in seconds.
  double step(double now, double fixedStep);
};

}  // namespace fx
