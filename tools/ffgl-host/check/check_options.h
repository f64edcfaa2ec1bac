// The options of `ffgl-host check`, read from the user's words, and written back
// as words for a worker that runs one section of the check.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/ffgl-host/check/frame_checks.h"
#include "tools/ffgl-host/check/host_state_checks.h"
#include "tools/ffgl-host/verbs.h"

namespace ffgl_host {

constexpr double kDefaultSeconds = 40.0;
constexpr std::uint32_t kDefaultMemoryMegabytes = 4096;

struct CheckOptions {
  std::string modulePath;
  FrameCheckSize size;
  HostStateBudget hostStates;
  double seconds = kDefaultSeconds;
  std::uint32_t memoryMegabytes = kDefaultMemoryMegabytes;
  bool strict = false;
  bool verbose = false;
  std::string junitPath;
  std::string jsonPath;
};

// False with the reason when a word is unknown or a value is missing or out of range.
bool parseOptions(const VerbInput& input, CheckOptions& options, std::string& error);

// What a worker needs of the options, with `seconds` as its own budget.
std::vector<std::string> workerWords(const CheckOptions& options, const std::string& modulePath, double seconds);

}  // namespace ffgl_host
