// ffgl-host's own help and each verb's: asked for anywhere, answered on the output
// stream with exit code 0 before anything is loaded, and a verb list that reads as
// a table.
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>

#include "tests/cli/command_run.h"

namespace cli_testing {
namespace {

TEST(VerbHelp, EveryVerbAnswersHelpBeforeLoadingAnything) {
  for (const char* verb : {"info", "snapshot", "bench", "render", "sheet"}) {
    for (const char* flag : {"--help", "-h"}) {
      // A module path that does not exist after the flag: help must not try it.
      const CommandResult result = runCommand(ORVAN_FFGL_HOST, {verb, flag, "/no/such/module.so"});
      EXPECT_EQ(result.exitCode, 0) << verb << " " << flag << "\n" << result.err;
      EXPECT_EQ(result.out.rfind(std::string("usage: ffgl-host ") + verb, 0), 0u) << verb << " " << flag;
      EXPECT_EQ(result.err, "") << verb << " " << flag;
    }
  }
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
  std::set<std::string> verbs;
  for (std::string line; std::getline(lines, line) && !line.empty();) {
    ASSERT_EQ(line.rfind("  ", 0), 0u) << line;
    verbs.insert(line.substr(2, line.find(' ', 2) - 2));
    // The call (verb and arguments) ends at the first run of two spaces.
    const std::size_t gap = line.find("  ", 2);
    ASSERT_NE(gap, std::string::npos) << line;
    summaryColumns.insert(line.find_first_not_of(' ', gap));
  }
  for (const char* verb : {"info", "snapshot", "bench", "render", "sheet"}) EXPECT_EQ(verbs.count(verb), 1u) << verb;
  EXPECT_EQ(summaryColumns.size(), 1u) << result.out;
}

}  // namespace
}  // namespace cli_testing
