/*
 * Runs a verb's module work in a worker process and turns how it ended into one outcome.
 * runVerbWorker builds the worker's words and sorts each line the worker sends: a signal, the
 * trail, printing, failure, an exception, leftover threads or done, with anything else going to
 * the verb's handler. Once the worker has ended, it releases the worker's pipe ends, shows what
 * the plugin printed, and passes the end, what was said and the trail to judge. finishVerb prints
 * the resulting line and returns its exit code.
 */
#include "tools/isolation/verb_supervisor.h"

#include <cstdio>
#include <cstdlib>

#include "tools/isolation/plugin_faults.h"
#include "tools/isolation/verb_worker.h"
#include "tools/isolation/worker_trail.h"

namespace ffgl_host {

namespace {

// A verb has no budget: a render of an hour takes an hour. Only a call that hangs ends it.
constexpr double kNoDeadlineSeconds = 1e12;

// One decimal, as in the hang line: 15.04 seconds gives "15.0".
std::string secondsText(double seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", seconds);
  return text;
}

std::string processesText(int count) { return std::to_string(count) + (count == 1 ? " process" : " processes"); }

// What the worker said beyond its trail and the verb's own results.
struct Said {
  bool done = false;
  bool failed = false;
  int failCode = 0;
  std::string failText;
  std::string threw;  // what a thrown exception said, once one left a call
  // Kept apart from threw, because the exception's text may be empty.
  bool hasThrown = false;
  int threads = 0;     // threads of the plugin's own still running after code 2
  std::string signal;  // the first signal a process of the plugin sent the host
  std::string signalWhere;
};

// Checks run in this order: an exception, leftover threads, the verb's own failure, a clean done
// with exit 0, and only then how the process ended. A signal sent to the host and any processes
// left are weighed on top of that result.
VerbOutcome judge(const WorkerEnd& end, const Said& said, const WorkerTrail& trail) {
  const auto fault = [](int code, std::string line) { return VerbOutcome{code, std::move(line), true}; };
  VerbOutcome outcome;
  if (said.hasThrown) {
    outcome = fault(kExitPluginThrew, "the plugin threw an exception" +
                                          (said.threw.empty() ? "" : " (" + said.threw + ")") + trail.where());
  } else if (said.threads > 0 || (end.how == WorkerEnd::How::Signalled && trail.stage() == kUnloadedWithThreadStage)) {
    // Where threads cannot be told apart, the thread shows by crashing into the unloaded module.
    const std::string threads = said.threads == 0   ? "a thread"
                                : said.threads == 1 ? "1 thread"
                                                    : std::to_string(said.threads) + " threads";
    // Three threads give "the plugin left 3 threads of its own running after code 2
    // (FF_DEINITIALISE)"; with no count it says "a thread" and adds the crash's signal name.
    outcome = fault(kExitPluginLeftThread,
                    "the plugin left " + threads + " of its own running after code 2 (FF_DEINITIALISE)" +
                        (said.threads == 0 ? ", which crashed (" + end.name + ") once the module was unloaded" : ""));
  } else if (said.failed) {
    // A failure the verb reported keeps its own code and text and is no plugin fault.
    outcome = {said.failCode, said.failText, false};
  } else if (said.done && end.how == WorkerEnd::How::Exited && end.exitCode == 0) {
    outcome = {};
  } else {
    switch (end.how) {
      case WorkerEnd::How::Exited:
        // An exit before the trail holds anything counts as the host's failure, with code 1, not
        // as the plugin's.
        outcome =
            trail.saidAnything()
                ? fault(kExitPluginEndedProcess, "the plugin ended the process with " + end.name + trail.where())
                : VerbOutcome{1, "the worker process ended with " + end.name + " before it loaded the module", false};
        break;
      case WorkerEnd::How::Signalled:
        outcome = isFaultSignal(end.name)
                      ? fault(kExitPluginCrashed, "the plugin crashed (" + end.name + ")" + trail.where())
                      : fault(kExitPluginKilled, "the plugin's process was ended by " + end.name + trail.where());
        break;
      case WorkerEnd::How::Hung:
      case WorkerEnd::How::OutOfTime:
        outcome = fault(kExitPluginHung,
                        "the plugin hung" + trail.where() + ": no answer for " + secondsText(end.silentSeconds) + " s");
        break;
      case WorkerEnd::How::OutOfMemory:
        outcome = fault(kExitPluginKilled, "the plugin's process outgrew its memory" + trail.where());
        break;
      case WorkerEnd::How::NotStarted:
        outcome = {1, "no worker process to run the plugin in: " + end.name, false};
        break;
    }
  }
  // A signal sent to the host replaces only an outcome that is no plugin fault, so a crash after
  // such a signal is still reported as the crash.
  if (!outcome.pluginFault && !said.signal.empty()) {
    outcome = fault(kExitPluginSignalledHost, "the plugin tried to end its host (" + said.signal + ")" +
                                                  said.signalWhere + "; ffgl-host went on");
  }
  // A plugin fault's line gets the left processes added; otherwise they become the fault: a clean
  // run that left 2 gives code 16 and "the plugin left 2 processes of its own running (ffgl-host
  // ended them)".
  if (end.processesLeft > 0) {
    const std::string left = processesText(end.processesLeft) + " of its own running (ffgl-host ended " +
                             (end.processesLeft == 1 ? "it)" : "them)");
    if (outcome.pluginFault) {
      outcome.line += "; it also left " + left;
    } else {
      outcome = fault(kExitPluginLeftProcesses, "the plugin left " + left);
    }
  }
  return outcome;
}

}  // namespace

VerbOutcome runVerbWorker(const VerbWorkerLaunch& launch, const VerbResult& onResult) {
  WorkerLaunch worker;
  // The two picture words, or "-" "-" without pictures, always fill the same two places, so the
  // verb's own words come after them.
  worker.words = {launch.verb, kVerbWorkerOption};
  if (launch.pictures) {
    for (const std::string& word : launch.pictures->workerWords()) worker.words.push_back(word);
  } else {
    worker.words.insert(worker.words.end(), {"-", "-"});
  }
  worker.words.insert(worker.words.end(), launch.words.begin(), launch.words.end());
  worker.hangSeconds = kPluginHangSeconds;
  worker.deadlineSeconds = kNoDeadlineSeconds;

  prepareToSupervise();
  WorkerTrail trail;
  Said said;
  bool heard = false;
  const WorkerEnd end = runWorker(worker, [&](const std::vector<std::string>& fields) {
    // The first line shows the worker has started, so the host's copies of its ends are closed
    // then, just once; after that a pipe breaks when the worker ends.
    if (!heard && launch.pictures) launch.pictures->releaseWorkerEnds();
    heard = true;
    // Looked at before the trail; only the first is kept, with where the trail stood when it came.
    if (fields.size() == 2 && fields[0] == "signal") {
      if (said.signal.empty()) {
        said.signal = fields[1];
        said.signalWhere = trail.where();
      }
    } else if (trail.take(fields)) {
      return;
    } else if (fields.size() == 2 && fields[0] == "out") {
      // Flushed at once, so the verb's lines appear as they come.
      std::fwrite(fields[1].data(), 1, fields[1].size(), stdout);
      std::fflush(stdout);
    } else if (fields.size() == 2 && fields[0] == "err") {
      std::fwrite(fields[1].data(), 1, fields[1].size(), stderr);
      std::fflush(stderr);
    } else if (fields.size() == 3 && fields[0] == "fail") {
      said.failed = true;
      said.failCode = std::atoi(fields[1].c_str());
      said.failText = fields[2];
    } else if (fields.size() == 2 && fields[0] == "threw") {
      said.hasThrown = true;
      said.threw = fields[1];
    } else if (fields.size() == 2 && fields[0] == "threads") {
      said.threads = std::atoi(fields[1].c_str());
    } else if (fields.size() == 1 && fields[0] == "done") {
      said.done = true;
    } else if (onResult) {
      onResult(fields);
    }
  });
  // This also covers a worker that ended without saying anything, so no wait on the pipes is left
  // depending on ends the host still held.
  if (launch.pictures) launch.pictures->releaseWorkerEnds();
  // What the plugin printed is its own, shown after the verb's lines, before the last one.
  if (!end.printed.empty()) {
    std::fwrite(end.printed.data(), 1, end.printed.size(), stderr);
    // A missing last newline is added, so the verb's final line starts a line of its own.
    if (end.printed.back() != '\n') std::fputc('\n', stderr);
  }
  if (end.printedDropped > 0) {
    std::fprintf(stderr, "(the plugin printed %llu more bytes, not shown)\n",
                 static_cast<unsigned long long>(end.printedDropped));
  }
  return judge(end, said, trail);
}

int finishVerb(const std::string& verb, const VerbOutcome& outcome, const std::string& addition) {
  if (!outcome.line.empty()) {
    // An empty line, as after success, prints nothing; stderr is flushed either way.
    std::fprintf(stderr, "ffgl-host %s: %s%s\n", verb.c_str(), outcome.line.c_str(), addition.c_str());
  }
  std::fflush(stderr);
  return outcome.exitCode;
}

}  // namespace ffgl_host
