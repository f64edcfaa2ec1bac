// The trail program's sources as the effect builds them: one per look, and for the
// looks that read a sharp copy once, one more that reads every copy once. The
// effect sends every copy's map in "uMap" and "uPlace", so its programs take it from
// there alone, and each has its look compiled in: llvmpipe runs every side of a
// branch on a uniform, so a program choosing at run time pays, on every fragment it
// draws, a masked pass of the steps the map replaces and every look for every copy.
// Likewise it runs the loop over a copy's taps at least once, masked, with all its
// bookkeeping, even when the copy is read once: that loop cost the opaque clip
// cloned whole a fifth of its trail pass. All programs are built and first drawn at
// set-up, so a switch of "Look" or "Blur Older" mid-show only selects another one.
#pragma once

#include <string>

#include "effects/cloneweave/copy_layout.h"

namespace cloneweave {

constexpr int kTrailLooks = 10;  // the "Look" options
// Every look but "Glow Outline", whose outline reads each copy's neighbours, and
// "Dream Smear", which always blurs, has a program that reads every copy once.
constexpr int kSingleReadLooks = kTrailLooks - 2;
constexpr int kTrailPrograms = kTrailLooks + kSingleReadLooks;

// Where trail.glsl takes the definitions of MAP_GIVEN, LOOK and SINGLE_READ; without
// them it chooses at run time, as any caller of the program may need.
constexpr const char* kVariantMarker = "//#include variant";

// Whether any of `copies` copies is blurred with "uBlur" at `blur`. The shader blurs
// copy k when blur x its age x 6 > 0.3, the oldest copy's age being copies /
// (copies + 1); within a ten-thousandth of that this says yes, so the float
// rounding of the shader never blurs a copy that a single-read program reads once.
bool anyCopyBlurred(float blur, int copies);

// The program for "Look" option index `look` (out of range is clamped) when some
// copy is `blurred` or not: below kTrailLooks the program that reads each copy's
// taps in a loop, then the single-read programs.
int trailProgramIndex(int look, bool blurred);

// The program the effect draws a frame's trail of `copies` copies with.
int trailProgramFor(const FrameValues& values, int copies);

// trail.glsl with the looks expanded, MAP_GIVEN defined, LOOK defined as the look of
// program `index` (see trailProgramIndex), and SINGLE_READ for the single-read ones.
std::string effectTrailSource(int index);

}  // namespace cloneweave
