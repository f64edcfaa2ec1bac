// Fixtures of the host-level tests: the built module driven through plugMain by
// the headless host, a fresh session per test. Only host_tests compiles this; it
// defines ORVAN_MODULE_PATH as the built module's path.
#pragma once

#ifndef ORVAN_MODULE_PATH
#error "host fixtures need ORVAN_MODULE_PATH, the path of the built module"
#endif

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "tests/support/gl_test_context.h"
#include "tests/support/host_gl_state.h"
#include "tools/hosting/host_session.h"

namespace testing_support {

// A host session over the module: loaded, identified, initialised, described.
// No GL context is needed for any of that.
class ModuleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    session = hosting::Host::open(ORVAN_MODULE_PATH, error);
    ASSERT_NE(session, nullptr) << error;
  }

  const hosting::PluginModule& module() const { return *session->module(); }

  std::unique_ptr<hosting::Host> session;
};

// A session plus one instance with a 160 x 90 viewport, made on the shared GL
// context as a host would.
class InstanceTest : public ModuleTest {
 protected:
  static constexpr std::uint32_t kWidth = 160;
  static constexpr std::uint32_t kHeight = 90;

  void SetUp() override {
    ModuleTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(useGlTestContext());
    applyFfglDefaultGlState();
    std::string error;
    instance = session->instantiate(kWidth, kHeight, error);
    ASSERT_NE(instance, nullptr) << error;
  }

  std::unique_ptr<hosting::PluginInstance> instance;
};

}  // namespace testing_support
