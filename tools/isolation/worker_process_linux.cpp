#include <fcntl.h>
#include <limits.h>
#include <dirent.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/ptrace.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <set>

#include "tools/isolation/module_processes_linux.h"
#include "tools/isolation/sent_signals_linux.h"
#include "tools/isolation/worker_channel.h"
#include "tools/isolation/worker_listener.h"
#include "tools/isolation/worker_process.h"

namespace ffgl_host {

namespace {

constexpr int kPollMilliseconds = 20;
// The worker's own memory is read every round; that of every process the module
// started (a child per code call, whatever it forked) every this many rounds.
constexpr int kAllMemoryRounds = 10;

// In a worker: the process that speaks on the channel, and whether this one may.
pid_t workerProcess = 0;
bool channelLeft = false;
// In a worker: its channel, and the pipe it was when the worker started.
struct {
  int descriptor = -1;
  std::uint64_t token = 0;
  std::uint32_t sequence = 0;
  dev_t device = 0;
  ino_t inode = 0;
} workerChannel;

// Reads what a descriptor holds now without waiting; false at its end.
template <typename Sink>
bool readAvailable(int descriptor, Sink sink) {
  char buffer[16384];
  for (;;) {
    const ssize_t n = read(descriptor, buffer, sizeof buffer);
    if (n > 0) {
      if (!sink(buffer, static_cast<std::size_t>(n))) return true;
      continue;
    }
    return n < 0 && (errno == EAGAIN || errno == EINTR);
  }
}

// The channel's descriptor in the worker: the highest the worker may have, up to
// 1023, where no module's own files land (each new one takes the lowest free).
int channelDescriptor() {
  constexpr rlim_t kHighest = 1023;
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur <= 16) return 10;
  return static_cast<int>(std::min(limit.rlim_cur - 1, kHighest));
}

[[noreturn]] void startWorker(const WorkerLaunch& launch, int channel, int output, pid_t checker,
                              std::uint64_t token) {
  // A session of its own: whatever session or group a process of the module moves
  // to, it is outside the checker's, which tells it from the checker's own helpers.
  setsid();
  // A worker never outlives the checker, even one ended by SIGKILL.
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (getppid() != checker) _exit(127);
  // Copies above the standard descriptors first: a checker started with one of
  // them closed has its pipes there.
  // them closed has its pipes there. The copies close at exec: the worker keeps
  // its channel on one descriptor only.
  const int channelCopy = fcntl(channel, F_DUPFD_CLOEXEC, 10);
  const int outputCopy = fcntl(output, F_DUPFD_CLOEXEC, 10);
  const int nothing = open("/dev/null", O_RDONLY | O_CLOEXEC);
  const int nothingCopy = nothing < 0 ? -1 : fcntl(nothing, F_DUPFD_CLOEXEC, 10);
  const int channelTarget = channelDescriptor();
  if (channelCopy < 0 || outputCopy < 0 || nothingCopy < 0 || dup2(nothingCopy, STDIN_FILENO) < 0 ||
      dup2(outputCopy, STDOUT_FILENO) < 0 || dup2(outputCopy, STDERR_FILENO) < 0 ||
      (channelCopy != channelTarget && dup2(channelCopy, channelTarget) < 0)) {
    _exit(127);
  }
  std::vector<std::string> words = launch.words;
  words.push_back(channelWord(static_cast<std::uint64_t>(channelTarget), token));
  std::vector<char*> arguments;
  static char program[] = "ffgl-host";
  arguments.push_back(program);
  for (std::string& word : words) arguments.push_back(word.data());
  arguments.push_back(nullptr);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  execv("/proc/self/exe", arguments.data());
  _exit(127);
}

}  // namespace

void prepareToSupervise() {
  prctl(PR_SET_CHILD_SUBREAPER, 1);
  catchSentSignals();
}

WorkerEnd runWorker(const WorkerLaunch& launch, const WorkerMessage& onMessage) {
  WorkerEnd end;
  int channel[2], output[2];
  if (pipe2(channel, O_CLOEXEC) != 0) {
    end.name = std::string("no pipe: ") + std::strerror(errno);
    return end;
  }
  if (pipe2(output, O_CLOEXEC) != 0) {
    end.name = std::string("no pipe: ") + std::strerror(errno);
    close(channel[0]);
    close(channel[1]);
    return end;
  }
  const std::uint64_t token = newChannelToken();
  std::fflush(nullptr);
  const pid_t checker = getpid();
  const pid_t worker = fork();
  if (worker == 0) startWorker(launch, channel[1], output[1], checker, token);
  close(channel[1]);
  close(output[1]);
  if (worker < 0) {
    end.name = std::string("no process: ") + std::strerror(errno);
    close(channel[0]);
    close(output[0]);
    return end;
  }
  fcntl(channel[0], F_SETFL, O_NONBLOCK);
  fcntl(output[0], F_SETFL, O_NONBLOCK);

  WorkerListener listener(launch, onMessage, token, end);
  const auto readChannel = [&] {
    return readAvailable(channel[0], [&](const char* bytes, std::size_t length) {
      return listener.takeChannel(bytes, length);
    });
  };
  const auto readOutput = [&] {
    return readAvailable(output[0], [&](const char* bytes, std::size_t length) {
      listener.takeOutput(bytes, length);
      return true;
    });
  };
  // Processes of the module seen while it ran: one that sent a signal and ended
  // before the signal was looked at is still known as the module's.
  std::set<pid_t> seen = {worker};
  const auto tellSignals = [&] {
    tellSentSignals(
        worker, [&seen](pid_t pid) { return seen.count(pid) > 0 || isModuleProcess(pid); },
        [&onMessage](const std::string& name) { onMessage({"signal", name}); });
  };
  superviseSignalsOf(worker);
  bool channelOpen = true, outputOpen = true;
  int status = 0;
  for (int round = 1;; ++round) {
    pollfd ends[2] = {{channelOpen ? channel[0] : -1, POLLIN, 0}, {outputOpen ? output[0] : -1, POLLIN, 0}};
    poll(ends, 2, kPollMilliseconds);
    // Before the channel is read: what the worker said before the signal came
    // tells where it was sent from.
    tellSignals();
    if (channelOpen) channelOpen = readChannel() && listener.listening();
    if (outputOpen) outputOpen = readOutput();

    // Cut short at its first message past the deadline, even if it ended on its
    // own since: what it said after that message was never taken.
    const pid_t ended = listener.listening() ? waitpid(worker, &status, WNOHANG) : 0;
    if (ended == worker && WIFSTOPPED(status)) {
      // A worker the module made the checker's tracee (PTRACE_TRACEME) stops at
      // each signal it gets: it goes on untraced, the signal delivered.
      ptrace(PTRACE_DETACH, worker, nullptr, reinterpret_cast<void*>(static_cast<long>(WSTOPSIG(status))));
      onMessage({"traced"});
      continue;
    }
    if (ended == worker) {
      end.how = WIFSIGNALED(status) ? WorkerEnd::How::Signalled : WorkerEnd::How::Exited;
      end.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 0;
      end.name = WIFSIGNALED(status) ? signalName(WTERMSIG(status)) : "exit code " + std::to_string(end.exitCode);
      break;
    }
    if (ended < 0 && errno != EINTR) {  // cannot happen while the worker is the checker's child
      end.how = WorkerEnd::How::Exited;
      end.name = std::string("lost: ") + std::strerror(errno);
      break;
    }
    const std::uint64_t resident =
        round % kAllMemoryRounds == 0 ? largestResident(worker, seen) : residentBytes(worker);
    if (const std::optional<WorkerEnd::How> due = listener.dueEnd(resident)) {
      kill(worker, SIGKILL);
      while (waitpid(worker, &status, 0) < 0 && errno == EINTR) {
      }
      listener.endedFor(*due);
      break;
    }
  }
  // What was said and printed before the end; a process the module started may
  // hold the pipes open, so nothing more is waited for.
  if (channelOpen && listener.listening()) readChannel();
  if (outputOpen) readOutput();
  close(channel[0]);
  close(output[0]);
  listener.finish();
  // Signals sent by the module's processes up to their end are theirs, told while
  // the senders can still be looked up.
  tellSignals();
  // A process the module left holding memory is weighed once more before it is
  // ended, however briefly the worker ran after it started.
  end.peakResidentBytes = std::max(end.peakResidentBytes, largestResident(worker, seen));
  end.processesLeft = endModuleProcesses(worker);
  superviseSignalsOf(0);
  return end;
}

bool becomeWorker(const std::string& word) {
  std::uint64_t where = 0, token = 0;
  struct stat identity {};
  if (!parseChannelWord(word, where, token) || where < 3 || where > INT_MAX ||
      fstat(static_cast<int>(where), &identity) != 0 || !S_ISFIFO(identity.st_mode)) {
    return false;
  }
  workerChannel = {static_cast<int>(where), token, 0, identity.st_dev, identity.st_ino};
  fcntl(workerChannel.descriptor, F_SETFD, FD_CLOEXEC);
  // A process the module forks (without exec) starts without the channel: it has
  // nothing to tell the checker, and nothing it writes can land there.
  pthread_atfork(nullptr, nullptr, [] { close(workerChannel.descriptor); });
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  workerProcess = getpid();
  return true;
}

void leaveChannelToWorker() { channelLeft = true; }

void sayToChecker(std::string_view line) {
  if (channelLeft) return;
  if (getpid() != workerProcess) _exit(0);
  // The module may have closed the channel, or opened a file of its own on its
  // descriptor: the worker then ends with the code that tells the checker so,
  // rather than write where the checker does not read.
  struct stat now {};
  if (fstat(workerChannel.descriptor, &now) != 0 || now.st_dev != workerChannel.device ||
      now.st_ino != workerChannel.inode) {
    _exit(kChannelLostExitCode);
  }
  char header[kChannelHeaderBytes];
  channelHeader(workerChannel.token, workerChannel.sequence++, line.size(), header);
  iovec parts[2] = {{header, sizeof header}, {const_cast<char*>(line.data()), line.size()}};
  std::size_t left = sizeof header + line.size();
  while (left > 0) {
    const ssize_t n = writev(workerChannel.descriptor, parts, 2);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) _exit(kChannelLostExitCode);
    left -= static_cast<std::size_t>(n);
    // What a partial write left, from where it stopped.
    for (std::size_t written = static_cast<std::size_t>(n); written > 0;) {
      iovec& part = parts[0].iov_len > 0 ? parts[0] : parts[1];
      const std::size_t taken = std::min(written, part.iov_len);
      part.iov_base = static_cast<char*>(part.iov_base) + taken;
      part.iov_len -= taken;
      written -= taken;
    }
  }
}

std::string workingDirectory() {
  char directory[PATH_MAX];
  return getcwd(directory, sizeof directory) ? directory : "";
}

bool workingDirectoryIs(const std::string& directory) {
  char now[PATH_MAX];
  return getcwd(now, sizeof now) && directory == now;
}

std::string closedStandardStreams() {
  std::vector<std::string> closed;
  const char* names[] = {"standard input", "standard output", "standard error"};
  for (int descriptor = 0; descriptor < 3; ++descriptor) {
    if (fcntl(descriptor, F_GETFD) < 0) closed.push_back(names[descriptor]);
  }
  std::string text;
  for (std::size_t i = 0; i < closed.size(); ++i) {
    text += (i == 0 ? "" : i + 1 == closed.size() ? " and " : ", ") + closed[i];
  }
  return text;
}

std::vector<std::string> unnamedThreads() {
  std::vector<std::string> threads;
  const auto nameOf = [](const std::string& task) {
    std::ifstream file("/proc/self/task/" + task + "/comm");
    std::string name;
    std::getline(file, name);
    return name;
  };
  const std::string self = std::to_string(getpid());
  const std::string programName = nameOf(self);
  DIR* tasks = opendir("/proc/self/task");
  if (!tasks) return threads;
  while (const dirent* entry = readdir(tasks)) {
    const std::string task = entry->d_name;
    if (task == "." || task == ".." || task == self) continue;
    if (nameOf(task) == programName) threads.push_back(task);
  }
  closedir(tasks);
  return threads;
}

bool seesThreads() { return true; }

void leaveWorker() { _exit(0); }

}  // namespace ffgl_host
