#include "tools/ffgl-host/render/clip_placement.h"

#include <algorithm>
#include <cmath>

#include "tools/ffgl-host/command_line_options.h"

namespace ffgl_host {

namespace {

std::uint32_t evenSide(std::uint32_t side) {
  side = std::min(side, kLargestSide);
  return std::max<std::uint32_t>(2, side - side % 2);
}

// `side` x numerator / denominator, rounded, at least 1 and at most `limit`.
std::uint32_t scaledSide(std::uint32_t side, std::uint32_t numerator, std::uint32_t denominator, std::uint32_t limit) {
  const double scaled = std::round(static_cast<double>(side) * numerator / denominator);
  return static_cast<std::uint32_t>(std::clamp(scaled, 1.0, static_cast<double>(limit)));
}

}  // namespace

ClipPlacement placeClip(std::uint32_t clipWidth, std::uint32_t clipHeight, std::uint32_t askedWidth,
                        std::uint32_t askedHeight) {
  ClipPlacement placement;
  const bool asked = askedWidth > 0 && askedHeight > 0;
  placement.outputWidth = asked ? askedWidth : evenSide(clipWidth);
  placement.outputHeight = asked ? askedHeight : evenSide(clipHeight);
  if (clipWidth == 0 || clipHeight == 0) {
    placement.pictureWidth = placement.outputWidth;
    placement.pictureHeight = placement.outputHeight;
    return placement;
  }
  // The width the output's height gives the picture, and the height its width gives:
  // the one that fits decides.
  placement.pictureWidth = scaledSide(placement.outputHeight, clipWidth, clipHeight, placement.outputWidth);
  placement.pictureHeight = scaledSide(placement.outputWidth, clipHeight, clipWidth, placement.outputHeight);
  placement.left = (placement.outputWidth - placement.pictureWidth) / 2;
  placement.top = (placement.outputHeight - placement.pictureHeight) / 2;
  return placement;
}

}  // namespace ffgl_host
