// Runs one risky piece of host work apart from the checker, so that a module that
// crashes or hangs on it is reported and the checks go on. On Linux the work runs
// in a forked child; on Windows it runs in the checker itself, where the crash
// guard still names the stage before the checker ends.
#pragma once

#include <functional>
#include <string>

namespace ffgl_host {

// `say` hands a line of progress back to the checker at once, so that what the
// work reached before a crash is known.
using SayFunction = std::function<void(const std::string& line)>;

struct IsolatedResult {
  enum class End { Returned, Crashed, TimedOut };
  End end = End::Returned;
  std::string said;  // every line said, each ending in '\n'
  std::string how;   // for Crashed: the signal's name, e.g. "SIGSEGV"
};

// The work must not touch the GL context: a forked child has none that works.
IsolatedResult runIsolated(const std::function<void(const SayFunction& say)>& work, int timeoutMilliseconds);

}  // namespace ffgl_host
