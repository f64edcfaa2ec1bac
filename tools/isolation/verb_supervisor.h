// A verb's host side: the verb's module work run in a worker process (a fresh run
// of this program with the verb's own words), its lines printed as they come, its
// pictures taken on their own pipes, and how it ended judged the same way for
// every verb (plugin_faults.h). The host process never loads the module.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tools/isolation/picture_pipe.h"
#include "tools/isolation/worker_process.h"

namespace ffgl_host {

struct VerbWorkerLaunch {
  std::string verb;                 // "render"
  std::vector<std::string> words;   // the verb's own words, as the user gave them
  PicturePipes* pictures = nullptr;  // open, or null when the verb has no pictures
};

struct VerbOutcome {
  int exitCode = 0;
  std::string line;          // what went wrong, for "ffgl-host VERB: LINE"; empty when nothing did
  bool pluginFault = false;  // the plugin misbehaved (exit codes 10 to 17)
};

// Messages of the verb's own ("result ..."), told on the supervising thread.
using VerbResult = std::function<void(const std::vector<std::string>& fields)>;

// Starts the worker and supervises it to its end, printing what it prints on its
// verb's behalf at once and what the plugin printed once it has ended. When it
// returns, every process of the plugin has ended, and the picture pipes are the
// host's alone (a wait on them ends).
VerbOutcome runVerbWorker(const VerbWorkerLaunch& launch, const VerbResult& onResult = nullptr);

// Prints the outcome's line (with `addition` after it) and returns its exit code.
int finishVerb(const std::string& verb, const VerbOutcome& outcome, const std::string& addition = "");

}  // namespace ffgl_host
