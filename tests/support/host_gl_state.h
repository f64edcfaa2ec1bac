// GL state helpers of the host-level tests.
#pragma once

#include <gtest/gtest.h>

#include "tools/hosting/gl_state.h"

namespace testing_support {

// Puts the shared test context back into the state FFGL hosts and plugins agree
// on between calls, so that one test's host state does not leak into the next:
// every item of the host-state table at GL's default (framebuffer 0 bound), but
// the viewport and scissor box, which stay the test's.
void applyFfglDefaultGlState();

// Equal snapshots; on failure lists only the entries that changed.
::testing::AssertionResult sameGlState(const hosting::GlStateSnapshot& before, const hosting::GlStateSnapshot& after);

}  // namespace testing_support
