// Signals sent to the checker, told apart by sender: one from a process of the
// module is the module's, whichever signal and however it was sent (kill, tgkill,
// sigqueue, from an orphan in a session of its own), and never ends the checker;
// one from anyone else (Ctrl-C, a CI runner's SIGTERM) ends it as it would end any
// program, once the module's processes are ended. The checker's own faults and the
// signals it raises on itself (abort, a write to a closed pipe) keep their usual
// effect.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>

namespace ffgl_host {

// Once, in the checker: every signal that can be caught is caught.
void catchSentSignals();

// While `worker` is supervised, sent signals are held for tellSentSignals; with 0,
// each acts at once as it would on any program.
void superviseSignalsOf(pid_t worker);

// The signals held so far: `module(NAME)` for each the module sent; one from anyone
// else ends the module's processes and then the checker by that signal.
void tellSentSignals(pid_t worker, const std::function<bool(pid_t)>& isModule,
                     const std::function<void(const std::string&)>& module);

std::string signalName(int number);

}  // namespace ffgl_host
