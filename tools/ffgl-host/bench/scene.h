// The pictures the bench feeds the plugin: an opaque picture that the default key
// keeps whole (every texel of every copy worth shading), and the built-in performer
// keyed by its own alpha, full size or small, as the effect is used.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/hosting/image.h"

namespace ffgl_host {

enum class BenchScene {
  Opaque,     // the synthetic subject over an opaque backdrop
  Performer,  // the performer over transparency, drawn large: about a fifth of the frame
  Small,      // the performer as the render verb draws it: under a tenth
};

const char* sceneName(BenchScene scene);

// The input picture of a case.
hosting::Image benchInput(BenchScene scene, std::uint32_t width, std::uint32_t height);

// A history layer for the per-pass timings, RGBA8 at history size, bottom row first.
// Opaque: texels with some variation, like a keyed picture whose subject fills the
// frame. Performer scenes: what the capture pass keeps of `input` with the default
// key, the premultiplied input itself (nearest texel).
std::vector<std::uint8_t> historyLayer(BenchScene scene, const hosting::Image& input, int width, int height);

// The fraction of texels of a captured layer with alpha above 0.
double coveredFraction(const std::vector<std::uint8_t>& layer);

}  // namespace ffgl_host
