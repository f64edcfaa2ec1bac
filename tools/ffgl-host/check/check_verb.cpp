// `ffgl-host check [module]`: the host-contract checks of any FFGL 2.x effect, for
// plugin authors to run in their CI. The information record and the parameter
// table as a host reads them, frames from a clean host state and with a second
// instance interleaved, frames under random host GL states, every code with no
// instance and a stale one, then a summary; the exit code is 0 only when nothing
// failed.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "tools/ffgl-host/check/check_report.h"
#include "tools/ffgl-host/check/code_probes.h"
#include "tools/ffgl-host/check/frame_checks.h"
#include "tools/ffgl-host/check/host_state_checks.h"
#include "tools/ffgl-host/check/isolated_call.h"
#include "tools/ffgl-host/check/record_checks.h"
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

bool parseCount(const std::string& text, std::uint32_t& count, unsigned long largest) {
  char* end = nullptr;
  const unsigned long value = std::strtoul(text.c_str(), &end, 10);
  if (text.empty() || *end != '\0' || value == 0 || value > largest) return false;
  count = static_cast<std::uint32_t>(value);
  return true;
}

bool parseOptions(const VerbInput& input, CheckOptions& options) {
  const std::vector<std::string>& words = input.arguments;
  std::vector<std::string> positional;
  for (std::size_t i = 0; i < words.size(); ++i) {
    const std::string& word = words[i];
    const bool hasValue = i + 1 < words.size();
    if (word == "--size" && hasValue) {
      const std::string size = words[++i];
      const std::size_t x = size.find('x');
      if (x == std::string::npos || !parseCount(size.substr(0, x), options.size.width, 4096) ||
          !parseCount(size.substr(x + 1), options.size.height, 4096)) {
        return false;
      }
    } else if (word == "--frames" && hasValue) {
      if (!parseCount(words[++i], options.size.frames, 10000)) return false;
    } else if (word == "--states" && hasValue) {
      if (!parseCount(words[++i], options.hostStates.states, 100000000)) return false;
    } else if (word == "--seconds" && hasValue) {
      char* end = nullptr;
      const std::string& text = words[++i];
      options.hostStates.seconds = std::strtod(text.c_str(), &end);
      if (text.empty() || *end != '\0' || !(options.hostStates.seconds > 0.0)) return false;
    } else if (word == "--seed" && hasValue) {
      char* end = nullptr;
      const std::string& text = words[++i];
      options.hostStates.firstSeed = std::strtoull(text.c_str(), &end, 10);
      if (text.empty() || *end != '\0') return false;
    } else if (word == "--verbose") {
      options.verbose = true;
    } else if (word.rfind("--", 0) == 0) {
      return false;
    } else {
      positional.push_back(word);
    }
  }
  if (positional.size() > 1) return false;
  options.modulePath = positional.empty() ? input.defaultModule : positional[0];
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
  if (!parseOptions(input, options)) {
    std::fprintf(stderr, "%s", kUsage);
    return kExitUsage;
  }
  CheckReport report;
  std::printf("ffgl-host check %s\n", options.modulePath.c_str());

  report.section("Information record and parameter table");
  if (!describesSafely(options.modulePath, report)) return finish(report);
  std::string error;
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
