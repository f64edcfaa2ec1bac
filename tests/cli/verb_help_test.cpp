// ffgl-host's own help and each verb's: asked for anywhere, answered on the output
// stream with exit code 0 before anything is loaded, and a verb list that reads as
// a table.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/cli/command_run.h"

namespace cli_testing {
namespace {

// The verbs in ffgl-host's own list, in its order.
std::vector<std::string> listedVerbs() {
  const CommandResult result = runCommand(ORVAN_FFGL_HOST, {"--help"});
  std::istringstream lines(result.out.substr(result.out.find("verbs:\n") + 7));
  std::vector<std::string> verbs;
  for (std::string line; std::getline(lines, line) && line.rfind("  ", 0) == 0;) {
    verbs.push_back(line.substr(2, line.find(' ', 2) - 2));
  }
  return verbs;
}

TEST(VerbHelp, EveryVerbAnswersHelpBeforeLoadingAnything) {
  const std::vector<std::string> verbs = listedVerbs();
  for (const char* verb : {"info", "snapshot", "bench", "render", "sheet"}) {
    EXPECT_NE(std::find(verbs.begin(), verbs.end(), verb), verbs.end()) << verb;
  }
  for (const std::string& verb : verbs) {
    for (const char* flag : {"--help", "-h"}) {
      // A module path that does not exist after the flag: help must not try it.
      const CommandResult result = runCommand(ORVAN_FFGL_HOST, {verb, flag, "/no/such/module.so"});
      EXPECT_EQ(result.exitCode, 0) << verb << " " << flag << "\n" << result.err;
      EXPECT_EQ(result.out.rfind("usage: ffgl-host " + verb, 0), 0u) << verb << " " << flag;
      EXPECT_EQ(result.err, "") << verb << " " << flag;
    }
  }
}

// The version comes from the build (the project's version), so a release can be told
// apart from another in a bug report or a CI log; the help names the option.
TEST(VerbHelp, VersionIsOneLineWithTheProjectVersion) {
  const CommandResult result = runCommand(ORVAN_FFGL_HOST, {"--version"});
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.out, "ffgl-host " ORVAN_VERSION "\n");
  EXPECT_EQ(result.err, "");
  EXPECT_NE(runCommand(ORVAN_FFGL_HOST, {"--help"}).out.find("ffgl-host --version\n"), std::string::npos);
}

TEST(VerbHelp, InfoRefusesAnOptionInsteadOfLoadingIt) {
  const CommandResult result = runCommand(ORVAN_FFGL_HOST, {"info", "--colour"});
  EXPECT_EQ(result.exitCode, 2);
  EXPECT_EQ(result.err.rfind("usage: ffgl-host info", 0), 0u) << result.err;
}

TEST(VerbList, SummariesStartInOneColumn) {
  const CommandResult result = runCommand(ORVAN_FFGL_HOST, {"--help"});
  ASSERT_EQ(result.exitCode, 0);
  std::istringstream lines(result.out.substr(result.out.find("verbs:\n") + 7));
  std::set<std::size_t> summaryColumns;
  for (std::string line; std::getline(lines, line) && !line.empty();) {
    ASSERT_EQ(line.rfind("  ", 0), 0u) << line;
    // The call (verb and arguments) ends at the first run of two spaces.
    const std::size_t gap = line.find("  ", 2);
    ASSERT_NE(gap, std::string::npos) << line;
    summaryColumns.insert(line.find_first_not_of(' ', gap));
  }
  EXPECT_EQ(summaryColumns.size(), 1u) << result.out;
}

}  // namespace
}  // namespace cli_testing
