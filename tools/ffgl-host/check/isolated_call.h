// Runs one risky piece of host work (one code call) in a child process of the
// worker that runs the section, so that a module that crashes or hangs on it is
// reported and the section goes on. The work is described in words (an
// IsolatedRequest), so that the child can be a fork of the worker on Linux and a
// new run of the program on Windows; either way the child
// serves it with serveIsolatedRequest. What the plugin prints meanwhile is caught
// apart from what the work says, so it never mixes into the report.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "ffgl/ffgl_abi.h"
#include "tools/hosting/plugin_module.h"
#include "tools/isolation/crash_guard.h"

namespace ffgl_host {

// `say` hands a line of progress back to the worker at once, so that what the
// work reached before a crash is known.
using SayFunction = std::function<void(const std::string& line)>;

struct IsolatedRequest {
  std::string modulePath;
  std::vector<std::string> words;  // what to do; see serveIsolatedRequest
  // The worker's own loaded and initialised module, which a forked child calls
  // as it stands, so that nothing is allocated between a deleted instance and the
  // call that uses it; null to have the child load the module.
  const hosting::PluginModule* loaded = nullptr;
  // For a "stale" request to a forked child: the instance the worker has just
  // deinstantiated.
  ffgl::FFInstanceID deleted = nullptr;
};

struct IsolatedResult {
  enum class End { Returned, Crashed, TimedOut };
  End end = End::Returned;
  std::string said;     // every line said, each ending in '\n'
  std::string printed;  // what the child wrote to its standard output and error streams
  std::string how;      // for Crashed: the signal's name, e.g. "SIGSEGV", or the exit code
};

// The stage a worker is in while the child serves the request: "code 42 with no
// instance, in a child process of its own".
std::string isolatedStage(const IsolatedRequest& request);

IsolatedResult runIsolated(const IsolatedRequest& request, int timeoutMilliseconds);

// What a child says last, once it has served the request: a child that ends
// without it was ended by the module, whatever its exit code.
constexpr const char* kServedLine = "served";
// Takes the closing line off `result.said`; false when the child never said it.
bool takeServed(IsolatedResult& result);

// True where the child is a fork of the worker (Linux): only then is an instance
// the worker deleted one the child can call.
bool childSharesCheckerMemory();

// In the child: does what the request's words ask and says how far it got.
// `parentMemory` is true when the child is a fork of the worker, so that an
// instance address the worker had is one the child can use as it stands.
void serveIsolatedRequest(const IsolatedRequest& request, bool parentMemory, const SayFunction& say);

// The hidden verb a Windows child is started with: `check --isolated MODULE WORDS...`.
constexpr const char* kIsolatedOption = "--isolated";
// Lines the child says start with this, to tell them from what the plugin prints.
constexpr const char* kSaidPrefix = "@ffgl-host@ ";

}  // namespace ffgl_host
