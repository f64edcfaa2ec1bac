// One headless OpenGL 4.1 core context per test process, created on first use.
#pragma once

namespace testing_support {

// Makes the shared context current; fails the calling test when none can be made.
bool useGlTestContext();

}  // namespace testing_support
