#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>

#include "tools/isolation/worker_channel.h"
#include "tools/isolation/worker_process.h"

namespace ffgl_host {

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kChannelDescriptor = 3;
constexpr int kPollMilliseconds = 20;
// The worker's own memory is read every round; that of the processes it starts
// (a child per code call) every this many rounds.
constexpr int kGroupMemoryRounds = 10;
// A worker whose checker is gone has no one to tell anything.
constexpr int kChannelLostExitCode = 125;
// Signals that end a process unless caught: sent to the checker by a process of the
// module, they are the module's attempt to end its host.
constexpr int kWatchedSignals[] = {SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM};

// Signals the checker received and not yet looked at, by sender: the handler only
// stores them, the supervising loop tells the module's from anyone else's.
struct SentSignal {
  volatile sig_atomic_t number;
  volatile pid_t sender;
};
constexpr int kSignalSlots = 16;
SentSignal sentSignals[kSignalSlots];
std::atomic<unsigned> signalsSent{0};
unsigned signalsSeen = 0;
// The worker being supervised: a signal that comes while there is none is handled
// as it would be by any program, at once.
volatile sig_atomic_t supervisedWorker = 0;

// In a worker: the process that speaks on the channel, and whether this one may.
pid_t workerProcess = 0;
bool channelLeft = false;

void onWatchedSignal(int number, siginfo_t* info, void*) {
  if (supervisedWorker == 0) {
    signal(number, SIG_DFL);
    raise(number);
    return;
  }
  const unsigned slot = signalsSent.load() % kSignalSlots;
  sentSignals[slot].number = number;
  sentSignals[slot].sender = info->si_code == SI_USER || info->si_code == SI_QUEUE ? info->si_pid : 0;
  signalsSent.fetch_add(1);
}

std::string signalName(int number) {
  const char* abbreviation = sigabbrev_np(number);
  return abbreviation ? std::string("SIG") + abbreviation : "signal " + std::to_string(number);
}

struct ProcessStat {
  char state = 0;
  pid_t parent = 0;
  pid_t group = 0;
};

bool readStat(pid_t pid, ProcessStat& stat) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
  std::string text;
  if (!std::getline(file, text)) return false;
  // The name in parentheses may hold anything, closing parentheses included.
  const std::size_t nameEnd = text.rfind(')');
  if (nameEnd == std::string::npos) return false;
  std::istringstream rest(text.substr(nameEnd + 1));
  return static_cast<bool>(rest >> stat.state >> stat.parent >> stat.group);
}

// A process of the module: the worker, one of its group, or one descended from it.
bool belongsToWorker(pid_t pid, pid_t worker) {
  for (int depth = 0; depth < 32 && pid > 1; ++depth) {
    if (pid == worker) return true;
    ProcessStat stat;
    if (!readStat(pid, stat)) return false;
    if (stat.group == worker) return true;
    pid = stat.parent;
  }
  return false;
}

std::vector<pid_t> allProcesses() {
  std::vector<pid_t> pids;
  DIR* proc = opendir("/proc");
  if (!proc) return pids;
  while (const dirent* entry = readdir(proc)) {
    char* end = nullptr;
    const long pid = std::strtol(entry->d_name, &end, 10);
    if (*end == '\0' && pid > 0) pids.push_back(static_cast<pid_t>(pid));
  }
  closedir(proc);
  return pids;
}

bool isHostProcess(pid_t pid, const std::vector<std::int64_t>& hostProcesses) {
  return std::find(hostProcesses.begin(), hostProcesses.end(), pid) != hostProcesses.end();
}

// Processes of the module once its worker has ended: those still in the worker's
// group, and the orphans that came back to the checker; `zombies` those of them
// that have ended and wait to be reaped.
std::vector<pid_t> leftProcesses(pid_t worker, const std::vector<std::int64_t>& hostProcesses, bool zombies = false) {
  std::vector<pid_t> left;
  const pid_t self = getpid();
  for (const pid_t pid : allProcesses()) {
    ProcessStat stat;
    if (pid == worker || !readStat(pid, stat) || (stat.state == 'Z') != zombies) continue;
    if (isHostProcess(pid, hostProcesses)) continue;
    if (stat.group == worker || stat.parent == self) left.push_back(pid);
  }
  return left;
}

// The module's ended processes that came back to the checker; never one of the
// checker's own, which it waits for itself.
void reapChildren(pid_t worker, const std::vector<std::int64_t>& hostProcesses) {
  if (hostProcesses.empty()) {
    while (waitpid(-1, nullptr, WNOHANG) > 0) {
    }
    return;
  }
  for (const pid_t pid : leftProcesses(worker, hostProcesses, true)) waitpid(pid, nullptr, WNOHANG);
}

// Ends the worker's group and every orphan, round after round, as each killed
// process hands its own children to the checker; returns how many ran at first.
int endLeftProcesses(pid_t worker, const std::vector<std::int64_t>& hostProcesses) {
  int firstCount = -1;
  for (int round = 0; round < 50; ++round) {
    const std::vector<pid_t> left = leftProcesses(worker, hostProcesses);
    if (firstCount < 0) firstCount = static_cast<int>(left.size());
    kill(-worker, SIGKILL);
    for (const pid_t pid : left) kill(pid, SIGKILL);
    reapChildren(worker, hostProcesses);
    if (left.empty()) break;
    usleep(10000);
  }
  reapChildren(worker, hostProcesses);
  return firstCount;
}

std::uint64_t residentBytes(pid_t pid) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(file, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::strtoull(line.c_str() + 6, nullptr, 10) * 1024;
  }
  return 0;
}

// The most any process of the worker's group holds.
std::uint64_t largestInGroup(pid_t worker) {
  std::uint64_t largest = 0;
  for (const pid_t pid : allProcesses()) {
    ProcessStat stat;
    if (readStat(pid, stat) && stat.group == worker && stat.state != 'Z') {
      largest = std::max(largest, residentBytes(pid));
    }
  }
  return largest;
}

// Reads what a descriptor holds now without waiting; false at its end.
template <typename Sink>
bool readAvailable(int descriptor, Sink sink) {
  char buffer[16384];
  for (;;) {
    const ssize_t n = read(descriptor, buffer, sizeof buffer);
    if (n > 0) {
      sink(buffer, static_cast<std::size_t>(n));
      continue;
    }
    return n < 0 && (errno == EAGAIN || errno == EINTR);
  }
}

[[noreturn]] void startWorker(const WorkerLaunch& launch, int channel, int output, pid_t checker) {
  setpgid(0, 0);
  // A worker never outlives the checker, even one ended by SIGKILL.
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (getppid() != checker) _exit(127);
  // Copies above the standard descriptors first: a checker started with one of
  // them closed has its pipes there.
  const int channelCopy = fcntl(channel, F_DUPFD, 10);
  const int outputCopy = fcntl(output, F_DUPFD, 10);
  const int nothing = open("/dev/null", O_RDONLY);
  const int nothingCopy = nothing < 0 ? -1 : fcntl(nothing, F_DUPFD, 10);
  if (channelCopy < 0 || outputCopy < 0 || nothingCopy < 0 || dup2(nothingCopy, STDIN_FILENO) < 0 ||
      dup2(outputCopy, STDOUT_FILENO) < 0 || dup2(outputCopy, STDERR_FILENO) < 0 ||
      dup2(channelCopy, kChannelDescriptor) < 0) {
    _exit(127);
  }
  std::vector<std::string> words = launch.words;
  words.push_back(std::to_string(kChannelDescriptor));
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

// What the checker does with a signal from outside: ends the worker and every
// process of the module, then itself by that signal, as it would have ended.
[[noreturn]] void endByOutsideSignal(int number, pid_t worker, const std::vector<std::int64_t>& hostProcesses) {
  kill(-worker, SIGKILL);
  endLeftProcesses(worker, hostProcesses);
  signal(number, SIG_DFL);
  raise(number);
  _exit(128 + number);
}

}  // namespace

void prepareToSupervise() {
  prctl(PR_SET_CHILD_SUBREAPER, 1);
  struct sigaction action {};
  action.sa_sigaction = onWatchedSignal;
  action.sa_flags = SA_SIGINFO | SA_RESTART;
  sigemptyset(&action.sa_mask);
  for (const int number : kWatchedSignals) sigaction(number, &action, nullptr);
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
  std::fflush(nullptr);
  const pid_t checker = getpid();
  const pid_t worker = fork();
  if (worker == 0) startWorker(launch, channel[1], output[1], checker);
  close(channel[1]);
  close(output[1]);
  if (worker < 0) {
    end.name = std::string("no process: ") + std::strerror(errno);
    close(channel[0]);
    close(output[0]);
    return end;
  }
  // Either side may be the first to set the group.
  setpgid(worker, worker);
  fcntl(channel[0], F_SETFL, O_NONBLOCK);
  fcntl(output[0], F_SETFL, O_NONBLOCK);

  const Clock::time_point started = Clock::now();
  Clock::time_point heard = started;
  ChannelReader reader;
  const auto readChannel = [&] {
    return readAvailable(channel[0], [&](const char* bytes, std::size_t length) {
      heard = Clock::now();
      reader.add(bytes, length);
      std::vector<std::string> fields;
      while (reader.next(fields)) onMessage(fields);
    });
  };
  const auto readOutput = [&] {
    return readAvailable(output[0], [&](const char* bytes, std::size_t length) {
      const std::size_t kept = std::min(length, kKeptPrinted - std::min(kKeptPrinted, end.printed.size()));
      end.printed.append(bytes, kept);
      end.printedDropped += length - kept;
    });
  };
  const auto handleSignals = [&] {
    for (const unsigned sent = signalsSent.load(); signalsSeen < sent; ++signalsSeen) {
      const SentSignal& signal = sentSignals[signalsSeen % kSignalSlots];
      if (signal.sender > 0 && belongsToWorker(signal.sender, worker)) {
        onMessage({"signal", signalName(signal.number)});
      } else {
        endByOutsideSignal(signal.number, worker, launch.hostProcesses);
      }
    }
  };
  supervisedWorker = worker;
  bool channelOpen = true, outputOpen = true;
  int status = 0;
  for (int round = 1;; ++round) {
    pollfd ends[2] = {{channelOpen ? channel[0] : -1, POLLIN, 0}, {outputOpen ? output[0] : -1, POLLIN, 0}};
    poll(ends, 2, kPollMilliseconds);
    // Before the channel is read: what the worker said before the signal came
    // tells where it was sent from.
    handleSignals();
    if (channelOpen) channelOpen = readChannel();
    if (outputOpen) outputOpen = readOutput();
    const Clock::time_point now = Clock::now();

    const pid_t ended = waitpid(worker, &status, WNOHANG);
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
    const std::uint64_t resident = round % kGroupMemoryRounds == 0 ? largestInGroup(worker) : residentBytes(worker);
    end.peakResidentBytes = std::max(end.peakResidentBytes, resident);
    const double silent = std::chrono::duration<double>(now - heard).count();
    const double running = std::chrono::duration<double>(now - started).count();
    std::optional<WorkerEnd::How> stop;
    if (launch.memoryLimitBytes > 0 && resident > launch.memoryLimitBytes) {
      stop = WorkerEnd::How::OutOfMemory;
    } else if (silent > launch.hangSeconds) {
      stop = WorkerEnd::How::Hung;
    } else if (running > launch.deadlineSeconds) {
      stop = WorkerEnd::How::OutOfTime;
    }
    if (stop) {
      kill(-worker, SIGKILL);
      kill(worker, SIGKILL);
      waitpid(worker, &status, 0);
      end.how = *stop;
      end.silentSeconds = silent;
      break;
    }
  }
  if (end.silentSeconds == 0) end.silentSeconds = std::chrono::duration<double>(Clock::now() - heard).count();
  // What was said and printed before the end; a process the module started may
  // hold the pipes open, so nothing more is waited for.
  if (channelOpen) readChannel();
  if (outputOpen) readOutput();
  close(channel[0]);
  close(output[0]);
  // Signals sent by the module's processes up to their end are theirs, told while
  // the senders can still be looked up.
  handleSignals();
  end.processesLeft = endLeftProcesses(worker, launch.hostProcesses);
  supervisedWorker = 0;
  return end;
}

bool becomeWorker(const std::string& channelWord) {
  const int descriptor = std::atoi(channelWord.c_str());
  if (descriptor != kChannelDescriptor || fcntl(descriptor, F_GETFD) < 0) return false;
  fcntl(descriptor, F_SETFD, FD_CLOEXEC);
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  workerProcess = getpid();
  return true;
}

void leaveChannelToWorker() { channelLeft = true; }

void sayToChecker(std::string_view line) {
  if (channelLeft) return;
  if (getpid() != workerProcess) _exit(0);
  std::size_t written = 0;
  while (written < line.size()) {
    const ssize_t n = write(kChannelDescriptor, line.data() + written, line.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) _exit(kChannelLostExitCode);
    written += static_cast<std::size_t>(n);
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
