// `ffgl-host check [module]`: the host-contract checks of any FFGL 2.x effect, for
// plugin authors to run in their CI. The information record and the parameter
// table as a host reads them, frames from a clean host state and with a second
// instance interleaved, frames under random host GL states, every code with no
// instance and a stale one, then a summary; the exit code is 0 only when nothing
// failed.
#include <cstdio>
#include <memory>
#include <string>

#include "tools/ffgl-host/check/check_report.h"
#include "tools/ffgl-host/check/code_probes.h"
#include "tools/ffgl-host/check/frame_checks.h"
#include "tools/ffgl-host/check/host_state_checks.h"
#include "tools/ffgl-host/check/isolated_call.h"
#include "tools/ffgl-host/check/record_checks.h"
#include "tools/ffgl-host/command_line_options.h"
#include "tools/ffgl-host/verbs.h"
#include "tools/hosting/gl_context.h"
#include "tools/hosting/host_session.h"

namespace ffgl_host {

namespace {

constexpr const char* kUsage =
    "usage: ffgl-host check [module] [--states N] [--seconds S] [--seed N] [--size WxH] [--frames N] [--verbose]\n"
    "  --states N   host GL states to draw under (default 100)\n"
    "  --seconds S  stop drawing under host states after S seconds, even before N states\n"
    "  --seed N     the first host state's seed (default 1); the states are seeds N, N+1, ...\n"
    "  --size WxH   the frames' size (default 64x36)\n"
    "  --frames N   frames per run from a clean state (default 6)\n"
    "  --verbose    list every code's answer, not only the ones at fault\n";

constexpr int kDescribeTimeoutMilliseconds = 20000;

struct CheckOptions {
  std::string modulePath;
  FrameCheckSize size;
  HostStateBudget hostStates;
  bool verbose = false;
};

// False with the reason when a word is unknown or a value is missing or out of range.
bool parseOptions(const VerbInput& input, CheckOptions& options, std::string& error) {
  WordReader reader(input.arguments);
  std::vector<std::string> modules;
  while (!reader.done()) {
    const std::string option = reader.word();
    std::string text;
    std::uint32_t whole = 0;
    if (option == "--verbose") {
      options.verbose = true;
      reader.skip();
    } else if (option.rfind("-", 0) != 0) {
      modules.push_back(option);
      reader.skip();
    } else if (option != "--states" && option != "--seconds" && option != "--seed" && option != "--size" &&
               option != "--frames") {
      error = "unknown option " + option;
      return false;
    } else if (!reader.value(text, error)) {
      return false;
    } else if (option == "--states") {
      if (!parseWhole(text, 1, 100000000, options.hostStates.states)) return badValue(option, text, "1 to 100000000", error);
    } else if (option == "--seconds") {
      if (!parseNumber(text, options.hostStates.seconds) || !(options.hostStates.seconds > 0.0)) {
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

// Reading the record and the table the way Host::open does, apart from the
// checker first, so that a module that crashes while being described is named.
bool describesSafely(const std::string& modulePath, CheckReport& report) {
  const IsolatedResult run = runIsolated(
      [&modulePath](const SayFunction& say) {
        std::string error;
        say(hosting::Host::open(modulePath, error) ? "described" : "refused " + error);
      },
      kDescribeTimeoutMilliseconds);
  if (run.end == IsolatedResult::End::Crashed) {
    report.add(Outcome::Failure, "the module crashed (" + run.how + ") while the host read its record and table");
  } else if (run.end == IsolatedResult::End::TimedOut) {
    report.add(Outcome::Failure, "the module hung while the host read its record and table");
  }
  return run.end == IsolatedResult::End::Returned;
}

int finish(const CheckReport& report) {
  std::printf("\n%s\n", report.summary().c_str());
  return report.exitCode();
}

}  // namespace

int runCheck(const VerbInput& input) {
  for (const std::string& word : input.arguments) {
    if (word == "--help" || word == "-h") {
      std::printf("%s", kUsage);
      return kExitOk;
    }
  }
  CheckOptions options;
  std::string error;
  if (!parseOptions(input, options, error)) {
    std::fprintf(stderr, "ffgl-host check: %s\n%s", error.c_str(), kUsage);
    return kExitUsage;
  }
  CheckReport report;
  std::printf("ffgl-host check %s\n", options.modulePath.c_str());

  report.section("Information record and parameter table");
  if (!describesSafely(options.modulePath, report)) return finish(report);
  const std::unique_ptr<hosting::Host> host = hosting::Host::open(options.modulePath, error);
  if (!host) {
    report.add(Outcome::Failure, error);
    return finish(report);
  }
  checkRecordAndTable(host->metadata(), report);

  report.section("Frames");
  const std::unique_ptr<hosting::GlContext> context = hosting::createHeadlessContext(error);
  if (!context) {
    report.add(Outcome::Failure, "no GL context for the frames: " + error);
    return finish(report);
  }
  const FramesOutcome frames = checkFrames(*host, options.size, report);

  report.section("Frames under host GL states");
  if (frames.picturesRepeat) {
    checkUnderHostStates(*host, options.size, options.hostStates, report);
  } else {
    report.add(Outcome::Information, "not drawn: the frames from a clean state must succeed and repeat first");
  }

  report.section("Every code with no instance and with a stale one");
  probeCodes(*host->module(), host->metadata(), frames.staleInstance, options.verbose, report);
  return finish(report);
}

}  // namespace ffgl_host
