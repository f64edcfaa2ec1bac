// A module that crashes the checker in the middle of a frame must not end it
// silently: while a CrashStage lives, a crash prints which stage it hit and ends
// the checker with the failure exit code.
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

}  // namespace ffgl_host
