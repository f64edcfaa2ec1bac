// A module that crashes the checker in the middle of a frame must not end it
// silently: while a CrashStage lives, a crash prints which stage it hit and ends
// the checker with the failure exit code. A module that hangs the checker is ended
// the same way once the run's time is up (endRunAfter).
#pragma once

#include <string>

namespace ffgl_host {

class CrashStage {
 public:
  // `stage` reads after "the module crashed while ...", e.g. "drawing frame 3".
  explicit CrashStage(std::string stage);
  ~CrashStage();
  CrashStage(const CrashStage&) = delete;
  CrashStage& operator=(const CrashStage&) = delete;

 private:
  std::string line_;
  const std::string* outer_;
};

// From now on, a run still going after `seconds` is ended with the failure exit
// code, naming the stage it hung in: a plugin stuck in a frame drawn in the
// checker's own process cannot hold a CI job. Called once per run.
void endRunAfter(double seconds);

}  // namespace ffgl_host
