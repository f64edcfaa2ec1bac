/*
 * Turns frame-rate and length options into the plugin's step text and frame counts.
 */
#include "tools/ffgl-host/shared/render_clock.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace ffgl_host {

std::string fixedStepText(double framesPerSecond) {
  char text[40];
  // %.17g gives enough significant digits to round-trip any double.
  std::snprintf(text, sizeof text, "%.17g", 1.0 / framesPerSecond);
  return text;
}

std::uint32_t framesToRender(std::uint32_t frames, double seconds, double framesPerSecond, double fallbackSeconds) {
  if (frames > 0) return frames;
  const double length = seconds > 0.0 ? seconds : fallbackSeconds;
  if (length <= 0.0) return 0;
  // At 30 fps, 2.5 s gives 75 frames, and 0.01 s rounds to 0 but is raised to 1.
  return static_cast<std::uint32_t>(std::max(1.0, std::round(length * framesPerSecond)));
}

std::uint32_t frameAtSeconds(double seconds, double framesPerSecond) {
  // Rounds to the nearest frame: 1.52 s at 30 fps is 45.6, so frame 46.
  return static_cast<std::uint32_t>(std::llround(seconds * framesPerSecond));
}

}  // namespace ffgl_host
