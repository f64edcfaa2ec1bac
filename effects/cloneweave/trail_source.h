// The trail program's sources as the effect builds them, one per look. The effect
// sends every copy's map in "uMap" and "uPlace", so its programs take it from there
// alone, and each has its look compiled in: llvmpipe runs every side of a branch on a
// uniform, so a program choosing at run time pays, on every fragment it draws, a
// masked pass of the steps the map replaces and every look for every copy. All
// variants are built and first drawn at set-up, so a switch of "Look" mid-show only
// selects another program.
#pragma once

#include <string>

namespace cloneweave {

constexpr int kTrailVariants = 10;  // one per "Look" option

// Where trail.glsl takes the definitions of MAP_GIVEN and LOOK; without them it
// chooses both at run time, as any caller of the program may need.
constexpr const char* kVariantMarker = "//#include variant";

// The variant for the "Look" option index `look` (out of range is clamped).
int trailVariantIndex(int look);

// trail.glsl with the looks expanded, MAP_GIVEN defined and LOOK defined as the
// look of variant `index`.
std::string effectTrailSource(int index);

}  // namespace cloneweave
