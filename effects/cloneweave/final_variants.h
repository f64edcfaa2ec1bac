// The final pass as one program per "Front Copy" choice and class of "Subject Key",
// both compiled in, and for the keys by alpha also with "Background" "Input
// Background" compiled in, and that once more drawn plain. llvmpipe runs every side
// of a branch on a uniform, masked, so a single program choosing at run time paid
// for the styled front copy's ten looks, the colour keys' smoothstep and despill,
// every background, the glow and the mix with the input, on every pixel whatever the
// choice. The programs are built and first drawn at set-up, so a switch mid-show
// only selects another program.
#pragma once

#include <string>

#include "effects/cloneweave/copy_layout.h"

namespace cloneweave {

constexpr int kFinalVariants = 3;  // "Live Picture", "Styled Like Clones", "Hidden"
// Each front copy variant once for the colour keys ("Bright Subject" to "Blue
// Screen") and three times for the keys that read alpha alone ("Input Alpha
// (keyed)", "Whole Picture"): for any background; for "Input Background", the
// default and the one an effect on a clip's own picture keeps most; and for "Input
// Background" drawn plain.
constexpr int kFinalPrograms = 4 * kFinalVariants;

// Where final.glsl takes the definition of FRONT_COPY (and KEY_BY_ALPHA,
// INPUT_BACKGROUND, PLAIN); the shader refuses to build without FRONT_COPY.
constexpr const char* kFrontCopyMarker = "//#include front copy";

// The variant for the "Front Copy" option index `front` (out of range is clamped).
int finalVariantIndex(int front);

// Whether a frame is drawn plain: the live picture in front of the copies ("Order"
// option 0), no glow (every look but "Dream Smear") and "Mix" at exactly 1, the
// defaults and the effect at full strength.
bool drawsPlain(int order, float glow, float mix);

// The program for "Front Copy" option `front`, "Subject Key" option `matte`,
// "Background" option `background`, drawn `plain` or not: below kFinalVariants the
// variants for every key and background, then those for the keys by alpha alone,
// then those for the keys by alpha alone over "Input Background", then those drawn
// plain.
int finalProgramIndex(int front, int matte, int background, bool plain);

// The program the effect draws a frame's final pass with: "Front Copy" option
// `front`, "Subject Key" option `matte`, "Background" option `background`, the
// frame's values and "Mix" at `mix`.
int finalProgramFor(int front, int matte, int background, const FrameValues& values, float mix);

// The final pass's source, looks expanded, for program `index` (see
// finalProgramIndex): FRONT_COPY defined as its variant, KEY_BY_ALPHA for the keys
// by alpha alone, INPUT_BACKGROUND for "Input Background", and PLAIN for the plain.
std::string finalProgramSource(int index);

// The final pass's source for front copy variant `index`, for every key.
std::string finalVariantSource(int index);

}  // namespace cloneweave
