/*
 * Turns the worker's channel messages into a record of where it was: take() tracks the current and
 * previous stage, the call under way and when it started, sums the time of returned code 17 calls,
 * and snapshots where() on "deadline"; where() and whileStage() render that record as suffixes for
 * naming an ending.
 */
#include "tools/isolation/worker_trail.h"

namespace ffgl_host {

bool WorkerTrail::take(const std::vector<std::string>& fields) {
  if (fields.size() == 2 && fields[0] == "stage") {
    if (!stage_.empty()) lastStage_ = stage_;
    stage_ = fields[1];
  } else if (fields.size() == 2 && fields[0] == "call") {
    code_ = fields[1];
    inCall_ = true;
    callStarted_ = Clock::now();
  } else if (fields.size() == 2 && fields[0] == "returned") {
    inCall_ = false;
    // Only returns of code 17 count as frames, timed from the latest "call" message.
    if (fields[1] == "17") {
      frameSeconds_ += std::chrono::duration<double>(Clock::now() - callStarted_).count();
      ++frames_;
    }
  } else if (fields.size() == 1 && fields[0] == "deadline") {
    // Frozen here so later messages cannot change what the deadline reports.
    atDeadline_ = where();
    deadlineInCall_ = inCall_;
  } else {
    return false;
  }
  return true;
}

std::string WorkerTrail::where() const {
  std::string text = inCall_ ? " in code " + code_ : "";
  if (!stage_.empty()) {
    text += " while " + stage_;
  } else if (!lastStage_.empty()) {
    text += " after " + lastStage_;
  }
  // A stage that names its own call ("deinstantiating (code 19)") says it already.
  if (!inCall_ && !code_.empty() && stage_.find("code ") == std::string::npos) {
    text += " (after code " + code_ + " returned)";
  }
  return text;
}

std::string WorkerTrail::whileStage() const {
  return stage_.empty() ? (lastStage_.empty() ? "" : " after " + lastStage_) : " while " + stage_;
}

// For example "SIGTERM" or "exit code 1" gives false, while any name outside both prefixes gives
// true.
bool isFaultSignal(const std::string& name) {
  for (const char* fault : {"SIGSEGV", "SIGBUS", "SIGILL", "SIGFPE", "SIGABRT", "SIGTRAP", "SIGSYS"}) {
    if (name == fault) return true;
  }
  // Windows names its crashes by their exception, and an exit code by its number.
  return name.rfind("SIG", 0) != 0 && name.rfind("exit code", 0) != 0;
}

}  // namespace ffgl_host
