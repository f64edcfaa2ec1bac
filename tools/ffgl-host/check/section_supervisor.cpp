/*
 * Starts one section's worker with the section word and the caller's option words, and reads its
 * channel messages as they come: signal and tracee reports become failures at once, the trail and
 * the report claim their own messages, and the rest fill the run's results until "done". The
 * WorkerTrail filled there is then shared with the judging, so every finding names the call and
 * stage the worker was in at its end. A run counts as completed only when "done" came, the worker
 * exited with 0 and its channel was sound; any other end is turned into one finding by judgeEnd.
 * Memory over the limit and processes left behind are judged apart from how the worker ended.
 */
#include "tools/ffgl-host/check/section_supervisor.h"

#include <cstdlib>
#include <set>

#include "tools/ffgl-host/check/time_budget.h"
#include "tools/isolation/worker_channel.h"
#include "tools/isolation/worker_process.h"
#include "tools/isolation/worker_trail.h"

namespace ffgl_host {

namespace {

// What the report shows of what a failing worker printed.
constexpr std::size_t kShownPrinted = 4096;

// ", frames (code 17) took 8.1 s each", or empty when none returned.
std::string frameTime(const WorkerTrail& trail) {
  // Guards the division: with no returned frame the text is empty. With 16.2 s over 2 frames it
  // reads ", frames (code 17) took 8.10 s each".
  if (trail.frames() == 0) return "";
  return ", frames (code 17) took " + secondsText(trail.frameSeconds() / trail.frames(), 2) + " s each";
}

// Integer division rounds down: 1,572,864 bytes shows as "1 MB", and anything under 1 MiB as "0
// MB".
std::string megabytes(std::uint64_t bytes) { return std::to_string(bytes / (1024 * 1024)) + " MB"; }

std::string printedDetail(const WorkerEnd& end) {
  std::string shown = end.printed.substr(0, kShownPrinted);
  // Counts bytes the worker layer already dropped plus those cut here: 5000 printed and 100
  // dropped show 4096 bytes and report 1004 more.
  const std::uint64_t hidden = end.printedDropped + (end.printed.size() - shown.size());
  if (hidden > 0) {
    // Puts the note on a line of its own, even when the shown output ends mid-line.
    if (!shown.empty() && shown.back() != '\n') shown += '\n';
    shown += "(" + std::to_string(hidden) + " more bytes printed, not shown)";
  }
  return shown;
}

// A worker's channel written into, flooded or closed fails the section whatever
// else the worker did: what came on the channel cannot be trusted.
void judgeChannel(const WorkerEnd& end, const WorkerTrail& crumbs, CheckReport& report) {
  // Joins the channel's own detail and the printed output with a newline; either part may be
  // empty, and then no stray newline is added.
  std::string detail = end.channelDetail.empty() ? "" : "found on the channel: " + end.channelDetail;
  const std::string printed = printedDetail(end);
  if (!printed.empty()) detail += (detail.empty() ? "" : "\n") + printed;
  // None adds nothing; judgeEnd calls this only when there is a fault.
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
      // The limits are shown in MB by shifting right 20 bits, rounded down.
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
void judgeEnd(const WorkerEnd& end, const WorkerTrail& crumbs, const SectionLimits& limits, CheckReport& report) {
  const std::string detail = printedDetail(end);
  // A channel fault outweighs how the process ended, since nothing it said can be relied on; the
  // fault is reported instead of the end.
  if (end.channelFault != ChannelFault::None) {
    judgeChannel(end, crumbs, report);
    return;
  }
  switch (end.how) {
    case WorkerEnd::How::Exited:
      // Picks the most exact wording: before the module loaded, inside a named plugMain call, or
      // otherwise at the trail's last place.
      if (!crumbs.reachedStage()) {
        report.add(Outcome::Failure, "the worker process ended with " + end.name + " before it loaded the module",
                   detail);
      } else if (crumbs.inCall()) {
        report.add(Outcome::Failure, "code " + crumbs.code() + " ended the process with " + end.name + crumbs.whileStage(),
                   detail);
      } else {
        report.add(Outcome::Failure, "the module ended the process with " + end.name + crumbs.where(), detail);
      }
      break;
    case WorkerEnd::How::Signalled:
      // isFaultSignal separates a crash from a process ended from outside by the same kind of
      // report.
      report.add(Outcome::Failure,
                 (isFaultSignal(end.name) ? "the module crashed (" + end.name + ")"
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
      // Information, not Failure: a worker still answering at its deadline is slow, not broken.
      // The wording follows deadlineInCall; with hangSeconds 15 it reads "the call under way then
      // answered within 15 s" or "no call went 15 s without an answer".
      report.add(Outcome::Information,
                 "slow: cut short at the time budget" + crumbs.atDeadline() + frameTime(crumbs) +
                     (crumbs.deadlineInCall() ? "; the call under way then answered within " : "; no call went ") +
                     secondsText(limits.hangSeconds, 0) + " s" +
                     (crumbs.deadlineInCall() ? "" : " without an answer") +
                     "; the rest of this section is not checked (its share of the budget was " +
                     secondsText(limits.seconds, 1) + " s; --seconds sets the whole budget)");
      break;
    case WorkerEnd::How::NotStarted:
      // For a worker that never started, end.name carries the reason, which follows the colon.
      report.add(Outcome::Failure, "no worker process for this section: " + end.name);
      break;
  }
}

}  // namespace

SectionRun superviseSection(Section section, const std::vector<std::string>& optionWords, const SectionLimits& limits,
                            CheckReport& report) {
  WorkerLaunch launch;
  // The section word comes right after the worker option, and the caller's option words follow it
  // unchanged.
  launch.words = {"check", kWorkerOption, sectionWord(section)};
  launch.words.insert(launch.words.end(), optionWords.begin(), optionWords.end());
  launch.hangSeconds = limits.hangSeconds;
  launch.deadlineSeconds = limits.deadlineSeconds;
  launch.memoryLimitBytes = limits.memoryLimitBytes;

  SectionRun run;
  WorkerTrail crumbs;
  bool done = false;
  std::set<std::string> signals;
  // Order matters: signal and tracee reports are taken even after "done"; after "done" everything
  // else is ignored; the trail and then the report claim their messages first, and only what
  // neither claims can be a result or "done".
  const WorkerEnd end = runWorker(launch, [&](const std::vector<std::string>& fields) {
    // signals holds names already reported, so each distinct signal name yields one finding.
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
      // A later result with the same name replaces the earlier one.
      run.results[fields[1]] = fields[2];
    } else if (fields.size() == 1 && fields[0] == "done") {
      done = true;
    }
  });
  // All four conditions are needed: a "done" followed by a nonzero exit or a faulty channel is
  // still an incomplete run.
  run.completed = done && end.how == WorkerEnd::How::Exited && end.exitCode == 0 &&
                  end.channelFault == ChannelFault::None;
  run.framesDrawn = crumbs.frames();
  // A channel fault at the deadline is judged as that fault, so such a run is not marked cut
  // short.
  run.cutShort = end.how == WorkerEnd::How::OutOfTime && end.channelFault == ChannelFault::None;
  if (run.cutShort) run.cutShortWhere = crumbs.atDeadline();
  // Only an incomplete run gets a finding for how it ended.
  if (!run.completed) judgeEnd(end, crumbs, limits, report);
  // Checked even for completed runs; an OutOfMemory end already named the memory, so it is not
  // reported twice, and a limit of 0 turns this off.
  if (end.how != WorkerEnd::How::OutOfMemory && limits.memoryLimitBytes > 0 &&
      end.peakResidentBytes > limits.memoryLimitBytes) {
    report.add(Outcome::Failure, "a process of the module held " + megabytes(end.peakResidentBytes) +
                                     ", over the limit of " + megabytes(limits.memoryLimitBytes) +
                                     " (--memory), when this section's worker ended");
  }
  if (end.processesLeft > 0) {
    // Singular or plural follows the count: 1 gives "process ... it)", 3 gives "processes ...
    // them)".
    report.add(Outcome::Failure, "the module left " + std::to_string(end.processesLeft) + " process" +
                                     (end.processesLeft == 1 ? "" : "es") + " running after this section's calls" +
                                     " (the checker ended " + (end.processesLeft == 1 ? "it)" : "them)"));
  }
  return run;
}

}  // namespace ffgl_host
