// info, snapshot, render, sheet and bench on plugins that crash, end, kill, hang,
// throw, fork or leave a thread running (tests/check/hostile_plugin.cpp, each fault
// at frame 3). The plugin runs only in the verb's worker process, so whatever it
// does the verb ends with the fault's own exit code, the same in every verb, and
// one line that names the call, the frame and what happened, and leaves no process
// of the plugin running. A render keeps the frames drawn before the fault in a
// video that plays.
#include <gtest/gtest.h>

#include <chrono>
#include <ostream>
#include <string>
#include <vector>

#include "tests/cli/command_run.h"
#include "tests/cli/video_probe.h"

namespace cli_testing {
namespace {

// Every process of one run carries this variable, so that any left behind is found.
constexpr const char* kRunMarker = "ORVAN_VERB_HOSTILE_RUN";
constexpr const char* kFaultFrame = "3";
// A quick fault ends a run within this; a hang within the 15 s hang limit and this.
constexpr double kQuickSeconds = 10.0;
constexpr double kHangSeconds = 15.0;

struct VerbOnHostile {
  const char* verb;
  const char* fault;  // hostile_FAULT in tests/check
  int exitCode;
  const char* line;        // the start of the verb's one line, after "ffgl-host VERB: "
  int framesInVideo = -1;  // for render: the frames its video must hold
};

const VerbOnHostile kRows[] = {
    // A crash in code 0, the first call any host makes.
    {"info", "crash_in_info", 10, "the plugin crashed (SIGSEGV) in code 0 while loading the module"},
    {"snapshot", "crash_in_info", 10, "the plugin crashed (SIGSEGV) in code 0 while loading the module"},
    {"render", "crash_in_info", 10, "the plugin crashed (SIGSEGV) in code 0 while loading the module", 0},
    {"sheet", "crash_in_info", 10, "the plugin crashed (SIGSEGV) in code 0 while loading the module"},
    {"bench", "crash_in_info", 10, "the plugin crashed (SIGSEGV) in code 0 while loading the module"},
    // A crash in a frame.
    {"snapshot", "crash_in_frame", 10, "the plugin crashed (SIGSEGV) in code 17 while drawing frame 3"},
    {"render", "crash_in_frame", 10, "the plugin crashed (SIGSEGV) in code 17 while drawing frame 3; frames 0 to 2", 3},
    {"sheet", "crash_in_frame", 10,
     "the plugin crashed (SIGSEGV) in code 17 while drawing frame 3 of the cell \"Calm\""},
    // exit(0) in a frame.
    {"snapshot", "exit_in_frame", 11, "the plugin ended the process with exit code 0 in code 17 while drawing frame 3"},
    {"render", "exit_in_frame", 11, "the plugin ended the process with exit code 0 in code 17 while drawing frame 3",
     3},
    {"sheet", "exit_in_frame", 11, "the plugin ended the process with exit code 0 in code 17 while drawing frame 3"},
    // SIGKILL to itself in a frame.
    {"snapshot", "kill_in_frame", 12, "the plugin's process was ended by SIGKILL in code 17 while drawing frame 3"},
    {"render", "kill_in_frame", 12, "the plugin's process was ended by SIGKILL in code 17 while drawing frame 3", 3},
    {"sheet", "kill_in_frame", 12, "the plugin's process was ended by SIGKILL in code 17 while drawing frame 3"},
    // An exception out of deinstantiation.
    {"snapshot", "throws_in_deinstantiate", 13, "the plugin threw an exception (deinstantiated badly) in code 19"},
    {"render", "throws_in_deinstantiate", 13, "the plugin threw an exception (deinstantiated badly) in code 19", 6},
    {"sheet", "throws_in_deinstantiate", 13, "the plugin threw an exception (deinstantiated badly) in code 19"},
    // A thread started in deinstantiation that runs on.
    {"snapshot", "thread_after_deinstantiate", 14, "the plugin left 1 thread of its own running after code 2"},
    {"render", "thread_after_deinstantiate", 14, "the plugin left 1 thread of its own running after code 2", 6},
    {"sheet", "thread_after_deinstantiate", 14, "the plugin left 2 threads of its own running after code 2"},
    // A frame that never returns.
    {"snapshot", "hangs_in_frame", 15, "the plugin hung in code 17 while drawing frame 3: no answer for 15"},
    {"render", "hangs_in_frame", 15, "the plugin hung in code 17 while drawing frame 3: no answer for 15", 3},
    {"sheet", "hangs_in_frame", 15, "the plugin hung in code 17 while drawing frame 3"},
    // Three sleepers forked in a frame.
    {"snapshot", "forks_sleepers", 16, "the plugin left 3 processes of its own running (ffgl-host ended them)"},
    {"render", "forks_sleepers", 16, "the plugin left 3 processes of its own running (ffgl-host ended them)", 6},
    {"sheet", "forks_sleepers", 16, "the plugin left 3 processes of its own running (ffgl-host ended them)"},
    // SIGTERM to the host.
    {"snapshot", "terminates_parent", 17, "the plugin tried to end its host (SIGTERM)"},
    {"render", "terminates_parent", 17, "the plugin tried to end its host (SIGTERM)", 6},
};

void PrintTo(const VerbOnHostile& row, std::ostream* out) { *out << row.verb << " " << row.fault; }

std::vector<std::string> verbArguments(const VerbOnHostile& row, const std::string& module,
                                       const TemporaryFolder& folder) {
  const std::string verb = row.verb;
  if (verb == "snapshot") return {verb, module, "--frames", "6", "--out", folder.file("last.pam")};
  if (verb == "render") return {verb, module, "--size", "64x36", "--frames", "6", "--out", folder.file("clip.mp4")};
  if (verb == "sheet") {
    return {verb, module, "--what", "Mode", "--size", "64x36", "--frame", "4", "--out", folder.file("sheet.png")};
  }
  if (verb == "bench") return {verb, module, "--frames", "1", "--warmup", "2"};
  return {verb, module};
}

// The lines of the error stream that the verb itself printed.
std::vector<std::string> verbLines(const std::string& err, const std::string& verb) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < err.size()) {
    std::size_t end = err.find('\n', start);
    if (end == std::string::npos) end = err.size();
    const std::string line = err.substr(start, end - start);
    if (line.rfind("ffgl-host " + verb + ":", 0) == 0) lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

class VerbsOnHostilePlugins : public ::testing::TestWithParam<VerbOnHostile> {};

TEST_P(VerbsOnHostilePlugins, EndWithTheFaultsCodeAndOneLineAndLeaveNothingRunning) {
  const VerbOnHostile& row = GetParam();
  const TemporaryFolder folder;
  const std::string module = std::string(ORVAN_CHECK_MODULE_DIR) + "/hostile_" + row.fault + MODULE_SUFFIX;
  const auto started = std::chrono::steady_clock::now();
  const CommandResult result =
      runCommand(ORVAN_FFGL_HOST, verbArguments(row, module, folder),
                 {{kRunMarker, folder.path()}, {"HOSTILE_FAULT_FRAME", kFaultFrame}, {"HOSTILE_WITH_OPTION", "1"}});
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

  EXPECT_EQ(result.exitCode, row.exitCode) << result.err;
  const std::vector<std::string> lines = verbLines(result.err, row.verb);
  ASSERT_EQ(lines.size(), 1u) << result.err;
  EXPECT_EQ(lines[0].rfind(std::string("ffgl-host ") + row.verb + ": " + row.line, 0), 0u) << lines[0];
  EXPECT_EQ(result.err.substr(result.err.size() - lines[0].size() - 1), lines[0] + "\n")
      << "the verb's line comes last";
  EXPECT_LT(seconds, (row.exitCode == 15 ? kHangSeconds : 0.0) + kQuickSeconds);
  EXPECT_EQ(processesWithEnvironment(std::string(kRunMarker) + "=" + folder.path()), 0)
      << "processes of the plugin left running";
  if (row.framesInVideo > 0) {
    const VideoFacts video = probeVideo(folder.file("clip.mp4"));
    EXPECT_EQ(video.frames, row.framesInVideo) << "the frames before the fault, in a video that plays";
    EXPECT_EQ(video.width, 64);
    EXPECT_NE(lines[0].find("frames 0 to " + std::to_string(row.framesInVideo - 1) + " are in"), std::string::npos)
        << lines[0];
  } else if (row.framesInVideo == 0) {
    EXPECT_EQ(probeVideo(folder.file("clip.mp4")).frames, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Faults, VerbsOnHostilePlugins, ::testing::ValuesIn(kRows),
                         [](const auto& info) { return std::string(info.param.verb) + "_" + info.param.fault; });

// One fault, one code: `--help` of every verb lists the codes the rows above expect.
TEST(VerbsOnHostilePlugins, EveryVerbListsTheFaultsExitCodes) {
  for (const char* verb : {"info", "snapshot", "render", "sheet", "bench"}) {
    const CommandResult result = runCommand(ORVAN_FFGL_HOST, {verb, "--help"});
    EXPECT_EQ(result.exitCode, 0) << verb;
    for (const char* code : {"10 the plugin crashed", "11 it ended the process", "12 its process was killed",
                             "13 it threw an exception", "14 it left a thread running", "15 it hung",
                             "16 it left processes running", "17 it sent ffgl-host a signal"}) {
      EXPECT_NE(result.out.find(code), std::string::npos) << verb << ": " << code;
    }
  }
}

}  // namespace
}  // namespace cli_testing
