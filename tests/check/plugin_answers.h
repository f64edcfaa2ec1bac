// What the test plugins share: plugMain exported as a host looks it up, and the
// answers packed into FFMixed the way the hosting library packs its values (all
// eight bytes set first, so that no stale upper half reaches the host).
#pragma once

#include "tools/hosting/ffgl_values.h"

#if defined(_WIN32)
#define FFGL_EXPORT extern "C" __declspec(dllexport)
#else
#define FFGL_EXPORT extern "C" __attribute__((visibility("default")))
#endif

namespace check_plugins {

using hosting::mixedFloat;
using hosting::mixedPointer;
using hosting::mixedUInt;

}  // namespace check_plugins
