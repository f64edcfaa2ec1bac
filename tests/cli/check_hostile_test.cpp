// ffgl-host check on plugins that crash, end, hang, fork, signal or flood their
// host (tests/check/hostile_plugin.cpp). The plugin runs only in the checker's
// workers, so whatever it does the checker ends in its time with its own exit
// code, a line that names the call and what happened, JUnit and JSON files that
// say the same, and no process of the module left running.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <ostream>
#include <string>
#include <vector>

#include "tests/cli/command_run.h"

namespace cli_testing {
namespace {

// Every process of one run carries this variable, so that any left behind is found.
constexpr const char* kRunMarker = "ORVAN_CHECK_HOSTILE_RUN";
// How long past its budget and the 15 s a call may take a run may end: starting
// the workers and ending the module's processes.
constexpr double kEndingSeconds = 5.0;

struct Hostile {
  const char* fault;                 // hostile_FAULT in tests/check
  std::vector<std::string> options;  // beyond the report files
  int exitCode;
  const char* said;      // the line the report must hold
  // --seconds (40 when not given), and the time a module's slow calls take beyond
  // the 15 s a call may run past it
  double budgetSeconds;
};

const Hostile kHostile[] = {
    {"hangs_in_constructor",
     {"--seconds", "1"},
     1,
     "FAIL  the module hung while loading the module and reading its record and table: no answer for 15",
     1},
    {"exit_in_info",
     {},
     1,
     "FAIL  code 0 ended the process with exit code 0 while loading the module and reading its record and table",
     40},
    {"exit_in_child_call",
     {},
     1,
     "FAIL  code 1 FF_INITIALISE with no instance: crashes the host (exit code 0 before the call was served)",
     40},
    {"exit_in_frame", {}, 1, "FAIL  code 17 ended the process with exit code 0 while drawing frame 0", 40},
    {"quick_exit_in_frame", {}, 1, "FAIL  code 17 ended the process with exit code 3 while drawing frame 0", 40},
    {"kill_in_frame", {}, 1, "FAIL  the module's process was ended by SIGKILL in code 17 while drawing frame 0", 40},
    {"crash_setting_second",
     {},
     1,
     "FAIL  the module crashed (SIGSEGV) in code 8 while setting the second instance's parameters",
     40},
    {"crash_in_deinitialise",
     {},
     1,
     "FAIL  the module crashed (SIGSEGV) in code 2 while deinitialising the module (code 2)",
     40},
    {"stack_overflow", {}, 1, "FAIL  the module crashed (SIGSEGV) in code 17 while drawing frame 0", 40},
    {"ignores_segv", {}, 1, "FAIL  the module crashed (SIGSEGV) in code 17 while drawing frame 0", 40},
    {"ignores_sigchld", {}, 1, "FAIL  code 42 FF_GET_THUMBNAIL with no instance: crashes the host (SIGSEGV)", 40},
    {"ignores_alarm_and_spins",
     {"--seconds", "1"},
     1,
     "FAIL  the module hung in code 17 while drawing frame 0: no answer for 15",
     1},
    {"thread_after_deinstantiate", {}, 1, "FAIL  the module left 4 threads of its own running after code 2", 40},
    {"driver_named_thread", {}, 1, "FAIL  the module left 4 threads of its own running after code 2", 40},
    {"terminates_parent", {}, 1, "FAIL  the module tried to end its host (SIGTERM)", 40},
    {"forks_sleepers",
     {},
     1,
     "FAIL  the module left 3 processes running after this section's calls (the checker ended them)",
     40},
    {"forks_in_info",
     {},
     1,
     "FAIL  the module left 1 process running after this section's calls (the checker ended it)",
     40},
    {"changes_directory", {}, 1, "FAIL  code 18 changed the working directory of its host's process", 40},
    {"closes_streams", {}, 1, "FAIL  code 34 closed its host's standard input, standard output and standard error", 40},
    {"floods_output", {}, 0, "failed: 0 -> PASS", 40},
    {"allocates",
     {"--memory", "256"},
     1,
     "MB, over the limit of 256 MB (--memory) in code 17 while drawing frame 0",
     40},
    {"leaks_every_frame", {}, 1, "FAIL  the process kept", 40},
    // A code call is judged by the one hang limit, 15 s, in every section.
    {"slow_parameter_count", {}, 0, "PASS  52 codes with no instance, each in a child process", 40},
    // Names that would print lines of their own: escaped, one line each.
    {"forges_report_lines",
     {},
     0,
     "PASS  \"\\x0A-> PASS\\x0D\\x1B[1A\", FFGL 2.1, effect, 1 parameter",
     40},
    // The worker's channel: what the module writes there is never taken for the
    // worker's, and a channel written into, closed or replaced fails.
    {"forges_channel_then_crashes",
     {},
     1,
     "FAIL  the module wrote into the checker's channel in code 17 while drawing frame 0",
     40},
    {"forges_channel_in_child_call",
     {},
     1,
     "FAIL  code 42 FF_GET_THUMBNAIL with no instance: crashes the host (SIGSEGV)",
     40},
    {"floods_channel", {}, 1, "FAIL  the module wrote into the checker's channel in code 17 while drawing frame 0", 40},
    {"forges_on_descriptor_3_while_hung",
     {"--seconds", "1"},
     1,
     "FAIL  the module hung in code 17 while drawing frame 0: no answer for 15",
     1},
    {"closes_descriptors",
     {},
     1,
     "FAIL  the module closed the checker's channel (or put a file of its own on its descriptor) in code 18",
     40},
    {"replaces_channel",
     {},
     1,
     "FAIL  the module closed the checker's channel (or put a file of its own on its descriptor) in code 18",
     40},
    // A tab and control bytes inside a channel line reach the report as they were named.
    {"control_bytes_in_name", {}, 0, "WARN  parameter 0 \"Tab\there\\x01and\\x1B[31mred\" is 20 characters long", 40},
    // The time budget: a call under way when a section's time is up is waited for
    // until the hang limit from its own start, however long the section took to
    // reach it; a run that could not check a section, or drew no frame, fails.
    {"slow_instance_then_hangs",
     {"--seconds", "1"},
     1,
     "FAIL  the module hung in code 17 while drawing frame 0: no answer for 15",
     1 + 3},
    {"slow_describing",
     {"--seconds", "4"},
     1,
     "FAIL  not checked: every code with no instance and the frames from the default GL state, as the module's "
     "record and table were not read: the section was cut short at its share of the time budget in code 13",
     4 + 3 * 6 - 15},
    {"no_frame_in_share",
     {"--seconds", "1"},
     1,
     "FAIL  not checked: the frames from the default GL state, as no frame was drawn: the section was cut short at "
     "its share of the time budget in code 38 while drawing frame 0",
     1 + 7 + 9 - 15},
    // Processes and signals: every process found wherever it went, every signal it
    // sends the checker the module's.
    {"signals_parent", {}, 1, "FAIL  the module tried to end its host (SIGSEGV)", 40},
    {"tgkills_parent", {}, 1, "FAIL  the module tried to end its host (SIGTERM)", 40},
    {"orphan_signals_parent", {}, 1, "FAIL  the module tried to end its host (SIGTERM)", 40},
    {"chain_of_sessions",
     {},
     1,
     "FAIL  the module left 60 processes running after this section's calls (the checker ended them)",
     40},
    {"session_helper_allocates", {"--memory", "1024"}, 1, "MB, over the limit of 1024 MB (--memory)", 40},
    {"allocates_in_child_call",
     {"--memory", "256"},
     1,
     "MB, over the limit of 256 MB (--memory) while code 42 with no instance, in a child process of its own",
     40},
    // The process it runs in: what a module changes that its host relies on is
    // named, and never makes the checker misread the worker.
    {"traces_itself", {}, 1, "FAIL  the module made its process a tracee of its parent (PTRACE_TRACEME)", 40},
    {"exhausts_descriptors",
     {},
     1,
     "FAIL  code 18 left its host's process no file descriptor free (its limit of open files reached)",
     40},
    {"lowers_file_limit", {}, 1, "FAIL  code 34 lowered its host's limit of open files (RLIMIT_NOFILE) from ", 40},
    {"changes_masks", {}, 1, "FAIL  code 34 changed its host's signal mask (blocked now: SIGINT, SIGTERM)", 40},
    // Slow but never stuck: cut short in both tiers, never called hung.
    {"slow_frames",
     {"--seconds", "1"},
     0,
     "INFO  slow: cut short at the time budget in code 17 while drawing frame 0",
     1},
    {"slow_frames",
     {"--seconds", "1", "--strict"},
     0,
     "INFO  slow: cut short at the time budget in code 17 while drawing frame 0",
     1},
};

// Test names and failures show the fault, not the row's bytes.
void PrintTo(const Hostile& hostile, std::ostream* out) { *out << hostile.fault; }

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

class CheckOnHostilePlugins : public ::testing::TestWithParam<Hostile> {};

TEST_P(CheckOnHostilePlugins, ReportsTheFaultAndSurvivesIt) {
  const Hostile& hostile = GetParam();
  const TemporaryFolder directory;
  const std::string marker = std::string(kRunMarker) + "=" + directory.path();
  std::vector<std::string> arguments = {
      "check",   std::string(ORVAN_CHECK_MODULE_DIR) + "/hostile_" + hostile.fault + MODULE_SUFFIX,
      "--junit", directory.file("check.xml"),
      "--json",  directory.file("check.json")};
  arguments.insert(arguments.end(), hostile.options.begin(), hostile.options.end());
  const auto started = std::chrono::steady_clock::now();
  const CommandResult result = runCommand(ORVAN_FFGL_HOST, arguments, {{kRunMarker, directory.path()}});
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

  EXPECT_EQ(result.exitCode, hostile.exitCode) << result.out << result.err;
  EXPECT_TRUE(has(result.out, hostile.said)) << result.out;
  EXPECT_LT(seconds, hostile.budgetSeconds + 15.0 + kEndingSeconds) << result.out;
  EXPECT_EQ(processesWithEnvironment(marker), 0) << "processes of the module left running";
  // The summary is the last line, whatever the module printed.
  const std::string verdict = hostile.exitCode ? "-> FAIL\n" : "-> PASS\n";
  EXPECT_TRUE(result.out.size() >= verdict.size() &&
              result.out.compare(result.out.size() - verdict.size(), verdict.size(), verdict) == 0)
      << result.out;
  EXPECT_LT(result.out.size(), 16u * 1024) << "what the module printed stays out of the report";
  // No byte of the module's moves a terminal's cursor or starts a line of the
  // report's own: the one summary line is the checker's.
  EXPECT_EQ(result.out.find_first_of("\r\x1b"), std::string::npos) << result.out;
  EXPECT_EQ(result.out.find("\npassed: "), result.out.rfind("\npassed: ")) << result.out;

  const std::string junit = readFile(directory.file("check.xml"));
  EXPECT_EQ(junit.rfind("<?xml", 0), 0u) << junit;
  EXPECT_TRUE(has(junit, "</testsuites>")) << junit;
  const nlohmann::json json = nlohmann::json::parse(readFile(directory.file("check.json")), nullptr, false);
  ASSERT_FALSE(json.is_discarded());
  EXPECT_EQ(json["verdict"], hostile.exitCode ? "FAIL" : "PASS");
  const std::string said = std::string(hostile.said).substr(std::string(hostile.said).find("  ") + 2);
  bool found = hostile.exitCode == 0;
  for (const auto& finding : json["findings"]) found = found || has(finding["text"].get<std::string>(), said);
  EXPECT_TRUE(found) << json.dump(1);
}

INSTANTIATE_TEST_SUITE_P(Plugins, CheckOnHostilePlugins, ::testing::ValuesIn(kHostile), [](const auto& info) {
  std::string name = info.param.fault;
  for (const std::string& option : info.param.options) {
    if (option == "--strict") name += "_strict";
  }
  return name;
});

// What the module printed before it ended its process is shown under the line
// that says so, and nowhere else.
TEST(CheckOnHostilePlugins, ShowsWhatTheModulePrintedUnderTheCallThatEndedIt) {
  const CommandResult result = runCommand(
      ORVAN_FFGL_HOST, {"check", std::string(ORVAN_CHECK_MODULE_DIR) + "/hostile_exit_in_frame" + MODULE_SUFFIX});
  EXPECT_EQ(result.exitCode, 1) << result.out << result.err;
  EXPECT_TRUE(has(result.out,
                  "  FAIL  code 17 ended the process with exit code 0 while drawing frame 0\n"
                  "          leaving its host from a frame\n"))
      << result.out;
  EXPECT_EQ(result.out.find("leaving"), result.out.rfind("leaving")) << result.out;
  EXPECT_TRUE(result.err.empty()) << result.err;
}

// The report files land where they were asked, relative to the directory the
// checker started in, whatever the module does to the working directory.
TEST(CheckOnHostilePlugins, WritesItsFilesWhereAskedAfterTheModuleChangedDirectory) {
  const std::string junit = "check-after-chdir-" + std::to_string(::getpid()) + ".xml";
  const CommandResult result = runCommand(
      ORVAN_FFGL_HOST,
      {"check", std::string(ORVAN_CHECK_MODULE_DIR) + "/hostile_changes_directory" + MODULE_SUFFIX, "--junit", junit});
  EXPECT_EQ(result.exitCode, 1) << result.out << result.err;
  const std::string written = readFile(junit);
  std::remove(junit.c_str());
  EXPECT_TRUE(has(written, "changed the working directory")) << written;
}

}  // namespace
}  // namespace cli_testing
