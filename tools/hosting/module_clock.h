// A module's own clock driven by the host's time. A plugin that animates by a
// clock it reads itself (clock_gettime, std::chrono, QueryPerformanceCounter...)
// draws other frames on every run, so no host can reproduce them and no checker
// can compare two runs. Once driveModuleClocks has pointed the module's imports
// of those functions at this host's own, each read answers the host's time of
// the frame under way (the time of FF_SET_TIME; 0 when an instance is made), as
// ORVAN_FIXED_DT does for this project's own plugin. Each read moves it on by a
// microsecond, so that a module waiting on its clock still sees time pass, and
// the same reads in the same order answer the same times.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace hosting {

struct DrivenClocks {
  std::vector<std::string> functions;  // the clock functions the module imports, now the host's
  std::string unsupported;             // why none could be driven, when it cannot be done here
};

// `insideModule` is any address in the module's code or data (its plugMain).
// Idempotent per module; the module's imports stay driven until it is unloaded.
DrivenClocks driveModuleClocks(const void* insideModule);

// The host's time the driven clocks answer from now on.
void setModuleClockTime(double seconds);
// From now on the driven clocks run `factor` times as fast as the host's time (1
// again when done): a checker's way to see whether the pictures follow them.
void setModuleClockRate(double factor);

// How many times the module read a driven clock since the last call, by function
// name ("clock_gettime"), and the count set back to zero.
std::vector<std::pair<std::string, std::uint64_t>> takeModuleClockReads();

}  // namespace hosting
