// The checker runs every piece of host work that calls the module in a worker: a
// fresh run of this program, in a process (and session, or job) of its own,
// that tells the checker what it reports and what it is doing on a channel of its
// own (worker_channel.h). The checker never loads the module: it starts the
// worker, reads the channel, catches what the worker's standard streams carry,
// keeps the time and the memory, and once the worker has ended, ends every
// process the module left behind.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/isolation/worker_channel.h"

namespace ffgl_host {

struct WorkerLaunch {
  std::vector<std::string> words;  // the program's arguments; the channel's word is added last
  double hangSeconds = 15.0;       // a worker that says nothing for this long has hung
  // This long after it starts the worker's time is up: it is ended at its next
  // message, so that a call under way then is let finish, or named hung once it has
  // gone hangSeconds without an answer (counted from the call's start).
  double deadlineSeconds = 60.0;
  std::uint64_t memoryLimitBytes = 0;
};

struct WorkerEnd {
  enum class How { Exited, Signalled, Hung, OutOfTime, OutOfMemory, NotStarted };
  How how = How::NotStarted;
  int exitCode = 0;          // for Exited
  std::string name;          // "SIGSEGV", "exit code 3", "access violation"; why it did not start
  double silentSeconds = 0;  // how long the worker had said nothing when it ended
  std::uint64_t peakResidentBytes = 0;
  std::string printed;  // the start of what the worker's standard streams carried
  std::uint64_t printedDropped = 0;
  int processesLeft = 0;  // processes of the module still running once the worker ended
  // Whatever `how` says: the module wrote into, flooded or closed the worker's
  // channel (the checker then ended the worker, or it ended itself), and what was
  // found there.
  ChannelFault channelFault = ChannelFault::None;
  std::string channelDetail;
};

// The exit code of a worker that found its channel closed, or another file on its
// descriptor: it cannot say so on the channel.
constexpr int kChannelLostExitCode = 125;

// What the standard streams may keep of a worker's output; the rest is counted.
constexpr std::size_t kKeptPrinted = 64 * 1024;

// A worker's message, or one the checker makes up for what it saw meanwhile:
//   signal NAME   a process of the module sent the checker a signal
//   traced        the module made the worker a tracee of the checker
//                 (PTRACE_TRACEME): it stopped at a signal, and goes on untraced
//   deadline      the worker's time is up (WorkerLaunch::deadlineSeconds); what it
//                 says next is the last message taken
using WorkerMessage = std::function<void(const std::vector<std::string>& fields)>;

// In the checker, once, before the first worker: orphans of the module come back
// to the checker, and a signal sent to the checker is told apart by its sender.
void prepareToSupervise();

WorkerEnd runWorker(const WorkerLaunch& launch, const WorkerMessage& onMessage);

// In the worker, first of all: takes the channel and token the checker named and
// makes the process a worker (it dies with the checker). False when there is no
// channel.
bool becomeWorker(const std::string& channelWord);
// Sends one channel line in its frame. A process the module forked from the worker
// that comes back into the host's code ends here, quietly, instead of speaking for
// the worker.
void sayToChecker(std::string_view line);
// In a child process a worker makes on purpose (a code call of its own): the
// channel stays the worker's, and the child says nothing on it.
void leaveChannelToWorker();
// The working directory, and whether it still is `directory` (found without
// allocating, as sayToChecker).
std::string workingDirectory();
bool workingDirectoryIs(const std::string& directory);
// "standard output and error": the standard streams found closed, empty when none is.
std::string closedStandardStreams();
// Threads of the process that have no name of their own (a GL driver names its
// threads), by id; empty where threads cannot be told apart (seesThreads false).
std::vector<std::string> unnamedThreads();
// Threads of the module at `modulePath` still running once they have had `within`
// to end, by id: new since `before` (unnamedThreads() before the module was
// loaded), and either unnamed or with an address in the module's code on their
// stack (one it started, whatever it named it). Looked at while the module is
// loaded; a thread that spins without ever waiting in a call is found by its name
// alone. Empty where seesThreads is false.
std::vector<std::string> moduleThreadsLeft(const std::string& modulePath, const std::vector<std::string>& before,
                                           std::chrono::milliseconds within);
bool seesThreads();
// Ends the worker without exit handlers or destructors: the module may have left
// anything behind.
[[noreturn]] void leaveWorker();

}  // namespace ffgl_host
