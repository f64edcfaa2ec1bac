// Pictures between ffmpeg and the host: decoded frames come as straight RGBA, top
// row first; the host uploads premultiplied RGBA, bottom row first, and reads its
// output back the same way; video encoders take opaque RGB, top row first.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/hosting/image.h"

namespace ffgl_host {

// An opaque picture as the encoders take it: 3 bytes a pixel, top row first.
struct VideoFrame {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> rgb;
};

// A decoded frame (straight alpha, top row first) as a host hands it to an effect.
hosting::Image pictureFromDecodedRgba(const std::uint8_t* rgba, std::uint32_t width, std::uint32_t height);

// The effect's premultiplied output laid over black: for premultiplied colour that
// is the colour itself, and video has no alpha to keep.
VideoFrame videoFrameOverBlack(const hosting::Image& output);

}  // namespace ffgl_host
