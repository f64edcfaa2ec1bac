/*
 * POSIX versions of the platform hooks.
 */
#include <stdlib.h>
#include <unistd.h>

#include "tools/ffgl-host/shared/render_platform.h"

namespace ffgl_host {

bool standardErrorIsTerminal() { return isatty(STDERR_FILENO) == 1; }

void setEnvironmentVariable(const std::string& name, const std::string& value) {
  // The third argument 1 makes setenv replace an existing value.
  setenv(name.c_str(), value.c_str(), 1);
}

}  // namespace ffgl_host
