/*
 * Draws a seeded run of host GL states through one fuzzer, one seed after another, until the asked
 * number is drawn, the time is spent or a seed fails. The fuzzer is made once, and every check
 * reuses its twin instances. Each outcome becomes report entries: a failure with a line to rerun
 * that seed, a note when cut short, and a pass summary.
 */
#include "tools/ffgl-host/check/host_state_checks.h"

#include <cstdio>
#include <memory>
#include <string>

#include "tools/isolation/crash_guard.h"
#include "tools/hosting/gl_state_fuzzer.h"

namespace ffgl_host {

namespace {

// Passed to the fuzzer and repeated in the pass text, so both always agree on the frames per
// state.
constexpr int kFramesPerState = 3;

}  // namespace

void checkUnderHostStates(const hosting::Host& host, const FrameCheckSize& size, const HostStateBudget& states,
                          const TimeBudget& budget, CheckReport& report) {
  hosting::FuzzSettings settings;
  settings.width = size.width;
  settings.height = size.height;
  settings.framesPerState = kFramesPerState;
  std::string error;
  std::unique_ptr<hosting::GlStateFuzzer> fuzzer;
  {
    // The stage is scoped to creation alone, so a crash there is told as happening while making
    // the twins.
    const CrashStage stage("making the twin instances for the host states");
    fuzzer = hosting::GlStateFuzzer::create(host, settings, error);
  }
  if (!fuzzer) {
    report.add(Outcome::Failure, "the twin instances for the host states", error);
    return;
  }
  const TimeBudget stateBudget = budget.share(1.0);
  // The loop and the fuzzer's own work consult the same budget, so a single clock stops both.
  const hosting::OutOfTime outOfTime = [&stateBudget] { return stateBudget.spent(); };
  std::uint32_t drawn = 0;
  bool cutShort = false;
  // Seeds run on from firstSeed: with firstSeed 1 and 100 states, seeds 1 to 100, unless the
  // budget stops the run first.
  for (std::uint64_t seed = states.firstSeed; drawn < states.states; ++seed) {
    if (stateBudget.spent()) {
      cutShort = true;
      break;
    }
    std::string failure;
    {
      const CrashStage stage("drawing under the host state of seed " + std::to_string(seed));
      // An empty string from checkSeed means the seed passed; anything else is its failure text.
      failure = fuzzer->checkSeed(seed, outOfTime);
    }
    ++drawn;
    if (!failure.empty()) {
      report.add(Outcome::Failure, "under the host state of seed " + std::to_string(seed), failure);
      report.add(Outcome::Information,
                 "this state alone again: --strict --seed " + std::to_string(seed) + " --states 1");
      return;
    }
  }
  // Only reached when the budget was already spent before the first seed.
  if (drawn == 0) {
    report.add(Outcome::Information, "not drawn: the time budget (--seconds) was spent before the first host state");
    return;
  }
  if (cutShort) {
    report.add(Outcome::Information, "cut short: " + std::to_string(drawn) + " of " + std::to_string(states.states) +
                                         " host states in the " + secondsText(stateBudget.seconds(), 2) + " s" +
                                         " left of the time budget (--seconds)");
  }
  // drawn is at least 1 here, so the last seed, firstSeed + drawn - 1, cannot fall below
  // firstSeed.
  report.add(Outcome::Pass, std::to_string(drawn) + " host states (seeds " + std::to_string(states.firstSeed) + " to " +
                                std::to_string(states.firstSeed + drawn - 1) + ", " +
                                secondsText(stateBudget.elapsed(), 2) + " s), " + std::to_string(kFramesPerState) +
                                " frames each beside a clean twin: the same pixels, all " +
                                std::to_string(fuzzer->table().size()) + " host state items handed back, no GL error");
}

}  // namespace ffgl_host
