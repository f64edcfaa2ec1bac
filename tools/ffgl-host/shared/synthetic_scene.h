// A deterministic test picture for frame checks: a bright subject moving across a
// dark, opaque backdrop, the same bytes on every platform for the same frame.
#pragma once

#include <cstdint>

#include "tools/hosting/image.h"

namespace ffgl_host {

// Frame `frame` of the scene at width x height: a lit disc that travels left to
// right and bobs up and down, over a dim vertical gradient.
hosting::Image syntheticSubjectFrame(std::uint32_t width, std::uint32_t height, std::uint32_t frame);

}  // namespace ffgl_host
