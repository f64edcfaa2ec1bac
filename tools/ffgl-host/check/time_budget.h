// One time budget for a whole check, looked at between any two plugin calls that
// may be slow (frames, host states, reduction trials, isolated calls), so that a
// plugin that takes seconds per frame gets fewer frames or states instead of a
// check that runs for minutes.
#pragma once

#include <algorithm>
#include <chrono>
#include <string>

#include "tools/hosting/number_text.h"

namespace ffgl_host {

// The one hang limit: a call that gives no answer for this long has hung, in every
// section, and the run ends at most this long after its budget.
constexpr double kHangSeconds = 15.0;

class TimeBudget {
 public:
  explicit TimeBudget(double seconds) : seconds_(seconds), start_(Clock::now()) {}

  double seconds() const { return seconds_; }
  double elapsed() const { return std::chrono::duration<double>(Clock::now() - start_).count(); }
  double left() const { return std::max(0.0, seconds_ - elapsed()); }
  bool spent() const { return left() <= 0.0; }

  // A budget for one stage: `share` of what is left now, ending no later than this one.
  TimeBudget share(double share) const { return TimeBudget(left() * share); }

 private:
  using Clock = std::chrono::steady_clock;
  double seconds_;
  Clock::time_point start_;
};

// "2.35" for (2.345, 2): how the report writes a number of seconds.
inline std::string secondsText(double seconds, int decimals) { return hosting::fixedText(seconds, decimals); }

}  // namespace ffgl_host
