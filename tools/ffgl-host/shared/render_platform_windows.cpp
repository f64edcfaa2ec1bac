/*
 * Windows C runtime versions of the platform hooks.
 */
#include <io.h>
#include <stdio.h>
#include <stdlib.h>

#include "tools/ffgl-host/shared/render_platform.h"

namespace ffgl_host {

// _isatty returns nonzero when the descriptor is a character device.
bool standardErrorIsTerminal() { return _isatty(_fileno(stderr)) != 0; }

void setEnvironmentVariable(const std::string& name, const std::string& value) {
  // _putenv_s replaces any existing value.
  _putenv_s(name.c_str(), value.c_str());
}

}  // namespace ffgl_host
