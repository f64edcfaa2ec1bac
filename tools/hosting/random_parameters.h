// Parameter values a host might send, drawn from a seed over a plugin's parameter
// table: option parameters get one of their elements' values, switches 0 or 1,
// the rest a value in their published range. Text parameters are left alone.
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
