// `ffgl-host check [module]`: checks any FFGL 2.x plugin (effect, source or mixer)
// against the FFGL 2.x contract, for plugin authors to run in their CI, and with
// --strict against the stricter bar this project's own plugin keeps. The checker
// never loads the module: each section runs in a worker process of its own that it
// supervises, one time budget bounds the whole run, and the exit code is 0 only
// when nothing failed.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "tools/ffgl-host/check/check_options.h"
#include "tools/ffgl-host/check/check_report.h"
#include "tools/ffgl-host/check/isolated_call.h"
#include "tools/ffgl-host/check/report_files.h"
#include "tools/ffgl-host/check/report_text.h"
#include "tools/ffgl-host/check/section_supervisor.h"
#include "tools/ffgl-host/check/section_worker.h"
#include "tools/ffgl-host/check/time_budget.h"
#include "tools/isolation/worker_process.h"
#include "tools/ffgl-host/verbs.h"

namespace ffgl_host {

namespace {

constexpr const char* kUsage =
    "usage: ffgl-host check [module] [--strict] [--seconds S] [--junit FILE] [--json FILE] [options]\n"
    "\n"
    "By default the FFGL 2.x contract, which every plugin must meet:\n"
    "  the information record and the parameter table; every plugMain code with no\n"
    "  instance, each call in a child process; instantiation, frames and deinstantiation\n"
    "  from the default GL state with the host framebuffer bound, each raising no GL\n"
    "  error and handing that state back; two instances interleaved keeping their own\n"
    "  pictures; frames that depend only on the inputs, parameters and host time.\n"
    "--strict adds this project's own stricter bar, in a section of its own:\n"
    "  every code with a deleted instance, and frames under random host GL states with\n"
    "  the pixels of a clean twin and the host's own values handed back.\n"
    "\n"
    "  --strict      also check the stricter bar; its failures then fail the run\n"
    "  --seconds S   the time budget of the whole run (default 40); a slow plugin gets\n"
    "                fewer frames or host states, and the report says what was cut short;\n"
    "                a call that gives no answer for 15 s has hung, and the run ends within\n"
    "                the budget and those 15 s whatever the plugin does\n"
    "  --memory MB   the most a process running the plugin may hold (default 4096)\n"
    "  --junit FILE  also write the findings as JUnit XML (one test case per check)\n"
    "  --json FILE   also write the findings as JSON; each file is written as a regular\n"
    "                file before the summary, or the run fails with a line saying why\n"
    "  --states N    with --strict: host GL states to draw under at most (default 100)\n"
    "  --seed N      with --strict: the first host state's seed (default 1)\n"
    "  --size WxH    the frames' size (default 64x36)\n"
    "  --frames N    frames per run from the default state (default 6)\n"
    "  --verbose     list every code's answer, not only the ones at fault\n"
    "The plugin runs in worker processes, never in the checker's own: a plugin that\n"
    "crashes, exits, hangs, forks or signals is reported, and its processes ended.\n"
    "Exit codes: 0 nothing failed, 1 something failed, 2 bad arguments.\n";

// What each section may take of the budget left when it starts.
constexpr double kDescribeShare = 0.5;
// A child process per call costs more on some systems (a few tenths of a second
// under Wine), so the calls get the larger share.
constexpr double kCallsShare = 0.6;
constexpr double kContractFramesShare = 0.9;
constexpr double kStrictFramesShare = 0.3;

// The child's side of an isolated call on platforms without fork: `check
// --isolated MODULE WORDS...`, saying its lines on the output stream.
int serveIsolated(const std::vector<std::string>& arguments) {
  if (arguments.size() < 2) return kExitUsage;
  endChildOnCrash();
  IsolatedRequest request{arguments[1], {arguments.begin() + 2, arguments.end()}};
  const SayFunction say = [](const std::string& line) {
    std::printf("%s%s\n", kSaidPrefix, line.c_str());
    std::fflush(stdout);
  };
  serveIsolatedRequest(request, false, say);
  std::fflush(nullptr);
  say(kServedLine);
  // No destructors or exit handlers: the module may be in any state by now.
  std::_Exit(kExitOk);
}

std::string absolutePath(const std::string& path) {
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(path, error);
  return path.empty() || error ? path : absolute.string();
}

class Check {
 public:
  Check(const CheckOptions& options) : options_(options), budget_(options.seconds) {
    // Fixed before anything runs: a module may change the working directory of the
    // process it runs in, never the checker's, and the files land where they were asked.
    options_.junitPath = absolutePath(options_.junitPath);
    options_.jsonPath = absolutePath(options_.jsonPath);
    modulePath_ = absolutePath(options_.modulePath);
  }

  int run() {
    prepareToSupervise();
    std::printf("ffgl-host check %s%s\n", reportLine(options_.modulePath).c_str(), options_.strict ? " --strict" : "");
    runSections();
    return finish();
  }

 private:
  void runSections() {
    report_.section("Information record and parameter table", Tier::Contract);
    SectionRun record = runSection(Section::Record, budget_.share(kDescribeShare).seconds());
    // A module that could be described is checked on, even if its worker then died.
    if (record.results["described"] != "1") return;

    report_.section("Every code with no instance", Tier::Contract);
    runSection(Section::Codes, budget_.share(kCallsShare).seconds());

    report_.section("Frames from the default GL state", Tier::Contract);
    SectionRun frames = runSection(
        Section::Frames, budget_.share(options_.strict ? kStrictFramesShare : kContractFramesShare).seconds());
    if (!options_.strict) return;

    report_.section("Strict: every code with a deleted instance", Tier::Strict);
    runSection(Section::StrictCodes, budget_.share(kCallsShare).seconds());
    report_.section("Strict: frames under random host GL states", Tier::Strict);
    if (frames.completed && frames.results["repeat"] == "1") {
      runSection(Section::StrictStates, budget_.left());
    } else {
      report_.add(Outcome::Information, "not drawn: the frames from the default state must succeed and repeat first");
    }
  }

  // The section in a worker with `seconds` of the budget, ended at the latest when
  // the run's budget and the hang allowance are spent.
  SectionRun runSection(Section section, double seconds) {
    const double runLeft = options_.seconds + kHangSeconds - budget_.elapsed();
    if (runLeft <= 0.0) {
      report_.add(Outcome::Information, "not run: the time budget (--seconds) and the " + secondsText(kHangSeconds, 0) +
                                            " s a call may take past it are spent");
      return {};
    }
    SectionLimits limits;
    limits.seconds = seconds;
    limits.deadlineSeconds = std::min(seconds + kHangSeconds, runLeft);
    limits.hangSeconds = kHangSeconds;
    limits.memoryLimitBytes = static_cast<std::uint64_t>(options_.memoryMegabytes) * 1024 * 1024;
    return superviseSection(section, workerWords(options_, modulePath_, seconds), limits, report_);
  }

  // The files first, so that the summary says PASS only when they were written:
  // one that was not is a failure of the run, and the files that were say so too.
  int finish() {
    const ReportFiles files{options_.junitPath, options_.jsonPath};
    std::vector<std::string> problems;
    const ReportFiles written = writeReportFiles(files, options_.modulePath, report_, budget_.elapsed(), problems);
    if (!problems.empty()) {
      report_.section("Report files", Tier::Contract);
      for (const std::string& problem : problems) report_.add(Outcome::Failure, problem);
      std::vector<std::string> again;
      writeReportFiles(written, options_.modulePath, report_, budget_.elapsed(), again);
      for (const std::string& problem : again) std::fprintf(stderr, "ffgl-host check: %s\n", problem.c_str());
    }
    std::printf("\n");
    if (options_.strict) {
      for (Tier tier : {Tier::Contract, Tier::Strict}) {
        std::printf("%-9s failed: %d -> %s\n", (std::string(tierName(tier)) + ":").c_str(),
                    report_.count(Outcome::Failure, tier), report_.count(Outcome::Failure, tier) ? "FAIL" : "PASS");
      }
    }
    std::printf("%s\n", report_.summary().c_str());
    std::fflush(stdout);
    return report_.exitCode();
  }

  CheckOptions options_;
  std::string modulePath_;
  TimeBudget budget_;
  CheckReport report_;
};

}  // namespace

int runCheck(const VerbInput& input) {
  if (!input.arguments.empty() && input.arguments[0] == kIsolatedOption) return serveIsolated(input.arguments);
  if (!input.arguments.empty() && input.arguments[0] == kWorkerOption) return serveSection(input.arguments);
  if (asksForHelp(input.arguments)) {
    std::printf("%s", kUsage);
    return kExitOk;
  }
  CheckOptions options;
  std::string error;
  if (!parseOptions(input, options, error)) {
    std::fprintf(stderr, "ffgl-host check: %s\n%s", error.c_str(), kUsage);
    return kExitUsage;
  }
  return Check(options).run();
}

}  // namespace ffgl_host
