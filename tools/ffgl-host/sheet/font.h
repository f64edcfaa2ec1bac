// A built-in 5x8 bitmap font for the sheet's labels, so that labels need no font
// installed on the machine. Printable ASCII; other characters draw as a box.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "tools/ffgl-host/shared/render_pixels.h"

namespace ffgl_host {

constexpr int kGlyphWidth = 5;
constexpr int kGlyphHeight = 8;
constexpr int kGlyphAdvance = 6;  // one blank column between characters

// The width in pixels that drawText takes for `text` at `scale`.
int textWidth(const std::string& text, int scale);

// Draws `text` with its top-left corner at (x, y), each font pixel a square of
// scale x scale; what falls outside the picture is cut off.
void drawText(VideoFrame& picture, int x, int y, const std::string& text, int scale,
              const std::array<std::uint8_t, 3>& colour);

}  // namespace ffgl_host
