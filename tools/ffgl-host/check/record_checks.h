// The information record and the parameter table judged as a host author would:
// what breaks in some hosts (warnings) and what hosts handle but an author may not
// expect (information).
#pragma once

#include "tools/ffgl-host/check/check_report.h"
#include "tools/hosting/plugin_metadata.h"

namespace ffgl_host {

// Some hosts copy only this many characters of a parameter name (code 5).
constexpr std::size_t kHostNameLength = 16;

void checkRecordAndTable(const hosting::PluginMetadata& metadata, CheckReport& report);

}  // namespace ffgl_host
