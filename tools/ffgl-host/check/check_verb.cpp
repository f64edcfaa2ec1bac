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
    "  --seconds S   the time budget of the whole run (default 40), each section keeping\n"
    "                its share; a slow plugin gets fewer frames or host states, and the\n"
    "                report says what was cut short; a call that gives no answer for 15 s\n"
    "                has hung; a section still busy 15 s past its share is ended once the\n"
    "                call under way answers or hangs; a section not checked fails the run\n"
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
    "crashes, exits, hangs, forks, signals, changes its process's limits or masks, or\n"
    "writes into the worker's channel is reported, and its processes ended.\n"
    "Exit codes: 0 nothing failed, 1 something failed, 2 bad arguments.\n";

// Each section's share of the budget: a part of what is left when it starts, and
// never less than a floor kept for it from the start, so that a slow describing code
// cannot use up the frames' turn. A child process per call costs more on some
// systems (a few tenths of a second under Wine), so the calls get the larger part.
struct Share {
  Section section;
  double floor;   // of the whole budget
  double ofLeft;  // of what is left
};
constexpr Share kContractShares[] = {
    {Section::Record, 0.1, 0.5}, {Section::Codes, 0.3, 0.6}, {Section::Frames, 0.3, 0.9}};
constexpr Share kStrictShares[] = {{Section::Record, 0.05, 0.5},      {Section::Codes, 0.15, 0.6},
                                   {Section::Frames, 0.15, 0.3},      {Section::StrictCodes, 0.15, 0.6},
                                   {Section::StrictStates, 0.15, 1.0}};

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
    SectionRun record = runSection(Section::Record);
    // A module that could be described is checked on, even if its worker then died.
    if (record.results["described"] != "1") {
      unchecked(std::string("every code with no instance and the frames from the default GL state") +
                    (options_.strict ? ", nor the strict sections" : ""),
                "the module's record and table were not read", record);
      return;
    }

    report_.section("Every code with no instance", Tier::Contract);
    runSection(Section::Codes);

    report_.section("Frames from the default GL state", Tier::Contract);
    const int failedBefore = report_.count(Outcome::Failure);
    SectionRun frames = runSection(Section::Frames);
    if (frames.framesDrawn == 0 && report_.count(Outcome::Failure) == failedBefore) {
      unchecked("the frames from the default GL state", "no frame was drawn", frames);
    }
    if (!options_.strict) return;

    report_.section("Strict: every code with a deleted instance", Tier::Strict);
    runSection(Section::StrictCodes);
    report_.section("Strict: frames under random host GL states", Tier::Strict);
    if (frames.completed && frames.results["repeat"] == "1") {
      runSection(Section::StrictStates);
    } else {
      report_.add(Outcome::Information, "not drawn: the frames from the default state must succeed and repeat first");
    }
  }

  // A run that left a section unchecked never passes: it fails, and says what went
  // unchecked and why (when something failed already, that failure is the why).
  void unchecked(const std::string& what, const std::string& because, const SectionRun& run) {
    std::string why = because;
    if (run.cutShort) {
      why += ": the section was cut short at its share of the time budget" + run.cutShortWhere;
    } else if (report_.count(Outcome::Failure) > 0) {
      why += " (see the failure above)";
    }
    report_.add(report_.count(Outcome::Failure) > 0 ? Outcome::Information : Outcome::Failure,
                "not checked: " + what + ", as " + why);
  }

  double sectionSeconds(Section section) const {
    const auto of = [&](const Share& share) {
      return std::max(options_.seconds * share.floor, budget_.left() * share.ofLeft);
    };
    for (const Share& share : kContractShares) {
      if (!options_.strict && share.section == section) return of(share);
    }
    for (const Share& share : kStrictShares) {
      if (options_.strict && share.section == section) return of(share);
    }
    return 0.0;
  }

  // The section in a worker with its share of the budget. The worker keeps to it
  // between calls; a worker still busy 15 s past it (its own work at a standstill,
  // or a call) is ended at its next step, a call under way then once it answers or
  // has gone 15 s without an answer.
  SectionRun runSection(Section section) {
    const double seconds = sectionSeconds(section);
    SectionLimits limits;
    limits.seconds = seconds;
    limits.deadlineSeconds = seconds + kHangSeconds;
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
