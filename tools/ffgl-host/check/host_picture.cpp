/*
 * Builds each input picture pixel by pixel from only its size and frame number, with red and green
 * ramping across x and y, blue cycling diagonally with the frame, and alpha from the disc.
 */
#include "tools/ffgl-host/check/host_picture.h"

#include <algorithm>
#include <cmath>

namespace ffgl_host {

hosting::Image hostPicture(std::uint32_t width, std::uint32_t height, std::uint32_t frame) {
  hosting::Image picture = hosting::Image::filled(width, height, {0, 0, 0, 0});
  // The disc steps across nine positions and then repeats: for width 64, frame 0 centres it at
  // 19.2 and frame 8 at 44.8.
  const float centreX = width * (0.3f + 0.05f * static_cast<float>(frame % 9));
  const float centreY = height * 0.5f;
  const float radius = 0.3f * static_cast<float>(std::min(width, height));
  for (std::uint32_t y = 0; y < height; ++y) {
    for (std::uint32_t x = 0; x < width; ++x) {
      const float distance = std::hypot(x + 0.5f - centreX, y + 0.5f - centreY);
      // Alpha is 1 inside the disc and falls off over its edge down to a floor of 0.25, reached 3
      // pixels past the radius, so no pixel is fully transparent.
      const float alpha = std::clamp(1.0f - (distance - radius) / 4.0f, 0.25f, 1.0f);
      // Each colour channel is scaled by alpha, so no channel exceeds the pixel's alpha.
      const auto premultiplied = [alpha](float value) {
        return static_cast<std::uint8_t>(std::lround(255.0f * value * alpha));
      };
      picture.set(x, y, {premultiplied(static_cast<float>(x) / width), premultiplied(static_cast<float>(y) / height),
                         premultiplied(static_cast<float>((x + y + 5 * frame) % 64) / 63.0f),
                         static_cast<std::uint8_t>(std::lround(255.0f * alpha))});
    }
  }
  return picture;
}

}  // namespace ffgl_host
