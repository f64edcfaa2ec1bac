// GL state helpers of the host-level tests.
#pragma once

#include <gtest/gtest.h>

#include "tools/hosting/gl_state.h"

namespace testing_support {

// Puts the shared test context back into the state FFGL hosts and plugins agree
// on between calls, so that one test's host state does not leak into the next:
// program, vertex array, buffers and textures on units 0 to 7 unbound, unit 0
// active, framebuffer 0, blending, scissor, depth, stencil and culling off, blend
// ADD with ONE/ZERO, depth LESS with writes on, all colours written, front face
// CCW, polygons filled.
void applyFfglDefaultGlState();

// Equal snapshots; on failure lists only the entries that changed.
::testing::AssertionResult sameGlState(const hosting::GlStateSnapshot& before, const hosting::GlStateSnapshot& after);

}  // namespace testing_support
