// The built-in performer: a stylised dancing figure (head, torso, arms, legs) drawn
// with antialiased edges, for renders without an input clip. The same moment
// always gives the same picture.
#pragma once

#include <cstdint>

#include "tools/hosting/image.h"

namespace ffgl_host {

enum class PerformerBackdrop {
  // Premultiplied, transparent around the figure: the effect's default "Subject
  // Key", "Input Alpha (keyed)", separates it.
  Transparent,
  // Opaque, the figure in front of a studio green: for "Subject Key" "Green Screen".
  GreenScreen,
};

// The performer `seconds` into its dance at width x height, bottom row first as a
// host uploads it.
hosting::Image performerFrame(std::uint32_t width, std::uint32_t height, double seconds, PerformerBackdrop backdrop);

}  // namespace ffgl_host
