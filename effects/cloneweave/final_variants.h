// The final pass as one program per "Front Copy" choice, that choice compiled in as
// a constant. llvmpipe runs every side of a branch on a uniform, masked, so a single
// program choosing it at run time paid for the styled front copy's ten looks on
// every pixel, whatever the choice. The variants are built and first drawn at
// set-up, so a switch mid-show only selects another program.
#pragma once

#include <string>

namespace cloneweave {

constexpr int kFinalVariants = 3;  // "Live Picture", "Styled Like Clones", "Hidden"

// Where final.glsl takes the definition of FRONT_COPY; the shader refuses to build
// without one.
constexpr const char* kFrontCopyMarker = "//#include front copy";

// The variant for the "Front Copy" option index `front` (out of range is clamped).
int finalVariantIndex(int front);

// The final pass's source, looks expanded, with FRONT_COPY defined as variant
// `index` at the front copy marker.
std::string finalVariantSource(int index);

}  // namespace cloneweave
