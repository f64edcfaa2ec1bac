// What the host is doing with the module, told to the checker before the module
// runs: the checks run in a worker process, and a worker that the module crashes,
// ends or hangs is named by the stage it was in ("drawing frame 3"). Stages nest;
// the innermost one is the one told.
#pragma once

#include <string>

namespace ffgl_host {

class CrashStage {
 public:
  // `stage` reads after "while ...", e.g. "drawing frame 3".
  explicit CrashStage(std::string stage);
  ~CrashStage();
  CrashStage(const CrashStage&) = delete;
  CrashStage& operator=(const CrashStage&) = delete;

 private:
  friend void retellStage();
  std::string line_;
  const CrashStage* outer_;
};

// Tells the innermost stage again: a worker waiting on a child process of its own
// (a code call) says so now and then, so that the checker never takes its silence
// for a hang of the worker's; the child's call has the hang limit of its own.
void retellStage();

// Where a worker sends each change of the innermost stage: its text, empty when
// none is under way. Set once, before the module is loaded.
void tellStagesTo(void (*tell)(const std::string& stage));

// In a process started as a new run of the program (a worker, or a child for one
// call): a crash ends the process at once with the exception's code, for the
// parent to name, instead of waiting on a debugger or an error dialog. On Linux a
// crash already ends it by its signal.
void endChildOnCrash();

}  // namespace ffgl_host
