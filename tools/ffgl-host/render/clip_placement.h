// Where a clip's picture goes in a render: the output size, and the rectangle the
// picture is scaled into, centred and with the clip's own proportions (its pixels
// taken as square). What lies outside the rectangle is transparent.
#pragma once

#include <cstdint>

namespace ffgl_host {

struct ClipPlacement {
  std::uint32_t outputWidth = 0, outputHeight = 0;
  std::uint32_t pictureWidth = 0, pictureHeight = 0;
  std::uint32_t left = 0, top = 0;

  bool fills() const { return pictureWidth == outputWidth && pictureHeight == outputHeight; }
};

// The asked size, or with none (0 x 0) the clip's own with each side made even, as
// H.264 wants, and at most the largest render size. The picture fills the output
// when the proportions match to the pixel; otherwise it touches two opposite sides.
ClipPlacement placeClip(std::uint32_t clipWidth, std::uint32_t clipHeight, std::uint32_t askedWidth,
                        std::uint32_t askedHeight);

}  // namespace ffgl_host
