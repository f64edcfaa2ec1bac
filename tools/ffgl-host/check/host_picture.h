// The pictures check feeds an effect: colour ramps with a moving soft disc, in
// premultiplied RGBA with partly transparent pixels, so that an effect that keys,
// blends or moves anything has something to do. The same frame number always gives
// the same picture.
#pragma once

#include <cstdint>

#include "tools/hosting/image.h"

namespace ffgl_host {

hosting::Image hostPicture(std::uint32_t width, std::uint32_t height, std::uint32_t frame);

}  // namespace ffgl_host
