// Pixel checks on pictures read back from the host framebuffer.
#pragma once

#include <gtest/gtest.h>

#include "tools/hosting/image.h"

namespace testing_support {

// Every pixel within `tolerance` of `expected` in each channel; on failure says
// how many differ and where the first one is.
::testing::AssertionResult allPixelsNear(const hosting::Image& image, hosting::Rgba8 expected, int tolerance);

// A colour from 0..1 components, rounded to the nearest byte.
hosting::Rgba8 toRgba8(float red, float green, float blue, float alpha);

}  // namespace testing_support
