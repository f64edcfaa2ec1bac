#include "tools/ffgl-host/check/isolated_call.h"

namespace ffgl_host {

IsolatedResult runIsolated(const std::function<void(const SayFunction& say)>& work, int /*timeoutMilliseconds*/) {
  IsolatedResult result;
  work([&result](const std::string& line) { result.said += line + "\n"; });
  return result;
}

}  // namespace ffgl_host
