// --set NAME=VALUE for the render verbs: resolved against the plugin's parameter
// table before any GL work, with errors that list what would have been valid, and
// applied to an instance with a note for every value the plugin clamped.
#pragma once

#include <string>
#include <vector>

#include "tools/ffgl-host/shared/parameter_assignment.h"
#include "tools/hosting/plugin_instance.h"
#include "tools/hosting/plugin_metadata.h"

namespace ffgl_host {

const hosting::ParameterInfo* findParameter(const std::vector<hosting::ParameterInfo>& parameters, const std::string& name);

// Resolves every text. On the first failure returns false with a message that, for
// an unknown name, lists the parameter names and, for an unknown option text, the
// parameter's options.
bool resolveAssignments(const std::vector<std::string>& texts, const std::vector<hosting::ParameterInfo>& parameters,
                        std::vector<ParameterAssignment>& assignments, std::string& error);

// Sets each value with FF_SET_PARAMETER and reads it back with FF_GET_PARAMETER.
// A value the plugin stored differently (clamped to its range) adds a line to
// `notes`. False when the plugin refuses a value.
bool applyAssignments(const hosting::PluginInstance& instance, const std::vector<hosting::ParameterInfo>& parameters,
                      const std::vector<ParameterAssignment>& assignments, std::vector<std::string>& notes,
                      std::string& error);

}  // namespace ffgl_host
