#include "tools/isolation/host_process_state.h"

namespace ffgl_host {

// Windows has no per-process limits, file mode mask or signal mask a module could
// change under its host; handles have no small limit to exhaust.
HostProcessWatch::HostProcessWatch() {}

std::vector<std::string> HostProcessWatch::changes() { return {}; }

}  // namespace ffgl_host
