// What a host says of a plugin call after which its GL context is no longer
// current, the same on every platform.
#pragma once

namespace hosting {

constexpr const char* kContextReleased = "released the host's GL context (none is current after the call)";
constexpr const char* kContextSwitched =
    "made a GL context of its own current (the host's is no longer current after the call)";

}  // namespace hosting
