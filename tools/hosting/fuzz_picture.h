// The input picture of GL-state runs: a premultiplied subject that moves from
// frame to frame over a transparent background, with opaque edge columns and
// rows so that the wrap mode of any sampling shows at the borders.
#pragma once

#include <cstdint>

#include "tools/hosting/image.h"

namespace hosting {

Image movingSubjectPicture(std::uint32_t width, std::uint32_t height, std::uint32_t frame);

}  // namespace hosting
