/*
 * Draws solid squares over a backdrop into a picture and searches pictures for colours within a
 * per-channel tolerance. The searches return a bounding box and count, a bare count, or the number
 * of pixels where two pictures differ with chosen squares left out. findColour does the scan that
 * countNear reuses, and coloursNear is the colour test every search applies.
 */
#include "tests/support/effect_scene.h"

#include <algorithm>
#include <cstdlib>

namespace testing_support {

hosting::Image sceneImage(std::uint32_t width, std::uint32_t height, const std::vector<SceneSquare>& squares,
                       hosting::Rgba8 backdrop) {
  hosting::Image image = hosting::Image::filled(width, height, backdrop);
  // Signed positions let squares start below zero or reach past the edge. The max and min bounds
  // clip them, and a size of 0 or less draws nothing.
  const int w = static_cast<int>(width), h = static_cast<int>(height);
  for (const SceneSquare& square : squares) {
    for (int y = std::max(square.y, 0); y < std::min(square.y + square.size, h); ++y) {
      for (int x = std::max(square.x, 0); x < std::min(square.x + square.size, w); ++x) {
        image.set(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y), square.colour);
      }
    }
  }
  return image;
}

bool coloursNear(hosting::Rgba8 a, hosting::Rgba8 b, int tolerance) {
  for (int c = 0; c < 4; ++c) {
    // Channels are compared as int, so a difference such as 10 − 200 is −190 rather than a wrapped
    // value.
    if (std::abs(int{a[c]} - int{b[c]}) > tolerance) return false;
  }
  return true;
}

std::optional<PixelBounds> findColour(const hosting::Image& image, hosting::Rgba8 colour, int tolerance) {
  std::optional<PixelBounds> found;
  for (std::uint32_t y = 0; y < image.height; ++y) {
    for (std::uint32_t x = 0; x < image.width; ++x) {
      if (!coloursNear(image.at(x, y), colour, tolerance)) continue;
      const int px = static_cast<int>(x), py = static_cast<int>(y);
      if (!found) {
        // The first match starts the box at its own pixel with count 0. The count is raised below
        // for every match, this one included.
        found = PixelBounds{px, py, px, py, 0};
      } else {
        found->left = std::min(found->left, px);
        found->right = std::max(found->right, px);
        // Rows count from the bottom, so bottom is the smallest y and top the largest.
        found->bottom = std::min(found->bottom, py);
        found->top = std::max(found->top, py);
      }
      ++found->count;
    }
  }
  return found;
}

int countNear(const hosting::Image& image, hosting::Rgba8 colour, int tolerance) {
  const std::optional<PixelBounds> found = findColour(image, colour, tolerance);
  return found ? found->count : 0;
}

int countDifferencesOutside(const hosting::Image& a, const hosting::Image& b, const std::vector<SceneSquare>& leftOut,
                            int tolerance) {
  int differences = 0;
  // Only a's size is scanned, so b must be at least as large.
  for (std::uint32_t y = 0; y < a.height; ++y) {
    for (std::uint32_t x = 0; x < a.width; ++x) {
      const int px = static_cast<int>(x), py = static_cast<int>(y);
      const bool skipped = std::any_of(leftOut.begin(), leftOut.end(), [&](const SceneSquare& s) {
        // Both ends are inclusive: a square at x 10 of size 4 covers 10 to 13, and pixels 9 to 14
        // are skipped.
        return px >= s.x - 1 && px <= s.x + s.size && py >= s.y - 1 && py <= s.y + s.size;
      });
      if (!skipped && !coloursNear(a.at(x, y), b.at(x, y), tolerance)) ++differences;
    }
  }
  return differences;
}

}  // namespace testing_support
