// "NAME=VALUE" words of the command line, turned into parameter writes: the name as
// the plugin declares it, the value a number in the parameter's own range or, for an
// option list, the text of one of its options.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/hosting/plugin_metadata.h"

namespace ffgl_host {

struct ParameterAssignment {
  std::uint32_t index = 0;
  float value = 0.0f;
};

bool parseParameterAssignment(const std::string& text, const std::vector<hosting::ParameterInfo>& parameters,
                              ParameterAssignment& assignment, std::string& error);

}  // namespace ffgl_host
