// plugMain's work: turns a function code into a call on the prototype or on one
// live instance, checking everything the host hands over first.
#pragma once

#include "ffgl/ffgl_abi.h"

namespace ffgl {

FFMixed dispatch(FFUInt32 code, FFMixed input, FFInstanceID instance) noexcept;

// The host's log function; stored for the life of the process, replaced by a later call.
void setLogCallback(PFNLog callback) noexcept;
PFNLog logCallback() noexcept;

}  // namespace ffgl
