/*
 * Converts pictures between ffmpeg's layouts and the host's: it flips the row order, premultiplies
 * on the way in and drops alpha on the way out.
 */
#include "tools/ffgl-host/shared/render_pixels.h"

#include <cstddef>

namespace ffgl_host {

hosting::Image pictureFromDecodedRgba(const std::uint8_t* rgba, std::uint32_t width, std::uint32_t height) {
  hosting::Image picture{width, height, std::vector<std::uint8_t>(std::size_t{width} * height * 4)};
  const std::size_t rowBytes = std::size_t{width} * 4;
  for (std::uint32_t row = 0; row < height; ++row) {
    const std::uint8_t* source = rgba + std::size_t{row} * rowBytes;
    // Decoded row 0 (top) goes to the last row, since the host stores bottom row first.
    std::uint8_t* target = picture.pixels.data() + std::size_t{height - 1 - row} * rowBytes;
    for (std::size_t i = 0; i < rowBytes; i += 4) {
      const unsigned alpha = source[i + 3];
      for (std::size_t c = 0; c < 3; ++c)
        target[i + c] = static_cast<std::uint8_t>((source[i + c] * alpha + 127) / 255);
      target[i + 3] = static_cast<std::uint8_t>(alpha);
    }
  }
  return picture;
}

VideoFrame videoFrameOverBlack(const hosting::Image& output) {
  VideoFrame frame{output.width, output.height,
                   std::vector<std::uint8_t>(std::size_t{output.width} * output.height * 3)};
  for (std::uint32_t row = 0; row < output.height; ++row) {
    // Reads the host rows from the bottom up so the frame comes out top row first; the alpha byte
    // is skipped.
    const std::uint8_t* source = output.pixels.data() + std::size_t{output.height - 1 - row} * output.width * 4;
    std::uint8_t* target = frame.rgb.data() + std::size_t{row} * output.width * 3;
    for (std::uint32_t x = 0; x < output.width; ++x) {
      for (std::size_t c = 0; c < 3; ++c) target[x * 3 + c] = source[x * 4 + c];
    }
  }
  return frame;
}

}  // namespace ffgl_host
