// Frames under host GL states drawn by the hosting library's GL-state fuzzer: each
// state from a seed, a few frames with random parameters beside a twin instance
// drawn from a clean state. The first failing state is reported with the smallest
// set of host state items that still fails.
#pragma once

#include <cstdint>

#include "tools/ffgl-host/check/check_report.h"
#include "tools/ffgl-host/check/frame_checks.h"
#include "tools/hosting/host_session.h"

namespace ffgl_host {

struct HostStateBudget {
  std::uint32_t states = 100;
  double seconds = 0.0;  // above 0: stop after this long, even before `states`
  std::uint64_t firstSeed = 1;
};

// Needs the host's GL context current.
void checkUnderHostStates(const hosting::Host& host, const FrameCheckSize& size, const HostStateBudget& budget,
                          CheckReport& report);

}  // namespace ffgl_host
