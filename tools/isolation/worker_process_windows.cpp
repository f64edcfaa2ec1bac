#include <windows.h>
// After windows.h:
#include <psapi.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <optional>

#include "tools/isolation/own_process_start_windows.h"
#include "tools/isolation/windows_command_line.h"
#include "tools/isolation/worker_channel.h"
#include "tools/isolation/worker_listener.h"
#include "tools/isolation/worker_process.h"

namespace ffgl_host {

namespace {

constexpr DWORD kPollMilliseconds = 20;
// Waits at most this long for a worker that was told to end: a debugger attached
// by the system can keep it.
constexpr DWORD kEndingMilliseconds = 3000;
// How long processes still counted in the job after the worker ended may take to go.
constexpr DWORD kLeftProcessesEnding = 1000;
// In a worker: the channel's write end, the run's token and the next message's number.
HANDLE workerChannel = nullptr;
std::uint64_t workerToken = 0;
std::uint32_t workerSequence = 0;

// Moves whatever the pipe holds now to `sink`, without waiting for more; false
// once the pipe is broken (every writer gone).
template <typename Sink>
bool drain(HANDLE pipe, Sink sink) {
  for (;;) {
    DWORD available = 0;
    if (!PeekNamedPipe(pipe, nullptr, 0, nullptr, &available, nullptr)) return false;
    if (available == 0) return true;
    char buffer[16384];
    DWORD n = 0;
    if (!ReadFile(pipe, buffer, std::min<DWORD>(available, sizeof buffer), &n, nullptr)) return false;
    if (!sink(buffer, static_cast<std::size_t>(n))) return true;
  }
}

struct Pipe {
  HANDLE read = nullptr, write = nullptr;
  ~Pipe() {
    if (read) CloseHandle(read);
    if (write) CloseHandle(write);
  }
  bool open() {
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    if (!CreatePipe(&read, &write, &inherit, 0)) return false;
    SetHandleInformation(read, HANDLE_FLAG_INHERIT, 0);
    return true;
  }
  void closeWrite() {
    CloseHandle(write);
    write = nullptr;
  }
};

// The job every process of the worker runs in: ended with the job's last handle,
// so that nothing the module starts outlives the checker.
HANDLE makeJob() {
  HANDLE job = CreateJobObjectA(nullptr, nullptr);
  if (!job) return nullptr;
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
  limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
  SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits);
  return job;
}

int runningInJob(HANDLE job) {
  JOBOBJECT_BASIC_ACCOUNTING_INFORMATION accounting{};
  if (!QueryInformationJobObject(job, JobObjectBasicAccountingInformation, &accounting, sizeof accounting, nullptr)) {
    return 0;
  }
  return static_cast<int>(accounting.ActiveProcesses);
}

}  // namespace

void prepareToSupervise() {}

WorkerEnd runWorker(const WorkerLaunch& launch, const WorkerMessage& onMessage) {
  WorkerEnd end;
  Pipe channel, output;
  if (!channel.open() || !output.open()) {
    end.name = "no pipe";
    return end;
  }
  HANDLE job = makeJob();
  if (!job) {
    end.name = "no job object";
    return end;
  }
  const std::uint64_t token = newChannelToken();
  std::string commandLine = quotedArgument(ownProgramPath());
  for (const std::string& word : launch.words) commandLine += " " + quotedArgument(word);
  commandLine += " " + channelWord(reinterpret_cast<std::uintptr_t>(channel.write), token);

  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = output.write;
  startup.hStdError = output.write;
  PROCESS_INFORMATION worker{};
  // The worker's crash must end the worker, not open an error dialog that waits for a user.
  const UINT oldMode = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
  const BOOL created = startOwnProcess(commandLine, CREATE_NO_WINDOW | CREATE_SUSPENDED, startup, worker);
  SetErrorMode(oldMode);
  channel.closeWrite();
  output.closeWrite();
  if (!created) {
    CloseHandle(job);
    end.name = "CreateProcess failed with error " + std::to_string(GetLastError());
    return end;
  }
  AssignProcessToJobObject(job, worker.hProcess);
  ResumeThread(worker.hThread);

  WorkerListener listener(launch, onMessage, token, end);
  const auto readChannel = [&] {
    return drain(channel.read, [&](const char* bytes, std::size_t length) {
      return listener.takeChannel(bytes, length);
    });
  };
  const auto readOutput = [&] {
    return drain(output.read, [&](const char* bytes, std::size_t length) {
      listener.takeOutput(bytes, length);
      return true;
    });
  };
  for (;;) {
    if (listener.listening()) readChannel();
    readOutput();
    // Cut short at its first message past the deadline, even if it ended on its
    // own since: what it said after that message was never taken.
    if (listener.listening() && WaitForSingleObject(worker.hProcess, kPollMilliseconds) == WAIT_OBJECT_0) {
      DWORD exitCode = 0;
      GetExitCodeProcess(worker.hProcess, &exitCode);
      const std::string crash = crashName(exitCode);
      end.how = crash.empty() ? WorkerEnd::How::Exited : WorkerEnd::How::Signalled;
      end.exitCode = static_cast<int>(exitCode);
      end.name = crash.empty() ? "exit code " + std::to_string(exitCode) : crash;
      break;
    }
    PROCESS_MEMORY_COUNTERS memory{};
    GetProcessMemoryInfo(worker.hProcess, &memory, sizeof memory);
    if (const std::optional<WorkerEnd::How> due = listener.dueEnd(memory.WorkingSetSize)) {
      TerminateJobObject(job, 1);
      WaitForSingleObject(worker.hProcess, kEndingMilliseconds);
      listener.endedFor(*due);
      break;
    }
  }
  if (listener.listening()) readChannel();
  readOutput();
  listener.finish();
  // A process that has just ended may still count in the job for a moment (Wine
  // counts it until its server has seen the end); one the module left does not end.
  end.processesLeft = runningInJob(job);
  for (DWORD waited = 0; end.processesLeft > 0 && waited < kLeftProcessesEnding; waited += kPollMilliseconds) {
    Sleep(kPollMilliseconds);
    end.processesLeft = runningInJob(job);
  }
  TerminateJobObject(job, 1);
  CloseHandle(job);
  CloseHandle(worker.hThread);
  CloseHandle(worker.hProcess);
  return end;
}

bool becomeWorker(const std::string& channelWord) {
  std::uint64_t where = 0;
  if (!parseChannelWord(channelWord, where, workerToken)) return false;
  workerChannel = reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(where));
  if (!workerChannel || GetFileType(workerChannel) != FILE_TYPE_PIPE) return false;
  // Processes the module starts do not get the channel.
  SetHandleInformation(workerChannel, HANDLE_FLAG_INHERIT, 0);
  return true;
}

// No process on Windows is a copy of the worker.
void leaveChannelToWorker() {}

void sayToChecker(std::string_view line) {
  // The module may have closed the channel's handle, or another file may have
  // taken its value: the worker then ends with the code that tells the checker so.
  if (GetFileType(workerChannel) != FILE_TYPE_PIPE) TerminateProcess(GetCurrentProcess(), kChannelLostExitCode);
  char header[kChannelHeaderBytes];
  channelHeader(workerToken, workerSequence++, line.size(), header);
  for (const std::string_view part : {std::string_view(header, sizeof header), line}) {
    std::size_t written = 0;
    while (written < part.size()) {
      DWORD n = 0;
      if (!WriteFile(workerChannel, part.data() + written, static_cast<DWORD>(part.size() - written), &n, nullptr) ||
          n == 0) {
        TerminateProcess(GetCurrentProcess(), kChannelLostExitCode);
      }
      written += n;
    }
  }
}

std::string workingDirectory() {
  char directory[MAX_PATH * 4];
  const DWORD length = GetCurrentDirectoryA(sizeof directory, directory);
  return length > 0 && length < sizeof directory ? std::string(directory, length) : std::string();
}

bool workingDirectoryIs(const std::string& directory) {
  char now[MAX_PATH * 4];
  const DWORD length = GetCurrentDirectoryA(sizeof now, now);
  return length > 0 && length < sizeof now && directory.size() == length &&
         directory.compare(0, length, now, length) == 0;
}

// The checker reads the worker's streams through a pipe whatever the module did to its own.
std::string closedStandardStreams() { return ""; }

std::vector<std::string> unnamedThreads() { return {}; }

std::vector<std::string> moduleThreadsLeft(const std::string&, const std::vector<std::string>&,
                                           std::chrono::milliseconds) {
  return {};
}

bool seesThreads() { return false; }

// TerminateProcess rather than ExitProcess: no DLL of the module is told of the end.
void leaveWorker() {
  TerminateProcess(GetCurrentProcess(), 0);
  for (;;) Sleep(INFINITE);
}

}  // namespace ffgl_host
