// Where the input frames of a render come from: the built-in performer or a
// decoded clip.
#pragma once

#include <cstdint>

#include "tools/hosting/image.h"

namespace ffgl_host {

class FrameSource {
 public:
  virtual ~FrameSource() = default;
  // The next frame at the render size, premultiplied, bottom row first. False when
  // the source has no more frames.
  virtual bool next(hosting::Image& picture) = 0;
  // How many frames the source holds, or 0 when it cannot tell in advance.
  virtual std::uint32_t expectedFrames() const = 0;
  // Once the render has taken its frames: false when the source failed to deliver
  // what it holds (a clip ffmpeg could not decode to its end).
  virtual bool finish() = 0;
};

}  // namespace ffgl_host
