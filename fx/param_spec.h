// The registry's record of one parameter.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace fx {

// Each kind has an explicit number on a fixed 32-bit base, so its integer value is fixed here.
enum class ParamKind : std::int32_t {
  Standard = 0,
  Option = 1,
  Boolean = 2,
  Event = 3,
  Text = 4,
  ColorRed = 5,
  ColorGreen = 6,
  ColorBlue = 7,
};

struct ParamSpec {
  ParamKind kind = ParamKind::Standard;
  std::string name;
  // A new spec spans 0 to 1 until min and max are set.
  float min = 0.0f;
  float max = 1.0f;
  std::vector<std::string> options;
};

}  // namespace fx
