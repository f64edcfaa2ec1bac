// The stricter bar: frames under host GL states drawn by the hosting library's
// GL-state fuzzer, each state from a seed, a few frames with random parameters
// beside a twin instance drawn from a clean state. The pixels must equal the
// twin's and the host's own values must come back. The first failing state is
// reported with the smallest set of host state items that still fails the same
// way.
#pragma once

#include <cstdint>

#include "tools/ffgl-host/check/check_report.h"
#include "tools/ffgl-host/check/frame_checks.h"
#include "tools/ffgl-host/check/time_budget.h"
#include "tools/hosting/host_session.h"

namespace ffgl_host {

struct HostStateBudget {
  std::uint32_t states = 100;
  std::uint64_t firstSeed = 1;
};

// Needs the host's GL context current. Stops drawing when `budget` is spent, the
// search for a smallest failing set included.
void checkUnderHostStates(const hosting::Host& host, const FrameCheckSize& size, const HostStateBudget& states,
                          const TimeBudget& budget, CheckReport& report);

}  // namespace ffgl_host
