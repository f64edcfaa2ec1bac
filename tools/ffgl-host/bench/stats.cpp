/*
 * Sorts its own copy of the samples and reads the median and the 10th and 90th percentiles by
 * linear interpolation between ranks. No samples give a default summary.
 */
#include "tools/ffgl-host/bench/stats.h"

#include <algorithm>
#include <cmath>

namespace ffgl_host {

namespace {

// The rank is fraction * (n - 1). For 5 samples, 0.9 gives rank 3.6: 0.6 of the way from the
// fourth sample to the fifth.
double percentile(const std::vector<double>& sorted, double fraction) {
  const double rank = fraction * static_cast<double>(sorted.size() - 1);
  const std::size_t below = static_cast<std::size_t>(std::floor(rank));
  const std::size_t above = std::min(below + 1, sorted.size() - 1);
  const double weight = rank - static_cast<double>(below);
  return sorted[below] * (1.0 - weight) + sorted[above] * weight;
}

}  // namespace

TimingSummary summarizeTimings(std::vector<double> milliseconds) {
  TimingSummary summary;
  if (milliseconds.empty()) return summary;
  std::sort(milliseconds.begin(), milliseconds.end());
  summary.median = percentile(milliseconds, 0.5);
  summary.p10 = percentile(milliseconds, 0.1);
  summary.p90 = percentile(milliseconds, 0.9);
  return summary;
}

}  // namespace ffgl_host
