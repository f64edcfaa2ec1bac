// Codes 50 (group) and 51 (display name) answer by copying into a buffer the host
// owns, at most maxToWrite bytes and without a terminating NUL.
#pragma once

#include <string>

#include "ffgl/ffgl_abi.h"
#include "tools/hosting/plugin_module.h"

namespace hosting {

// Asks with a zeroed buffer one byte larger than maxToWrite, so the answer always
// ends in a NUL. `text` is set only when the call succeeds.
ffgl::FFResult queryString(const PluginModule& module, ffgl::FFUInt32 code, ffgl::FFUInt32 parameterIndex,
                           ffgl::FFInstanceID instance, std::string& text);

}  // namespace hosting
