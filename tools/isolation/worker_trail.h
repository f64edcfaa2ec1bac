// Where a worker was, from what it said on its channel: the stage and the plugMain
// call under way, where it was when its supervisor's time was up, and how long its
// frames took. Every supervisor names a fault by it the same way.
#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace ffgl_host {

class WorkerTrail {
 public:
  // False when the fields are no part of the trail.
  bool take(const std::vector<std::string>& fields);

  bool inCall() const { return inCall_; }
  const std::string& code() const { return code_; }
  // The stage under way as the worker said it, empty when none is.
  const std::string& stage() const { return stage_; }
  // Whether the worker got as far as its first stage (loading the module).
  bool reachedStage() const { return !stage_.empty() || !lastStage_.empty(); }
  // Whether it said anything of what it did: a stage or a call.
  bool saidAnything() const { return reachedStage() || !code_.empty(); }

  // " in code 17 while drawing frame 3", " while drawing frame 3 (after code 17
  // returned)", " after loading the module ...".
  std::string where() const;
  // " while drawing frame 3" alone, for an ending in a call already named.
  std::string whileStage() const;

  // where() when the time was up, and whether a call was under way then.
  const std::string& atDeadline() const { return atDeadline_; }
  bool deadlineInCall() const { return deadlineInCall_; }
  // Frames (code 17) that returned, and the seconds they took in all.
  int frames() const { return frames_; }
  double frameSeconds() const { return frameSeconds_; }

 private:
  using Clock = std::chrono::steady_clock;
  std::string stage_, lastStage_, code_, atDeadline_;
  bool inCall_ = false, deadlineInCall_ = false;
  Clock::time_point callStarted_;
  double frameSeconds_ = 0;
  int frames_ = 0;
};

// A signal a process raised on itself by a fault ("SIGSEGV"; on Windows the name of
// the exception), rather than one sent to end it.
bool isFaultSignal(const std::string& name);

}  // namespace ffgl_host
