// The verbs of ffgl-host. Each takes the words after the verb and returns the
// process exit code; errors go to the standard error stream.
#pragma once

#include <string>
#include <vector>

namespace ffgl_host {

struct VerbInput {
  std::vector<std::string> arguments;
  // The module used when the arguments name none: the plugin built beside the program.
  std::string defaultModule;
};

constexpr int kExitOk = 0;
constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

// Every verb answers --help (or -h) anywhere among its words, before it loads anything.
inline bool asksForHelp(const std::vector<std::string>& words) {
  for (const std::string& word : words) {
    if (word == "--help" || word == "-h") return true;
  }
  return false;
}

int runInfo(const VerbInput& input);
int runSnapshot(const VerbInput& input);
int runBench(const VerbInput& input);
int runRender(const VerbInput& input);
int runSheet(const VerbInput& input);
int runCheck(const VerbInput& input);

}  // namespace ffgl_host
