// The fixed set of situations `ffgl-host bench` measures: the defaults at several
// output sizes, the heaviest settings, and a sweep of "Copies", over an opaque
// picture; then the defaults and the heaviest settings over a keyed performer. Fixed so that
// figures from different days and machines compare.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/ffgl-host/bench/scene.h"

namespace ffgl_host {

struct BenchCase {
  std::string label;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::string> assignments;  // "NAME=VALUE" words on top of the defaults
  BenchScene scene = BenchScene::Opaque;
};

std::vector<BenchCase> benchCases();

}  // namespace ffgl_host
