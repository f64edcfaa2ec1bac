#include "tools/ffgl-host/check/host_state_checks.h"

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

#include "tools/ffgl-host/check/crash_guard.h"
#include "tools/hosting/gl_state_fuzzer.h"

namespace ffgl_host {

namespace {

constexpr int kFramesPerState = 3;

// The fuzzer's lines, indented under the report's own.
std::string indented(std::string text) {
  while (!text.empty() && text.back() == '\n') text.pop_back();
  std::string out;
  for (char c : text) out += c == '\n' ? std::string("\n          ") : std::string(1, c);
  return out;
}

}  // namespace

void checkUnderHostStates(const hosting::Host& host, const FrameCheckSize& size, const HostStateBudget& budget,
                          CheckReport& report) {
  hosting::FuzzSettings settings;
  settings.width = size.width;
  settings.height = size.height;
  settings.framesPerState = kFramesPerState;
  std::string error;
  std::unique_ptr<hosting::GlStateFuzzer> fuzzer;
  {
    const CrashStage stage("making the twin instances for the host states");
    fuzzer = hosting::GlStateFuzzer::create(host, settings, error);
  }
  if (!fuzzer) {
    report.add(Outcome::Failure, "the twin instances for the host states: " + indented(error));
    return;
  }
  const auto start = std::chrono::steady_clock::now();
  const auto elapsed = [&start] {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  };
  std::uint32_t states = 0;
  for (std::uint64_t seed = budget.firstSeed; states < budget.states; ++seed) {
    if (budget.seconds > 0.0 && elapsed() >= budget.seconds) break;
    std::string failure;
    {
      const CrashStage stage("drawing under the host state of seed " + std::to_string(seed));
      failure = fuzzer->checkSeed(seed);
    }
    ++states;
    if (!failure.empty()) {
      report.add(Outcome::Failure, indented(failure));
      report.add(Outcome::Information, "this state alone again: --seed " + std::to_string(seed) + " --states 1");
      return;
    }
  }
  char seconds[32];
  std::snprintf(seconds, sizeof seconds, "%.2f", elapsed());
  report.add(Outcome::Pass, std::to_string(states) + " host states (seeds " + std::to_string(budget.firstSeed) + " to " +
                                std::to_string(budget.firstSeed + states - 1) + ", " + seconds + " s), " +
                                std::to_string(kFramesPerState) + " frames each beside a clean twin: the same pixels, "
                                "all " + std::to_string(fuzzer->table().size()) +
                                " host state items put back, no GL error");
}

}  // namespace ffgl_host
