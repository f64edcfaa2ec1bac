/*
 * Checks an image read back from the host against one colour, channel by channel within a
 * tolerance, and turns 0..1 float components into bytes.
 */
#include "tests/support/host_pixels.h"

#include <cmath>
#include <cstdlib>
#include <string>

namespace testing_support {

namespace {

std::string format(hosting::Rgba8 colour) {
  return "(" + std::to_string(colour[0]) + ", " + std::to_string(colour[1]) + ", " + std::to_string(colour[2]) +
         ", " + std::to_string(colour[3]) + ")";
}

bool near(hosting::Rgba8 a, hosting::Rgba8 b, int tolerance) {
  for (int c = 0; c < 4; ++c) {
    // Bytes are widened to int before subtracting so the difference keeps its sign; 10 against 13
    // is 3, which fails a tolerance of 2.
    if (std::abs(int{a[c]} - int{b[c]}) > tolerance) return false;
  }
  return true;
}

std::uint8_t toByte(float value) {
  // Values are clamped to 0..1 before scaling; 0.5 gives lround(127.5) = 128.
  const float clamped = value < 0.0f ? 0.0f : value > 1.0f ? 1.0f : value;
  return static_cast<std::uint8_t>(std::lround(clamped * 255.0f));
}

}  // namespace

::testing::AssertionResult allPixelsNear(const hosting::Image& image, hosting::Rgba8 expected, int tolerance) {
  // An empty image fails instead of passing with no pixels checked.
  if (image.width == 0 || image.height == 0) return ::testing::AssertionFailure() << "empty image";
  std::size_t wrong = 0;
  std::string first;
  for (std::uint32_t y = 0; y < image.height; ++y) {
    for (std::uint32_t x = 0; x < image.width; ++x) {
      if (near(image.at(x, y), expected, tolerance)) continue;
      // Only the first wrong pixel in row order is described; the count still covers all of them.
      if (wrong++ == 0) {
        first = "(" + std::to_string(x) + ", " + std::to_string(y) + ") is " + format(image.at(x, y));
      }
    }
  }
  if (wrong == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << wrong << " of " << image.width * image.height << " pixels differ from "
                                       << format(expected) << " by more than " << tolerance << "; first: " << first;
}

hosting::Rgba8 toRgba8(float red, float green, float blue, float alpha) {
  return {toByte(red), toByte(green), toByte(blue), toByte(alpha)};
}

}  // namespace testing_support
