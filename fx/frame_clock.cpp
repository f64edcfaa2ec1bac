#include "fx/frame_clock.h"

#include <chrono>
#include <cmath>
#include <cstdlib>

namespace fx {

namespace {

constexpr double kFirstStep = 1.0 / 60.0;
constexpr double kLongestStep = 0.1;

}  // namespace

double clockSeconds() {
  using Clock = std::chrono::steady_clock;
  static const Clock::time_point origin = Clock::now();
  const auto nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - origin).count();
  return static_cast<double>(nanoseconds) * 1e-9;
}

double parseFixedStep(const char* text) { return text ? std::atof(text) : -1.0; }

double fixedStepSetting() {
  // Read once per process: a host's environment does not change under a show, and
  // getenv per frame would be wasted work.
  static const double setting = parseFixedStep(std::getenv("ORVAN_FIXED_DT"));
  return setting;
}

double FrameClock::step(double now, double fixedStep) {
  double result;
  if (fixedStep > 0.0) {
    result = fixedStep > kLongestStep ? kLongestStep : fixedStep;
  } else if (lastClock < 0.0) {
    result = kFirstStep;
  } else {
    result = now - lastClock;
    if (!(result >= 0.0)) result = kFirstStep;  // a clock that went back, or NaN
    if (result > kLongestStep) result = kLongestStep;
  }
  lastClock = now;
  elapsed += result;
  ++frameCounter;
  return result;
}

}  // namespace fx
