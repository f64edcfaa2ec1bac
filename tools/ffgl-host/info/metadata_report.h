// The readable report of `ffgl-host info`: the information record and the
// parameter table, laid out like a plugin inspector.
#pragma once

#include <string>

#include "tools/hosting/plugin_metadata.h"
#include "tools/hosting/plugin_thumbnail.h"

namespace ffgl_host {

std::string formatMetadataReport(const std::string& modulePath, const hosting::PluginMetadata& metadata,
                                 const hosting::ThumbnailAnswer& thumbnail);

}  // namespace ffgl_host
