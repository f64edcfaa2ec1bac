// Pictures written as PAM (Netpbm's RGBA format): a plain header and raw bytes,
// which any tool reads and a script can compare byte by byte.
#pragma once

#include <string>

#include "tools/hosting/image.h"

namespace ffgl_host {

// Writes `image` as a P7 RGB_ALPHA file, top row first as the format wants.
bool writePam(const std::string& path, const hosting::Image& image, std::string& error);

}  // namespace ffgl_host
