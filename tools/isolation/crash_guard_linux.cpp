#include "tools/isolation/crash_guard.h"

namespace ffgl_host {

// A crash's signal ends the process as it is: the parent reads it from the wait status.
void endChildOnCrash() {}

}  // namespace ffgl_host
