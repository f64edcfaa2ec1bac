/*
 * Holds the process-wide state behind every driven clock: the host time last set, a count of reads
 * since then, a rate factor and one read counter per clock function. The platform redirections
 * call drivenNanoseconds on each read. setModuleClockTime rebases the answer and restarts the
 * per-read step. takeModuleClockReads drains the counters for a report.
 */
#include "tools/hosting/module_clock.h"

#include <atomic>
#include <cmath>

#include "tools/hosting/module_clock_reading.h"

namespace hosting {

namespace {

// Process-wide, as the module's imports are plain functions that carry no context.
std::atomic<std::int64_t> hostNanoseconds{0};
// Reset to zero by each set, so the k-th read after a set answers the set time plus k
// microseconds.
std::atomic<std::int64_t> readsSinceSet{0};
// Applied when the time is set, not when it is read, so a rate change takes effect from the next
// setModuleClockTime.
std::atomic<double> clockRate{1.0};
// Indexed by the enum's value; as static objects they start at zero.
std::atomic<std::uint64_t> readCounts[kClockFunctionCount];

constexpr std::int64_t kNanosecondsPerRead = 1000;

}  // namespace

const char* clockFunctionName(ClockFunction function) {
  switch (function) {
    case ClockFunction::ClockGettime: return "clock_gettime";
    case ClockFunction::Gettimeofday: return "gettimeofday";
    case ClockFunction::Time: return "time";
    case ClockFunction::Clock: return "clock";
    case ClockFunction::TimespecGet: return "timespec_get";
    case ClockFunction::SteadyClockNow: return "std::chrono::steady_clock::now";
    case ClockFunction::SystemClockNow: return "std::chrono::system_clock::now";
    case ClockFunction::QueryPerformanceCounter: return "QueryPerformanceCounter";
    case ClockFunction::GetTickCount: return "GetTickCount";
    case ClockFunction::GetTickCount64: return "GetTickCount64";
    case ClockFunction::TimeGetTime: return "timeGetTime";
    case ClockFunction::GetSystemTimeAsFileTime: return "GetSystemTimeAsFileTime";
    case ClockFunction::GetSystemTimePreciseAsFileTime: return "GetSystemTimePreciseAsFileTime";
  }
  // Reached only for a value outside the enum's listed names.
  return "?";
}

std::int64_t drivenNanoseconds(ClockFunction function) {
  readCounts[static_cast<std::size_t>(function)].fetch_add(1, std::memory_order_relaxed);
  // fetch_add returns the previous count, so the first read after a set answers exactly the host
  // time: after a set of 0.5 s, reads give 500000000, 500001000, 500002000 ns.
  return hostNanoseconds.load() + kNanosecondsPerRead * readsSinceSet.fetch_add(1);
}

void setModuleClockTime(double seconds) {
  // Scaled by the rate and then rounded to the nearest nanosecond: at rate 2, setting 1.25 s
  // stores 2500000000.
  hostNanoseconds.store(static_cast<std::int64_t>(std::llround(seconds * clockRate.load() * 1e9)));
  readsSinceSet.store(0);
}

void setModuleClockRate(double factor) { clockRate.store(factor); }

std::vector<std::pair<std::string, std::uint64_t>> takeModuleClockReads() {
  std::vector<std::pair<std::string, std::uint64_t>> reads;
  for (std::size_t i = 0; i < kClockFunctionCount; ++i) {
    // exchange reads and zeroes each counter in one step, so a concurrent read is not lost between
    // the two; functions read zero times are left out.
    const std::uint64_t count = readCounts[i].exchange(0);
    if (count > 0) reads.emplace_back(clockFunctionName(static_cast<ClockFunction>(i)), count);
  }
  return reads;
}

}  // namespace hosting
