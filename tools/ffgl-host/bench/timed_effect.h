// The effect as linked into this program, run as the loaded module is (same size,
// parameters, input and output, its own history), with a timer on every draw it
// makes. A host cannot wait for a plugin's draws one by one and a module exports
// nothing to time them by, so the bench runs this copy of the same code beside it
// and sets its draws against the bench's replicas of each pass.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ffgl/ffgl_abi.h"
#include "tools/ffgl-host/bench/finish_draw_timer.h"
#include "tools/hosting/host_framebuffer.h"
#include "tools/hosting/transport.h"

namespace ffgl {
class CFFGLPlugin;
}

namespace ffgl_host {

class TimedEffect {
 public:
  // Needs the host's context current. `parameters`: FFGL parameter index and value,
  // set after the defaults as the module's instance got them.
  static std::unique_ptr<TimedEffect> create(std::uint32_t width, std::uint32_t height,
                                             const std::vector<std::pair<ffgl::FFUInt32, float>>& parameters,
                                             std::string& error);

  TimedEffect(const TimedEffect&) = delete;
  TimedEffect& operator=(const TimedEffect&) = delete;
  // Releases the effect's GL objects: the context must still be current.
  ~TimedEffect();

  // One frame as a host draws it; false when the effect fails it.
  bool renderFrame(const ffgl::FFGLTextureStruct& input, const hosting::HostFramebuffer& output,
                   const hosting::Transport& transport);
  // The last frame's draws, each waited for.
  std::vector<TimedDraw> collectDraws() { return timer_.collect(); }

 private:
  TimedEffect() = default;

  FinishDrawTimer timer_;
  std::unique_ptr<ffgl::CFFGLPlugin> effect_;
  bool glReady_ = false;
};

}  // namespace ffgl_host
