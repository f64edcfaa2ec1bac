// Host-side texel transfers that leave the GL state as they found it, so that
// preparing a frame never disturbs the state a test set up around it.
#pragma once

#include <cstdint>

#include "fx/gl/gl_api.h"

namespace hosting {

// Allocates level 0 of a new RGBA8 GL_TEXTURE_2D with the given filter and
// clamp-to-edge wrapping; returns its name (0 if GL gives none).
GLuint createRgba8Texture(std::uint32_t width, std::uint32_t height, GLint filter);

// Writes width x height RGBA8 texels, bottom row first, at (x, y) of level 0.
void uploadTexels(GLuint texture, std::uint32_t x, std::uint32_t y, std::uint32_t width, std::uint32_t height,
                  const std::uint8_t* rgba);

}  // namespace hosting
