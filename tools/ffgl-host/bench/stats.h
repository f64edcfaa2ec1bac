// Summaries of per-frame timings. Medians and percentiles rather than means: on a
// machine shared with builds, one preempted frame must not move the figure.
#pragma once

#include <vector>

namespace ffgl_host {

struct TimingSummary {
  double median = 0.0;
  double p10 = 0.0;
  double p90 = 0.0;
};

// Percentiles by linear interpolation between the nearest ranks; all zero when empty.
TimingSummary summarizeTimings(std::vector<double> milliseconds);

}  // namespace ffgl_host
