#include "tools/ffgl-host/check/section_supervisor.h"

#include <chrono>
#include <cstdlib>
#include <set>

#include "tools/ffgl-host/check/time_budget.h"
#include "tools/isolation/worker_channel.h"
#include "tools/isolation/worker_process.h"

namespace ffgl_host {

namespace {

using Clock = std::chrono::steady_clock;

// What the report shows of what a failing worker printed.
constexpr std::size_t kShownPrinted = 4096;

// Where the worker was, from what it said: the stage and the plugMain call under
// way, and how long its frames took.
class Breadcrumbs {
 public:
  // False when the fields are no breadcrumb.
  bool take(const std::vector<std::string>& fields) {
    if (fields.size() == 2 && fields[0] == "stage") {
      if (!stage_.empty()) lastStage_ = stage_;
      stage_ = fields[1];
    } else if (fields.size() == 2 && fields[0] == "call") {
      code_ = fields[1];
      inCall_ = true;
      callStarted_ = Clock::now();
    } else if (fields.size() == 2 && fields[0] == "returned") {
      inCall_ = false;
      if (fields[1] == "17") {
        frameSeconds_ += std::chrono::duration<double>(Clock::now() - callStarted_).count();
        ++frames_;
      }
    } else if (fields.size() == 1 && fields[0] == "deadline") {
      atDeadline_ = where();
      deadlineInCall_ = inCall_;
    } else {
      return false;
    }
    return true;
  }

  bool inCall() const { return inCall_; }
  int frames() const { return frames_; }
  // where() when the time was up, and whether a call was under way then.
  const std::string& atDeadline() const { return atDeadline_; }
  bool deadlineInCall() const { return deadlineInCall_; }
  // Whether the worker got as far as its first stage (loading the module).
  bool started() const { return !stage_.empty() || !lastStage_.empty(); }
  const std::string& code() const { return code_; }

  // " in code 17 while drawing frame 3", " while drawing frame 3 (after code 17
  // returned)", " after loading the module ...".
  std::string where() const {
    std::string text = inCall_ ? " in code " + code_ : "";
    if (!stage_.empty()) {
      text += " while " + stage_;
    } else if (!lastStage_.empty()) {
      text += " after " + lastStage_;
    }
    if (!inCall_ && !code_.empty() && stage_.find("code ") == std::string::npos) {
      text += " (after code " + code_ + " returned)";
    }
    return text;
  }

  // " while drawing frame 3" alone, for an ending in a call already named.
  std::string stage() const {
    return stage_.empty() ? (lastStage_.empty() ? "" : " after " + lastStage_) : " while " + stage_;
  }

  // ", frames (code 17) took 8.1 s each", or empty when none returned.
  std::string frameTime() const {
    if (frames_ == 0) return "";
    return ", frames (code 17) took " + secondsText(frameSeconds_ / frames_, 2) + " s each";
  }

 private:
  std::string stage_, lastStage_, code_, atDeadline_;
  bool inCall_ = false, deadlineInCall_ = false;
  Clock::time_point callStarted_;
  double frameSeconds_ = 0;
  int frames_ = 0;
};

// A signal the process raised on itself by a fault, rather than one sent to end it.
bool isFault(const std::string& signal) {
  for (const char* fault : {"SIGSEGV", "SIGBUS", "SIGILL", "SIGFPE", "SIGABRT", "SIGTRAP", "SIGSYS"}) {
    if (signal == fault) return true;
  }
  // Windows names its crashes by their exception.
  return signal.rfind("SIG", 0) != 0;
}

std::string megabytes(std::uint64_t bytes) { return std::to_string(bytes / (1024 * 1024)) + " MB"; }

std::string printedDetail(const WorkerEnd& end) {
  std::string shown = end.printed.substr(0, kShownPrinted);
  const std::uint64_t hidden = end.printedDropped + (end.printed.size() - shown.size());
  if (hidden > 0) {
    if (!shown.empty() && shown.back() != '\n') shown += '\n';
    shown += "(" + std::to_string(hidden) + " more bytes printed, not shown)";
  }
  return shown;
}

// A worker's channel written into, flooded or closed fails the section whatever
// else the worker did: what came on the channel cannot be trusted.
void judgeChannel(const WorkerEnd& end, const Breadcrumbs& crumbs, CheckReport& report) {
  std::string detail = end.channelDetail.empty() ? "" : "found on the channel: " + end.channelDetail;
  const std::string printed = printedDetail(end);
  if (!printed.empty()) detail += (detail.empty() ? "" : "\n") + printed;
  switch (end.channelFault) {
    case ChannelFault::None:
      break;
    case ChannelFault::Written:
      report.add(Outcome::Failure, "the module wrote into the checker's channel" + crumbs.where(), detail);
      break;
    case ChannelFault::Closed:
      report.add(Outcome::Failure,
                 "the module closed the checker's channel (or put a file of its own on its descriptor)" +
                     crumbs.where(),
                 detail);
      break;
    case ChannelFault::Flooded:
      report.add(Outcome::Failure,
                 "the worker's channel carried more than a worker says (a message over " +
                     std::to_string(kMostMessageBytes >> 20) + " MB, or over " +
                     std::to_string(kMostChannelBytes >> 20) + " MB in all): the worker was ended" + crumbs.where(),
                 detail);
      break;
  }
}

// The failure for a worker that ended before its section was done, or the
// information that a slow one was cut short.
void judgeEnd(const WorkerEnd& end, const Breadcrumbs& crumbs, const SectionLimits& limits, CheckReport& report) {
  const std::string detail = printedDetail(end);
  if (end.channelFault != ChannelFault::None) {
    judgeChannel(end, crumbs, report);
    return;
  }
  switch (end.how) {
    case WorkerEnd::How::Exited:
      if (!crumbs.started()) {
        report.add(Outcome::Failure, "the worker process ended with " + end.name + " before it loaded the module",
                   detail);
      } else if (crumbs.inCall()) {
        report.add(Outcome::Failure, "code " + crumbs.code() + " ended the process with " + end.name + crumbs.stage(),
                   detail);
      } else {
        report.add(Outcome::Failure, "the module ended the process with " + end.name + crumbs.where(), detail);
      }
      break;
    case WorkerEnd::How::Signalled:
      report.add(Outcome::Failure,
                 (isFault(end.name) ? "the module crashed (" + end.name + ")"
                                    : "the module's process was ended by " + end.name) +
                     crumbs.where(),
                 detail);
      break;
    case WorkerEnd::How::Hung:
      report.add(Outcome::Failure,
                 "the module hung" + crumbs.where() + ": no answer for " + secondsText(end.silentSeconds, 1) + " s",
                 detail);
      break;
    case WorkerEnd::How::OutOfMemory:
      report.add(Outcome::Failure,
                 "the module held " + megabytes(end.peakResidentBytes) + ", over the limit of " +
                     megabytes(limits.memoryLimitBytes) + " (--memory)" + crumbs.where(),
                 detail);
      break;
    case WorkerEnd::How::OutOfTime:
      report.add(Outcome::Information,
                 "slow: cut short at the time budget" + crumbs.atDeadline() + crumbs.frameTime() +
                     (crumbs.deadlineInCall() ? "; the call under way then answered within " : "; no call went ") +
                     secondsText(limits.hangSeconds, 0) + " s" +
                     (crumbs.deadlineInCall() ? "" : " without an answer") +
                     "; the rest of this section is not checked (its share of the budget was " +
                     secondsText(limits.seconds, 1) + " s; --seconds sets the whole budget)");
      break;
    case WorkerEnd::How::NotStarted:
      report.add(Outcome::Failure, "no worker process for this section: " + end.name);
      break;
  }
}

}  // namespace

SectionRun superviseSection(Section section, const std::vector<std::string>& optionWords, const SectionLimits& limits,
                            CheckReport& report) {
  WorkerLaunch launch;
  launch.words = {"check", kWorkerOption, sectionWord(section)};
  launch.words.insert(launch.words.end(), optionWords.begin(), optionWords.end());
  launch.hangSeconds = limits.hangSeconds;
  launch.deadlineSeconds = limits.deadlineSeconds;
  launch.memoryLimitBytes = limits.memoryLimitBytes;

  SectionRun run;
  Breadcrumbs crumbs;
  bool done = false;
  std::set<std::string> signals;
  const WorkerEnd end = runWorker(launch, [&](const std::vector<std::string>& fields) {
    if (fields.size() == 2 && fields[0] == "signal") {
      // Each signal once: a module may send one in every frame.
      if (signals.insert(fields[1]).second) {
        report.add(Outcome::Failure, "the module tried to end its host (" + fields[1] + ")" + crumbs.where());
      }
    } else if (fields.size() == 1 && fields[0] == "traced") {
      report.add(Outcome::Failure, "the module made its process a tracee of its parent (PTRACE_TRACEME)" +
                                       crumbs.where() + ": a host's process stops at each signal it gets");
    } else if (done || crumbs.take(fields) || report.receive(fields)) {
      return;
    } else if (fields.size() == 3 && fields[0] == "result") {
      run.results[fields[1]] = fields[2];
    } else if (fields.size() == 1 && fields[0] == "done") {
      done = true;
    }
  });
  run.completed = done && end.how == WorkerEnd::How::Exited && end.exitCode == 0 &&
                  end.channelFault == ChannelFault::None;
  run.framesDrawn = crumbs.frames();
  run.cutShort = end.how == WorkerEnd::How::OutOfTime && end.channelFault == ChannelFault::None;
  if (run.cutShort) run.cutShortWhere = crumbs.atDeadline();
  if (!run.completed) judgeEnd(end, crumbs, limits, report);
  if (end.how != WorkerEnd::How::OutOfMemory && limits.memoryLimitBytes > 0 &&
      end.peakResidentBytes > limits.memoryLimitBytes) {
    report.add(Outcome::Failure, "a process of the module held " + megabytes(end.peakResidentBytes) +
                                     ", over the limit of " + megabytes(limits.memoryLimitBytes) +
                                     " (--memory), when this section's worker ended");
  }
  if (end.processesLeft > 0) {
    report.add(Outcome::Failure, "the module left " + std::to_string(end.processesLeft) + " process" +
                                     (end.processesLeft == 1 ? "" : "es") + " running after this section's calls" +
                                     " (the checker ended " + (end.processesLeft == 1 ? "it)" : "them)"));
  }
  return run;
}

}  // namespace ffgl_host
