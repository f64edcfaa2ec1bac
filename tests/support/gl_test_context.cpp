/*
 * Holds one headless GL context in a function-local static, made on the first call; a failed
 * creation stays null, so every later call fails too.
 */
#include "tests/support/gl_test_context.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "tools/hosting/gl_context.h"

namespace testing_support {

bool useGlTestContext() {
  static std::string error;
  static const std::unique_ptr<hosting::GlContext> context = hosting::createHeadlessContext(error);
  if (!context) {
    ADD_FAILURE() << "no GL context: " << error;
    return false;
  }
  return context->makeCurrent();
}

}  // namespace testing_support
