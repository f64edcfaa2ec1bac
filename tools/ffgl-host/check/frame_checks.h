// Frames drawn as the FFGL 2.x contract has a host draw them: the host hands over
// the default GL state with its output framebuffer bound and the viewport set, and
// every call (instantiation, each frame, deinstantiation) must raise no GL error
// and hand that state back. A second instance drawn between the first one's frames
// must not change the first one's pictures. Each plugin gets the inputs its type
// and capabilities ask for.
#pragma once

#include <cstdint>

#include "ffgl/ffgl_abi.h"
#include "tools/ffgl-host/check/check_report.h"
#include "tools/ffgl-host/check/time_budget.h"
#include "tools/hosting/host_session.h"
#include "tools/hosting/module_clock.h"

namespace ffgl_host {

struct FrameCheckSize {
  std::uint32_t width = 64;
  std::uint32_t height = 36;
  std::uint32_t frames = 6;
};

// Needs the host's GL context current. Ends its frames within `budget`, give or
// take one frame; a slow plugin gets fewer frames, and the report says so. True
// when the same pictures and host times gave the same output twice: only then can
// outputs drawn under other conditions be compared with these. `clocks` are the
// module's clock functions whose reads answer the host's time (module_clock.h).
bool checkFrames(const hosting::Host& host, const FrameCheckSize& size, const hosting::DrivenClocks& clocks,
                 const TimeBudget& budget, CheckReport& report);

}  // namespace ffgl_host
