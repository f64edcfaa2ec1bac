// Where the running program lives, to find the plugin module built beside it.
#pragma once

#include <string>

namespace ffgl_host {

// The directory of the running executable with a trailing separator, or empty
// when the system cannot say.
std::string executableDirectory();

}  // namespace ffgl_host
