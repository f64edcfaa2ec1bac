// The trail program's source as the effect builds it. The effect sends every copy's
// turn in "uTurn", so its program takes the turn from there alone: llvmpipe runs both
// sides of a branch on a uniform, and the program that chooses at run time between
// "uTurn" and working the turn out from "uRot" pays a masked pass of every loop of
// the side not taken, on every fragment it draws.
#pragma once

#include <string>

namespace cloneweave {

// Where trail.glsl takes the definition of TURN_GIVEN; without one it chooses at run
// time, as any caller of the program may need.
constexpr const char* kTurnMarker = "//#include turn";

// trail.glsl with the looks expanded and TURN_GIVEN defined.
std::string effectTrailSource();

}  // namespace cloneweave
