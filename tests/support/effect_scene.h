// Synthetic pictures for the effect's end-to-end tests: solid squares over a
// backdrop, premultiplied and bottom row first as a host uploads them, and the
// searches that find what the effect drew of them in the output.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "tools/hosting/image.h"

namespace testing_support {

// A solid square of a test picture: its bottom-left pixel and its side, in pixels of
// the picture, and its premultiplied colour.
struct SceneSquare {
  int x = 0;
  int y = 0;
  int size = 0;
  hosting::Rgba8 colour{255, 255, 255, 255};
};

// width x height of `backdrop` with the squares drawn over it in order, each one
// replacing what is under it and clipped to the picture.
hosting::Image sceneImage(std::uint32_t width, std::uint32_t height, const std::vector<SceneSquare>& squares,
                       hosting::Rgba8 backdrop = {0, 0, 0, 0});

// Inclusive pixel bounds of what a search found, and how many pixels matched.
struct PixelBounds {
  int left = 0;
  int bottom = 0;
  int right = 0;
  int top = 0;
  int count = 0;

  double centreX() const { return (left + right + 1) / 2.0; }
  double centreY() const { return (bottom + top + 1) / 2.0; }
};

// The box around every pixel within `tolerance` of `colour` in each channel; empty
// when no pixel matches.
std::optional<PixelBounds> findColour(const hosting::Image& image, hosting::Rgba8 colour, int tolerance);

// How many pixels are within `tolerance` of `colour` in each channel.
int countNear(const hosting::Image& image, hosting::Rgba8 colour, int tolerance);

// How many pixels of two pictures of one size differ by more than `tolerance` in
// some channel, leaving out the pixels of the given squares and a one-pixel border
// around each.
int countDifferencesOutside(const hosting::Image& a, const hosting::Image& b, const std::vector<SceneSquare>& leftOut,
                            int tolerance);

// Whether two colours differ by at most `tolerance` in every channel.
bool coloursNear(hosting::Rgba8 a, hosting::Rgba8 b, int tolerance);

}  // namespace testing_support
