// Every plugMain code asked as a host asks it while describing a module, with no
// instance or, for the stricter bar, with a deleted one (an identifier the module
// has already deinstantiated): each call runs in a child process, so a crash or a
// hang is named with its code, and every pointer answered where NULL or a text is
// due is read the way a host reads it.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "ffgl/ffgl_abi.h"
#include "tools/ffgl-host/check/check_report.h"
#include "tools/ffgl-host/check/isolated_call.h"
#include "tools/ffgl-host/check/time_budget.h"
#include "tools/hosting/plugin_metadata.h"
#include "tools/hosting/plugin_module.h"

namespace ffgl_host {

struct ProbeInstance {
  // Empty: calls with no instance. Otherwise makes an instance in the checker,
  // deinstantiates it and returns its identifier (null when there is none), once
  // per call and just before it, so that what the freed memory holds when the
  // call reads it is the same on every run. Where the child is no fork of the
  // checker it is not asked: the child makes and deletes an instance of its own.
  std::function<ffgl::FFInstanceID()> deleted;
};

void probeCodes(const hosting::PluginModule& module, const hosting::PluginMetadata& metadata,
                const ProbeInstance& instance, const TimeBudget& budget, bool verbose, CheckReport& report);

// In the child: one call of a "code" request, the module loaded and initialised.
void serveCodeProbe(const hosting::PluginModule& module, const std::vector<std::string>& words,
                    ffgl::FFInstanceID instance, const SayFunction& say);

}  // namespace ffgl_host
