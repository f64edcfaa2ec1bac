#include <windows.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "tools/isolation/crash_guard.h"
#include "tools/ffgl-host/check/isolated_call.h"
#include "tools/isolation/own_process_start_windows.h"
#include "tools/isolation/windows_command_line.h"

namespace ffgl_host {

namespace {

// The child's exit code as the parent reports it: a crash by name.
std::string exitName(DWORD code) {
  if (code == 3) return "abort";
  const std::string crash = crashName(code);
  if (!crash.empty()) return crash;
  char text[32];
  std::snprintf(text, sizeof text, "exit code 0x%08lX", static_cast<unsigned long>(code));
  return text;
}

// Splits what the child wrote into what it said (prefixed lines) and what the
// plugin printed.
void sortOutput(const std::string& output, IsolatedResult& result) {
  const std::string prefix = kSaidPrefix;
  std::size_t start = 0;
  while (start < output.size()) {
    std::size_t end = output.find('\n', start);
    if (end == std::string::npos) end = output.size();
    std::string line = output.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.rfind(prefix, 0) == 0) {
      result.said += line.substr(prefix.size()) + "\n";
    } else {
      result.printed += line + "\n";
    }
    start = end + 1;
  }
}

// Moves whatever the pipe holds now into `output`, without waiting for more;
// false once the pipe is broken (every writer gone).
bool drain(HANDLE pipe, std::string& output) {
  constexpr std::size_t kMostPrinted = 64 * 1024;
  for (;;) {
    DWORD available = 0;
    if (!PeekNamedPipe(pipe, nullptr, 0, nullptr, &available, nullptr)) return false;
    if (available == 0) return true;
    char buffer[4096];
    DWORD n = 0;
    if (!ReadFile(pipe, buffer, available < sizeof buffer ? available : sizeof buffer, &n, nullptr)) return false;
    if (output.size() < kMostPrinted) output.append(buffer, n);
  }
}

// Waits at most this long for a child that was told to end: a debugger attached
// by the system can keep it.
constexpr DWORD kEndingMilliseconds = 3000;
constexpr DWORD kPollMilliseconds = 5;
// How often the worker says it is still waiting on the child (crash_guard.h).
constexpr ULONGLONG kStillWaitingMilliseconds = 1000;

}  // namespace

bool childSharesCheckerMemory() { return false; }

IsolatedResult runIsolated(const IsolatedRequest& request, int timeoutMilliseconds) {
  IsolatedResult result;
  const CrashStage stage(isolatedStage(request));
  result.end = IsolatedResult::End::Crashed;
  std::string commandLine =
      quotedArgument(ownProgramPath()) + " check " + kIsolatedOption + " " + quotedArgument(request.modulePath);
  for (const std::string& word : request.words) commandLine += " " + quotedArgument(word);

  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE readEnd = nullptr, writeEnd = nullptr;
  if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0)) {
    result.how = "no pipe for a child process";
    return result;
  }
  SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = writeEnd;
  startup.hStdError = writeEnd;
  PROCESS_INFORMATION child{};
  // The child's crash must end the child, not open an error dialog that waits for a user.
  const UINT oldMode = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
  const BOOL started = startOwnProcess(commandLine, CREATE_NO_WINDOW, startup, child);
  SetErrorMode(oldMode);
  CloseHandle(writeEnd);
  if (!started) {
    CloseHandle(readEnd);
    result.how = "no child process";
    return result;
  }

  // The pipe is read while the child runs, so that a child that fills it never
  // waits on a parent that waits on the child; once the child has ended, what is
  // left is taken without waiting for the pipe's end, which a process that
  // inherited it (a debugger) may hold open.
  std::string output;
  const ULONGLONG deadline = GetTickCount64() + static_cast<ULONGLONG>(timeoutMilliseconds);
  ULONGLONG retold = GetTickCount64();
  DWORD waited = WAIT_TIMEOUT;
  while (drain(readEnd, output)) {
    waited = WaitForSingleObject(child.hProcess, kPollMilliseconds);
    const ULONGLONG now = GetTickCount64();
    if (waited == WAIT_OBJECT_0 || now >= deadline) break;
    if (now - retold >= kStillWaitingMilliseconds) {
      retellStage();
      retold = now;
    }
  }
  if (waited != WAIT_OBJECT_0) {  // the pipe broke first: the child is ending
    const ULONGLONG now = GetTickCount64();
    waited = WaitForSingleObject(child.hProcess, now < deadline ? static_cast<DWORD>(deadline - now) : 0);
  }
  if (waited != WAIT_OBJECT_0) {
    TerminateProcess(child.hProcess, 1);
    WaitForSingleObject(child.hProcess, kEndingMilliseconds);
  }
  drain(readEnd, output);
  DWORD exitCode = 0;
  GetExitCodeProcess(child.hProcess, &exitCode);
  CloseHandle(child.hThread);
  CloseHandle(child.hProcess);
  CloseHandle(readEnd);

  sortOutput(output, result);
  if (waited != WAIT_OBJECT_0) {
    result.end = IsolatedResult::End::TimedOut;
  } else if (exitCode == 0 && takeServed(result)) {
    result.end = IsolatedResult::End::Returned;
  } else if (exitCode == 0) {
    result.how = "exit code 0 before the call was served";
  } else {
    result.how = exitName(exitCode);
  }
  return result;
}

}  // namespace ffgl_host
