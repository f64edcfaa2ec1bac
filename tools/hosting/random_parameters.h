// Parameter values a host might send, drawn from a seed over a plugin's parameter
// table: option parameters get one of their elements' values, switches 0 or 1,
// the rest a value in their published range. Text parameters are left alone, and
// so are events: buttons that may open a web page or reset the plugin, which no
// host presses on its own.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/hosting/plugin_metadata.h"

namespace hosting {

struct ParameterWrite {
  std::uint32_t index;
  float value;
};

std::vector<ParameterWrite> randomParameterWrites(const std::vector<ParameterInfo>& parameters, std::uint64_t seed,
                                                  int count);

}  // namespace hosting
