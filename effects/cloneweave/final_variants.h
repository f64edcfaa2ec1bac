// The final pass as one program per "Front Copy" choice and class of "Subject Key",
// both compiled in, and for the keys by alpha also with "Background" "Input
// Background" compiled in. llvmpipe runs every side of a branch on a uniform,
// masked, so a single program choosing at run time paid for the styled front copy's
// ten looks, the colour keys' smoothstep and despill, and every background, on
// every pixel whatever the choice. The programs are built and first drawn at set-up,
// so a switch mid-show only selects another program.
#pragma once

#include <string>

namespace cloneweave {

constexpr int kFinalVariants = 3;  // "Live Picture", "Styled Like Clones", "Hidden"
// Each front copy variant once for the colour keys ("Bright Subject" to "Blue
// Screen") and twice for the keys that read alpha alone ("Input Alpha (keyed)",
// "Whole Picture"): for any background, and for "Input Background", the default
// and the one an effect on a clip's own picture keeps most.
constexpr int kFinalPrograms = 3 * kFinalVariants;

// Where final.glsl takes the definition of FRONT_COPY (and KEY_BY_ALPHA,
// INPUT_BACKGROUND); the shader refuses to build without FRONT_COPY.
constexpr const char* kFrontCopyMarker = "//#include front copy";

// The variant for the "Front Copy" option index `front` (out of range is clamped).
int finalVariantIndex(int front);

// The program for "Front Copy" option `front`, "Subject Key" option `matte` and
// "Background" option `background`: below kFinalVariants the variants for every key
// and background, then those for the keys by alpha alone, then those for the keys
// by alpha alone over "Input Background".
int finalProgramIndex(int front, int matte, int background);

// The final pass's source, looks expanded, for program `index` (see
// finalProgramIndex): FRONT_COPY defined as its variant, KEY_BY_ALPHA for the keys
// by alpha alone, and INPUT_BACKGROUND for "Input Background".
std::string finalProgramSource(int index);

// The final pass's source for front copy variant `index`, for every key.
std::string finalVariantSource(int index);

}  // namespace cloneweave
