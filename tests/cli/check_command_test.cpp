// ffgl-host check as a plugin author runs it in CI: the effect and a minimal
// pass-through effect pass; modules that leak one GL state item (always, or only
// under some host states), answer a code with an unreadable pointer or crash on a
// code each fail, naming the item or the code.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/cli/command_run.h"

namespace cli_testing {
namespace {

CommandResult check(const std::string& module, const std::vector<std::string>& options = {}) {
  std::vector<std::string> arguments = {"check", module};
  arguments.insert(arguments.end(), options.begin(), options.end());
  return runCommand(ORVAN_FFGL_HOST, arguments);
}

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The effect reads a clock of its own unless its frame step is fixed.
TEST(CheckCommand, PassesTheEffect) {
  const CommandResult result =
      runCommand(ORVAN_FFGL_HOST, {"check", ORVAN_MODULE_PATH}, {{"ORVAN_FIXED_DT", "0.0333333"}});
  EXPECT_EQ(result.exitCode, 0) << result.out << result.err;
  EXPECT_TRUE(has(result.out, "PASS  100 host states (seeds 1 to 100, ")) << result.out;
  EXPECT_TRUE(has(result.out, "failed: 0 -> PASS")) << result.out;
}

TEST(CheckCommand, PassesAPassThroughEffectWithItsWarningAndInformation) {
  const CommandResult result = check(ORVAN_MINIMAL_EFFECT);
  EXPECT_EQ(result.exitCode, 0) << result.out << result.err;
  EXPECT_TRUE(has(result.out, "WARN  parameter 0 \"Amount Of Copying\" is 17 characters long: hosts that copy 16 "
                              "show \"Amount Of Copyin\""))
      << result.out;
  EXPECT_TRUE(has(result.out, "INFO  parameter 1 \"Mode\" publishes the range 0 to 1 but its elements' values run 0 to 2"))
      << result.out;
  EXPECT_TRUE(has(result.out, "PASS  6 frames at 64x36 of two instances interleaved")) << result.out;
  EXPECT_TRUE(has(result.out, "PASS  100 host states (seeds 1 to 100, ")) << result.out;
  EXPECT_TRUE(has(result.out, "PASS  106 calls of 53 codes with no instance and with a stale one")) << result.out;
  EXPECT_TRUE(has(result.out, "warnings: 1, failed: 0 -> PASS")) << result.out;
}

TEST(CheckCommand, DrawsUnderHostStatesForTheTimeGiven) {
  const CommandResult result = check(ORVAN_MINIMAL_EFFECT, {"--states", "100000000", "--seconds", "0.5", "--seed", "1000"});
  EXPECT_EQ(result.exitCode, 0) << result.out << result.err;
  EXPECT_TRUE(has(result.out, " host states (seeds 1000 to ")) << result.out;
}

TEST(CheckCommand, NamesTheStateItemAnEffectLeaks) {
  const CommandResult result = check(ORVAN_MINIMAL_EFFECT_LEAKY);
  EXPECT_EQ(result.exitCode, 1) << result.out << result.err;
  EXPECT_TRUE(has(result.out, "FAIL  from the host's clean state: frame 0 left the host's GL state changed: "
                              "read framebuffer"))
      << result.out;
  EXPECT_TRUE(has(result.out, "-> FAIL")) << result.out;
}

TEST(CheckCommand, NamesTheStateItemAnEffectLeaksOnlyUnderSomeHostStates) {
  const CommandResult result = check(ORVAN_MINIMAL_EFFECT_LEAKY_SCISSOR);
  EXPECT_EQ(result.exitCode, 1) << result.out << result.err;
  EXPECT_TRUE(has(result.out, "PASS  6 frames at 64x36 from the host's clean state")) << result.out;
  EXPECT_TRUE(has(result.out, "smallest failing set of host state items (from fresh instances):\n"
                              "          scissor test = true\n"))
      << result.out;
  EXPECT_TRUE(has(result.out, "failed: 1 -> FAIL")) << result.out;
}

TEST(CheckCommand, NamesTheCodeThatAnswersAnUnreadablePointer) {
  const CommandResult result = check(ORVAN_MINIMAL_EFFECT_BAD_POINTER);
  EXPECT_EQ(result.exitCode, 1) << result.out << result.err;
  EXPECT_TRUE(has(result.out, "FAIL  code 33 FF_GET_PLUGIN_SHORT_NAME with no instance: answers 0xffffffff (FF_FAIL)"))
      << result.out;
  EXPECT_TRUE(has(result.out, "FAIL  code 33 FF_GET_PLUGIN_SHORT_NAME with a stale instance")) << result.out;
  EXPECT_TRUE(has(result.out, "failed: 2 -> FAIL")) << result.out;
}

TEST(CheckCommand, NamesTheCodeThatCrashesAndGoesOn) {
  const CommandResult result = check(ORVAN_MINIMAL_EFFECT_CRASHING);
  EXPECT_EQ(result.exitCode, 1) << result.out << result.err;
  EXPECT_TRUE(has(result.out, "FAIL  code 42 FF_GET_THUMBNAIL with no instance: crashes the host (SIGSEGV)"))
      << result.out;
  // The codes after it were still asked.
  EXPECT_TRUE(has(result.out, "failed: 2 -> FAIL")) << result.out;
}

TEST(CheckCommand, AnswersHelpBeforeLoadingAnything) {
  const CommandResult result = runCommand(ORVAN_FFGL_HOST, {"check", "no-such-module.so", "--help"});
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_TRUE(has(result.out, "usage: ffgl-host check")) << result.out;
}

TEST(CheckCommand, RefusesAnUnknownOptionOrABadValue) {
  const struct {
    std::vector<std::string> words;
    const char* said;
  } cases[] = {
      {{"--no-such-option"}, "unknown option --no-such-option"},
      {{"--states", "0"}, "--states 0: 1 to 100000000"},
      {{"--seconds", "-1"}, "--seconds -1: a number of seconds above 0"},
      {{"--size", "64"}, "--size 64: WIDTHxHEIGHT"},
      {{"--frames"}, "--frames needs a value"},
      {{"a.so", "b.so"}, "one module at most"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> arguments = {"check"};
    arguments.insert(arguments.end(), c.words.begin(), c.words.end());
    const CommandResult result = runCommand(ORVAN_FFGL_HOST, arguments);
    EXPECT_EQ(result.exitCode, 2) << c.said;
    EXPECT_TRUE(has(result.err, c.said)) << result.err;
    EXPECT_TRUE(has(result.err, "usage: ffgl-host check")) << result.err;
  }
}

}  // namespace
}  // namespace cli_testing
