// Comparing two texel lists read back from draws of one size, as when a pass is set
// against a reference drawing of the same texels.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "tests/support/glsl_probe.h"

namespace testing_support {

// Every component of every texel of `got` within `tolerance` of the texel at the same
// place in `want` (0: equal). On failure says how many texels differ and shows the
// first of them.
testing::AssertionResult texelsMatch(const std::vector<Rgba>& got, const std::vector<Rgba>& want,
                                     float tolerance = 0.0f);

}  // namespace testing_support
