// Inside module_clock: the time the driven clock functions of each platform answer.
#pragma once

#include <cstddef>
#include <cstdint>

namespace hosting {

// The clock functions a module may import, as a report names them.
enum class ClockFunction {
  ClockGettime,
  Gettimeofday,
  Time,
  Clock,
  TimespecGet,
  SteadyClockNow,
  SystemClockNow,
  QueryPerformanceCounter,
  GetTickCount,
  GetTickCount64,
  TimeGetTime,
  GetSystemTimeAsFileTime,
  GetSystemTimePreciseAsFileTime,
};
constexpr std::size_t kClockFunctionCount = 13;

const char* clockFunctionName(ClockFunction function);

// The host's time in nanoseconds for one read of `function`, counted.
std::int64_t drivenNanoseconds(ClockFunction function);

// What a driven wall clock reads at host time 0 (2021-01-01 00:00:00 UTC), and a
// monotonic one: fixed, so that every worker's runs read alike.
constexpr std::int64_t kWallClockStartSeconds = 1609459200;
constexpr std::int64_t kMonotonicStartSeconds = 1000;

}  // namespace hosting
