/*
 * Checks that the shared test context is an OpenGL 4.1 core context, and that the fx loader fills
 * its table, returns null for a name it cannot resolve, and leaves a complete load alone when
 * called again.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "fx/gl/gl_procs.h"
#include "tests/support/gl_test_context.h"

namespace {

TEST(GlTestContext, IsExactlyOpenGl41Core) {
  ASSERT_TRUE(testing_support::useGlTestContext());
  GLint major = 0, minor = 0, profile = 0;
  glGetIntegerv(GL_MAJOR_VERSION, &major);
  glGetIntegerv(GL_MINOR_VERSION, &minor);
  glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &profile);
  EXPECT_EQ(major, 4);
  EXPECT_EQ(minor, 1);
  // The profile mask is a bit set, so only the core bit is tested.
  EXPECT_TRUE(profile & GL_CONTEXT_CORE_PROFILE_BIT);
}

TEST(GlProcLoader, ResolvesAllAndReportsMisses) {
  ASSERT_TRUE(testing_support::useGlTestContext());
  EXPECT_EQ(fx::loadGlProcs(), 0);
  EXPECT_EQ(fx::glProcsLoadState(), 0);
  EXPECT_NE(fx::glProcs.glGetStringi, nullptr);
  EXPECT_EQ(fx::resolveGlProc("glNoSuchEntryPointOrvan"), nullptr);
  // A complete load is final: nothing is resolved again.
  const auto saved = fx::glProcs.glUseProgram;
  // One entry is cleared before loading again, so a refilled entry would show; the saved pointer
  // goes back so later tests can still use it.
  fx::glProcs.glUseProgram = nullptr;
  EXPECT_EQ(fx::loadGlProcs(), 0);
  EXPECT_EQ(fx::glProcs.glUseProgram, nullptr);
  fx::glProcs.glUseProgram = saved;
}

}  // namespace
