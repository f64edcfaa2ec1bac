// A plugin from an SDK older than code 41 (no range answers) is described and
// drawn like any other: every verb takes its ranges as 0 to 1 and says so, and
// none refuses it.
#include <gtest/gtest.h>

#include <string>

#include "tests/cli/command_run.h"

namespace cli_testing {
namespace {

const std::string kModule = std::string(ORVAN_CHECK_MODULE_DIR) + "/sdk_style_effect" + MODULE_SUFFIX;
const std::string kNote = "parameter 0 \"Brightness Level\": no range from code 41, taken as 0 to 1";

TEST(OlderSdkPlugin, InfoDescribesItAndSaysHowItsRangeIsTaken) {
  const CommandResult result = runCommand(ORVAN_FFGL_HOST, {"info", kModule});
  EXPECT_EQ(result.exitCode, 0) << result.out << result.err;
  EXPECT_NE(result.out.find("Brightness Level"), std::string::npos) << result.out;
  EXPECT_NE(result.out.find("Notes\n  " + kNote), std::string::npos) << result.out;
}

TEST(OlderSdkPlugin, RenderDrawsItAndSaysHowItsRangeIsTaken) {
  const TemporaryFolder folder;
  const CommandResult result = runCommand(
      ORVAN_FFGL_HOST, {"render", kModule, "--out", folder.path() + "/frames", "--size", "32x18", "--frames", "2",
                        "--set", "Brightness Level=0.5"});
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_NE(result.err.find("ffgl-host: note: " + kNote), std::string::npos) << result.err;
}

}  // namespace
}  // namespace cli_testing
