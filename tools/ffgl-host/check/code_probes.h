// Every plugMain code asked as a host asks it while describing a module, with no
// instance and with a stale one (an identifier the module has already
// deinstantiated): each call runs apart from the checker, so a crash or a hang is
// named with its code, and every pointer answered where NULL or a text is due is
// read the way a host reads it.
#pragma once

#include "ffgl/ffgl_abi.h"
#include "tools/ffgl-host/check/check_report.h"
#include "tools/hosting/plugin_metadata.h"
#include "tools/hosting/plugin_module.h"

namespace ffgl_host {

// The module must be initialised. `staleInstance` may be null when the module gave
// no instance: then only the calls without one are made.
void probeCodes(const hosting::PluginModule& module, const hosting::PluginMetadata& metadata,
                ffgl::FFInstanceID staleInstance, bool verbose, CheckReport& report);

}  // namespace ffgl_host
