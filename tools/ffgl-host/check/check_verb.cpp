// `ffgl-host check [module]`: checks any FFGL 2.x plugin (effect, source or mixer)
// against the FFGL 2.x contract, for plugin authors to run in their CI, and with
// --strict against the stricter bar this project's own plugin keeps. Every call
// that may crash runs in a child process, one time budget bounds the whole run,
// and the exit code is 0 only when nothing failed.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "tools/ffgl-host/check/check_report.h"
#include "tools/ffgl-host/check/code_probes.h"
#include "tools/ffgl-host/check/crash_guard.h"
#include "tools/ffgl-host/check/frame_checks.h"
#include "tools/ffgl-host/check/host_state_checks.h"
#include "tools/ffgl-host/check/isolated_call.h"
#include "tools/ffgl-host/check/record_checks.h"
#include "tools/ffgl-host/check/report_files.h"
#include "tools/ffgl-host/check/time_budget.h"
#include "tools/ffgl-host/command_line_options.h"
#include "tools/ffgl-host/verbs.h"
#include "tools/hosting/gl_context.h"
#include "tools/hosting/host_session.h"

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
    "                fewer frames or host states, and the report says what was cut short\n"
    "  --junit FILE  also write the findings as JUnit XML (one test case per check)\n"
    "  --json FILE   also write the findings as JSON\n"
    "  --states N    with --strict: host GL states to draw under at most (default 100)\n"
    "  --seed N      with --strict: the first host state's seed (default 1)\n"
    "  --size WxH    the frames' size (default 64x36)\n"
    "  --frames N    frames per run from the default state (default 6)\n"
    "  --verbose     list every code's answer, not only the ones at fault\n"
    "Exit codes: 0 nothing failed, 1 something failed, 2 bad arguments.\n";

constexpr double kDefaultSeconds = 40.0;
// A frame already under way when the budget is spent may finish; one that takes
// longer than this past the budget has hung the checker.
constexpr double kHangSeconds = 15.0;
// What each stage may take of the budget left when it starts.
constexpr double kDescribeShare = 0.5;
// A child process per call costs more on some systems (a few tenths of a second
// under Wine), so the calls get the larger share.
constexpr double kCallsShare = 0.6;
constexpr double kContractFramesShare = 0.9;
constexpr double kStrictFramesShare = 0.3;

struct CheckOptions {
  std::string modulePath;
  FrameCheckSize size;
  HostStateBudget hostStates;
  double seconds = kDefaultSeconds;
  bool strict = false;
  bool verbose = false;
  std::string junitPath;
  std::string jsonPath;
};

// False with the reason when a word is unknown or a value is missing or out of range.
bool parseOptions(const VerbInput& input, CheckOptions& options, std::string& error) {
  WordReader reader(input.arguments);
  std::vector<std::string> modules;
  while (!reader.done()) {
    const std::string option = reader.word();
    std::string text;
    std::uint32_t whole = 0;
    if (option == "--verbose" || option == "--strict") {
      (option == "--verbose" ? options.verbose : options.strict) = true;
      reader.skip();
    } else if (option.rfind("-", 0) != 0) {
      modules.push_back(option);
      reader.skip();
    } else if (option != "--states" && option != "--seconds" && option != "--seed" && option != "--size" &&
               option != "--frames" && option != "--junit" && option != "--json") {
      error = "unknown option " + option;
      return false;
    } else if (!reader.value(text, error)) {
      return false;
    } else if (option == "--junit" || option == "--json") {
      (option == "--junit" ? options.junitPath : options.jsonPath) = text;
    } else if (option == "--states") {
      if (!parseWhole(text, 1, 100000000, options.hostStates.states))
        return badValue(option, text, "1 to 100000000", error);
    } else if (option == "--seconds") {
      if (!parseNumber(text, options.seconds) || !(options.seconds > 0.0)) {
        return badValue(option, text, "a number of seconds above 0", error);
      }
    } else if (option == "--seed") {
      if (!parseWhole(text, 0, 4000000000u, whole)) return badValue(option, text, "0 to 4000000000", error);
      options.hostStates.firstSeed = whole;
    } else if (option == "--size") {
      if (!parseSize(text, options.size.width, options.size.height)) {
        return badValue(option, text, ("WIDTHxHEIGHT, each side 1 to " + std::to_string(kLargestSide)).c_str(), error);
      }
    } else if (!parseWhole(text, 1, 10000, options.size.frames)) {
      return badValue(option, text, "1 to 10000", error);
    }
  }
  if (modules.size() > 1) {
    error = "one module at most, not " + std::to_string(modules.size());
    return false;
  }
  options.modulePath = modules.empty() ? input.defaultModule : modules[0];
  return true;
}

// Reading the record and the table the way Host::open does, in a child first, so
// that a module that crashes or hangs while being described is named.
bool describesSafely(const std::string& modulePath, const TimeBudget& budget, CheckReport& report) {
  const IsolatedRequest request{modulePath, {"describe"}};
  const IsolatedResult run = runIsolated(request, static_cast<int>(budget.share(kDescribeShare).left() * 1000.0));
  if (run.end == IsolatedResult::End::Crashed) {
    report.add(Outcome::Failure, "the module crashed (" + run.how + ") while the host read its record and table",
               run.printed);
  } else if (run.end == IsolatedResult::End::TimedOut) {
    report.add(Outcome::Failure, "the module hung while the host read its record and table", run.printed);
  }
  return run.end == IsolatedResult::End::Returned;
}

// The child's side of an isolated call on platforms without fork: `check
// --isolated MODULE WORDS...`, saying its lines on the output stream.
int serveIsolated(const std::vector<std::string>& arguments) {
  if (arguments.size() < 2) return kExitUsage;
  endChildOnCrash();
  IsolatedRequest request{arguments[1], {arguments.begin() + 2, arguments.end()}};
  serveIsolatedRequest(request, false, [](const std::string& line) {
    std::printf("%s%s\n", kSaidPrefix, line.c_str());
    std::fflush(stdout);
  });
  std::fflush(nullptr);
  // No destructors or exit handlers: the module may be in any state by now.
  std::_Exit(kExitOk);
}

class Check {
 public:
  Check(const CheckOptions& options) : options_(options), budget_(options.seconds) {}

  int run() {
    endRunAfter(options_.seconds + kHangSeconds);
    std::printf("ffgl-host check %s%s\n", options_.modulePath.c_str(), options_.strict ? " --strict" : "");
    const int exitCode = runSections();
    return finish(exitCode);
  }

 private:
  int runSections() {
    report_.section("Information record and parameter table", Tier::Contract);
    if (!describesSafely(options_.modulePath, budget_, report_)) return report_.exitCode();
    std::string error;
    host_ = hosting::Host::open(options_.modulePath, error);
    if (!host_) {
      report_.add(Outcome::Failure, error);
      return report_.exitCode();
    }
    checkRecordAndTable(host_->metadata(), report_);

    report_.section("Every code with no instance", Tier::Contract);
    probeCodes(*host_->module(), host_->metadata(), ProbeInstance{}, budget_.share(kCallsShare), options_.verbose,
               report_);

    report_.section("Frames from the default GL state", Tier::Contract);
    writeFilesAsIfEndedHere();
    context_ = hosting::createHeadlessContext(error);
    if (!context_) {
      report_.add(Outcome::Failure, "no GL context for the frames: " + error);
      return report_.exitCode();
    }
    const bool picturesRepeat = checkFrames(
        *host_, options_.size, budget_.share(options_.strict ? kStrictFramesShare : kContractFramesShare), report_);
    if (!options_.strict) return report_.exitCode();

    report_.section("Strict: every code with a deleted instance", Tier::Strict);
    writeFilesAsIfEndedHere();
    probeCodes(*host_->module(), host_->metadata(), ProbeInstance{[this] { return deletedInstance(); }},
               budget_.share(kCallsShare), options_.verbose, report_);
    report_.section("Strict: frames under random host GL states", Tier::Strict);
    writeFilesAsIfEndedHere();
    if (picturesRepeat) {
      checkUnderHostStates(*host_, options_.size, options_.hostStates, budget_, report_);
    } else {
      report_.add(Outcome::Information, "not drawn: the frames from the default state must succeed and repeat first");
    }
    return report_.exitCode();
  }

  // The sections that draw run in this process: a plugin that crashes there ends
  // the checker. The files a CI reads are written beforehand as if the run ended
  // in the section, and written again when it does not.
  void writeFilesAsIfEndedHere() const {
    if (options_.junitPath.empty() && options_.jsonPath.empty()) return;
    CheckReport ended = report_;
    ended.add(Outcome::Failure, "the run ended here: the module crashed or hung the checker", "",
              CheckReport::Print::No);
    std::string error;
    writeReportFiles({options_.junitPath, options_.jsonPath}, options_.modulePath, ended, budget_.elapsed(), error);
  }

  // An instance made and deinstantiated for one call with a deleted instance.
  ffgl::FFInstanceID deletedInstance() {
    std::string error;
    const CrashStage stage("making and deleting an instance for the calls with a deleted one");
    std::unique_ptr<hosting::PluginInstance> instance =
        host_->instantiate(options_.size.width, options_.size.height, error);
    if (!instance) return nullptr;
    const ffgl::FFInstanceID id = instance->id();
    instance->deinstantiate();
    return id;
  }

  int finish(int exitCode) {
    std::printf("\n");
    if (options_.strict) {
      for (Tier tier : {Tier::Contract, Tier::Strict}) {
        std::printf("%-9s failed: %d -> %s\n", (std::string(tierName(tier)) + ":").c_str(),
                    report_.count(Outcome::Failure, tier), report_.count(Outcome::Failure, tier) ? "FAIL" : "PASS");
      }
    }
    std::printf("%s\n", report_.summary().c_str());
    const ReportFiles files{options_.junitPath, options_.jsonPath};
    std::string error;
    if (!writeReportFiles(files, options_.modulePath, report_, budget_.elapsed(), error)) {
      std::fprintf(stderr, "ffgl-host check: %s\n", error.c_str());
      return kExitFailure;
    }
    return exitCode;
  }

  const CheckOptions& options_;
  TimeBudget budget_;
  CheckReport report_;
  std::unique_ptr<hosting::Host> host_;
  std::unique_ptr<hosting::GlContext> context_;
};

}  // namespace

int runCheck(const VerbInput& input) {
  if (!input.arguments.empty() && input.arguments[0] == kIsolatedOption) return serveIsolated(input.arguments);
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
