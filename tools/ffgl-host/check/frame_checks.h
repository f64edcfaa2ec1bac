// Frames drawn as a host draws them: from the host's clean state, and with a
// second instance drawn between the first one's frames. Every frame must succeed,
// raise no GL error, and leave the host's GL state as it found it; the first
// instance's pictures must not change because another instance exists.
#pragma once

#include <cstdint>

#include "ffgl/ffgl_abi.h"
#include "tools/ffgl-host/check/check_report.h"
#include "tools/hosting/host_session.h"

namespace ffgl_host {

struct FrameCheckSize {
  std::uint32_t width = 64;
  std::uint32_t height = 36;
  std::uint32_t frames = 6;
};

struct FramesOutcome {
  // An instance made and deinstantiated on the way, for the stale-instance
  // probes; null when the module gave none.
  ffgl::FFInstanceID staleInstance = nullptr;
  // The same pictures and host times gave the same output twice: only then can
  // outputs drawn under other conditions be compared with these.
  bool picturesRepeat = false;
};

// Needs the host's GL context current.
FramesOutcome checkFrames(const hosting::Host& host, const FrameCheckSize& size, CheckReport& report);

}  // namespace ffgl_host
