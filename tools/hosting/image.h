// An RGBA8 picture in GL's row order (bottom row first), as the host uploads its
// input and reads its output back. Colour is premultiplied by alpha, as FFGL hosts
// hand pictures to effects.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace hosting {

using Rgba8 = std::array<std::uint8_t, 4>;

struct Image {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> pixels;  // width x height x 4 bytes, bottom row first

  static Image filled(std::uint32_t width, std::uint32_t height, Rgba8 colour) {
    Image image{width, height, std::vector<std::uint8_t>(std::size_t{width} * height * 4)};
    for (std::size_t i = 0; i < image.pixels.size(); i += 4) {
      for (std::size_t c = 0; c < 4; ++c) image.pixels[i + c] = colour[c];
    }
    return image;
  }

  // (x, y) from the bottom-left corner.
  Rgba8 at(std::uint32_t x, std::uint32_t y) const {
    const std::size_t i = (std::size_t{y} * width + x) * 4;
    return {pixels[i], pixels[i + 1], pixels[i + 2], pixels[i + 3]};
  }

  void set(std::uint32_t x, std::uint32_t y, Rgba8 colour) {
    const std::size_t i = (std::size_t{y} * width + x) * 4;
    for (std::size_t c = 0; c < 4; ++c) pixels[i + c] = colour[c];
  }
};

}  // namespace hosting
