/*
 * Draws a test picture on transparent black: an opaque disc that moves 3 pixels per frame along x
 * and wraps, with a half-transparent red row 0 and column 0, and a translucent blue last row and
 * last column.
 */
#include "tools/hosting/fuzz_picture.h"

namespace hosting {

Image movingSubjectPicture(std::uint32_t width, std::uint32_t height, std::uint32_t frame) {
  Image image = Image::filled(width, height, {0, 0, 0, 0});
  // For width 160 the centre runs from 4 through 4 + 151 = 155 and then wraps, so frame 50 gives 4
  // + 150 = 154; a width of 8 or less keeps the centre at 4.
  const std::int64_t centreX = 4 + static_cast<std::int64_t>((frame * 3) % (width > 8 ? width - 8 : 1));
  const std::int64_t centreY = height / 2;
  // For height 90 the disc is centred at y 45 with radius 23.
  const std::int64_t radius = height / 4 + 1;
  for (std::uint32_t y = 0; y < height; ++y) {
    for (std::uint32_t x = 0; x < width; ++x) {
      const std::int64_t dx = x - centreX, dy = y - centreY;
      if (dx * dx + dy * dy <= radius * radius) {
        const auto shade = static_cast<std::uint8_t>(120 + (x * 7 + y * 5 + frame) % 120);
        image.set(x, y, {shade, static_cast<std::uint8_t>(255 - shade), 60, 255});
      } else if (x == 0 || y == 0) {
        image.set(x, y, {200, 0, 0, 200});
      } else if (x + 1 == width || y + 1 == height) {
        image.set(x, y, {0, 0, 90, 90});
      }
    }
  }
  return image;
}

}  // namespace hosting
