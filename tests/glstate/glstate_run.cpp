// Runs the GL-state fuzzer over a range of seeds on the built module:
//   glstate_run [--states N] [--first-seed S] [--frames F] [module]
// Each seed sets a host state and parameters and runs F frames beside a clean
// twin; every 250 states both instances are made again under the state. Prints
// each failure with its seed and smallest failing set of items, then a summary;
// exits 1 when anything failed.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tools/hosting/gl_context.h"
#include "tools/hosting/gl_state_fuzzer.h"
#include "tools/hosting/host_session.h"

namespace {

// Every 250th state (n = 250, 500, ...) has both instances made again under that seed's state
// before the seed is checked, so with the default of 200 states a run never restarts.
constexpr std::uint64_t kRestartEvery = 250;

// Defaults give 200 states from seed 1, each run for 3 frames, against the module path the build
// defines.
struct Options {
  std::uint64_t states = 200;
  std::uint64_t firstSeed = 1;
  int frames = 3;
  std::string module = ORVAN_MODULE_PATH;
};

// Fails on any "--" argument that is not a known flag, and on a known flag given as the last
// argument: it has no value, so it falls to the final branch. Any other argument replaces the
// module path, and the last one wins.
bool parse(int argc, char** argv, Options& options) {
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    const bool hasValue = i + 1 < argc;
    if (argument == "--states" && hasValue) {
      options.states = std::strtoull(argv[++i], nullptr, 10);
    } else if (argument == "--first-seed" && hasValue) {
      options.firstSeed = std::strtoull(argv[++i], nullptr, 10);
    } else if (argument == "--frames" && hasValue) {
      options.frames = std::atoi(argv[++i]);
    } else if (argument.rfind("--", 0) != 0) {
      options.module = argument;
    } else {
      return false;
    }
  }
  // strtoull and atoi give 0 for text that is not a number, so "--states abc" or "--frames x" ends
  // here as a usage error.
  return options.states > 0 && options.frames > 0;
}

}  // namespace

// Exits 2 on a usage or setup error, and 1 when the fuzzer cannot start or any state failed.
int main(int argc, char** argv) {
  Options options;
  if (!parse(argc, argv, options)) {
    std::fprintf(stderr, "usage: glstate_run [--states N] [--first-seed S] [--frames F] [module]\n");
    return 2;
  }
  std::string error;
  const auto context = hosting::createHeadlessContext(error);
  if (!context) {
    std::fprintf(stderr, "glstate_run: %s\n", error.c_str());
    return 2;
  }
  const auto host = hosting::Host::open(options.module, error);
  if (!host) {
    std::fprintf(stderr, "glstate_run: %s\n", error.c_str());
    return 2;
  }
  hosting::FuzzSettings settings;
  settings.framesPerState = options.frames;
  auto fuzzer = hosting::GlStateFuzzer::create(*host, settings, error);
  if (!fuzzer) {
    std::fprintf(stderr, "glstate_run: the fuzzer could not start: %s\n", error.c_str());
    return 1;
  }

  const auto start = std::chrono::steady_clock::now();
  std::uint64_t failures = 0, itemsSet = 0, restarts = 0;
  for (std::uint64_t n = 0; n < options.states; ++n) {
    // Seeds are consecutive, so a run of N states from S covers seeds S to S+N-1.
    const std::uint64_t seed = options.firstSeed + n;
    // The n > 0 test keeps the first state from counting as a restart, even when n is 0.
    if (n > 0 && n % kRestartEvery == 0) {
      ++restarts;
      const hosting::StateVerdict verdict = fuzzer->restart(fuzzer->stateOf(seed));
      if (!verdict.passed) {
        ++failures;
        std::printf("seed %llu: instances made again under its state failed:\n%s%s\n",
                    static_cast<unsigned long long>(seed), verdict.failure.c_str(),
                    hosting::describeHostState(fuzzer->table(), fuzzer->stateOf(seed)).c_str());
        // After a failed restart, both instances are made again under an empty host state, so that
        // later seeds do not run on instances built under the failing state.
        fuzzer->restart(hosting::HostState{});
      }
    }
    // Summed so the summary can report the mean number of items set per state.
    itemsSet += fuzzer->stateOf(seed).choices.size();
    const std::string report = fuzzer->checkSeed(seed);
    if (!report.empty()) {
      ++failures;
      std::printf("%s\n", report.c_str());
    }
    // Progress goes to stderr every 10000 states, so stdout holds only failure reports and the
    // summary.
    if ((n + 1) % 10000 == 0) {
      std::fprintf(stderr, "glstate_run: %llu states, %llu failures\n", static_cast<unsigned long long>(n + 1),
                   static_cast<unsigned long long>(failures));
    }
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // The last seed printed is firstSeed + states - 1; for example, the defaults print seeds 1 to
  // 200.
  std::printf(
      "glstate_run: %llu host states (seeds %llu to %llu) of %zu items, %.1f items set per state, %d frames per "
      "state beside a clean twin, %llu restarts under a state; %llu failures; %.1f s\n",
      static_cast<unsigned long long>(options.states), static_cast<unsigned long long>(options.firstSeed),
      static_cast<unsigned long long>(options.firstSeed + options.states - 1), fuzzer->table().size(),
      static_cast<double>(itemsSet) / static_cast<double>(options.states), options.frames,
      static_cast<unsigned long long>(restarts), static_cast<unsigned long long>(failures), seconds);
  // Releases the fuzzer while the host and GL context it was created from are still alive.
  fuzzer.reset();
  return failures == 0 ? 0 : 1;
}
