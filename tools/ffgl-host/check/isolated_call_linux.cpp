#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <optional>

#include "tools/isolation/crash_guard.h"
#include "tools/ffgl-host/check/isolated_call.h"
#include "tools/isolation/worker_process.h"

namespace ffgl_host {

namespace {

void writeAll(int descriptor, const std::string& text) {
  std::size_t written = 0;
  while (written < text.size()) {
    const ssize_t n = write(descriptor, text.data() + written, text.size() - written);
    if (n <= 0) return;
    written += static_cast<std::size_t>(n);
  }
}

[[noreturn]] void runChild(int sayDescriptor, int printDescriptor, const IsolatedRequest& request) {
  leaveChannelToWorker();
  // A handler the module installed must not catch the child's crash: the parent names it.
  for (int signalNumber : {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT}) signal(signalNumber, SIG_DFL);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  // The module may have closed the standard streams, so that the pipes took their
  // numbers: both move above them before the streams are pointed at the pipe.
  sayDescriptor = fcntl(sayDescriptor, F_DUPFD, 3);
  printDescriptor = fcntl(printDescriptor, F_DUPFD, 3);
  // Whatever the plugin or its runtime prints (an uncaught exception's text, say)
  // goes to the parent apart from the report.
  dup2(printDescriptor, STDOUT_FILENO);
  dup2(printDescriptor, STDERR_FILENO);
  close(printDescriptor);
  const SayFunction say = [sayDescriptor](const std::string& line) { writeAll(sayDescriptor, line + "\n"); };
  serveIsolatedRequest(request, true, say);
  std::fflush(nullptr);
  say(kServedLine);
  // Leave without running the checker's exit handlers or destructors: they belong
  // to the parent, its GL context among them.
  _exit(0);
}

std::string signalName(int signalNumber) {
  const char* abbreviation = sigabbrev_np(signalNumber);
  return abbreviation ? std::string("SIG") + abbreviation : "signal " + std::to_string(signalNumber);
}

// Reads both pipes until the child has ended or the time is up, and then what
// they hold: a process the module started may keep them open, so their end is
// never waited for. False on time-out, with the child still running.
bool collect(pid_t child, int sayDescriptor, int printDescriptor, int timeoutMilliseconds, IsolatedResult& result,
             int& status) {
  constexpr std::size_t kMostPrinted = 64 * 1024;
  constexpr int kPollMilliseconds = 10;
  constexpr auto kStillWaiting = std::chrono::seconds(1);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMilliseconds);
  auto retold = std::chrono::steady_clock::now();
  int ends[2] = {sayDescriptor, printDescriptor};
  std::string* into[2] = {&result.said, &result.printed};
  for (const int end : ends) fcntl(end, F_SETFL, O_NONBLOCK);
  const auto readAll = [&] {
    for (int i = 0; i < 2; ++i) {
      char buffer[4096];
      ssize_t n = 0;
      while (ends[i] >= 0 && (n = read(ends[i], buffer, sizeof buffer)) > 0) {
        if (into[i]->size() < kMostPrinted) into[i]->append(buffer, static_cast<std::size_t>(n));
      }
      if (n == 0) ends[i] = -1;
    }
  };
  for (;;) {
    pollfd waiting[2] = {{ends[0], POLLIN, 0}, {ends[1], POLLIN, 0}};
    poll(waiting, 2, kPollMilliseconds);
    readAll();
    const pid_t ended = waitpid(child, &status, WNOHANG);
    if (ended == child) {
      readAll();
      return true;
    }
    if (ended < 0 && errno != EINTR) {  // never taken as the child's success
      status = -1;
      return true;
    }
    const auto now = std::chrono::steady_clock::now();
    if (now >= deadline) return false;
    if (now - retold >= kStillWaiting) {
      retellStage();
      retold = now;
    }
  }
}

}  // namespace

bool childSharesCheckerMemory() { return true; }

IsolatedResult runIsolated(const IsolatedRequest& request, int timeoutMilliseconds) {
  IsolatedResult result;
  // Nothing is allocated between a deleted instance and the call that uses it, so
  // that the freed memory holds what the module left there: such a call is not
  // told as a stage (the child, not the worker, is the one it may end).
  std::optional<CrashStage> stage;
  if (!request.deleted) stage.emplace(isolatedStage(request));
  int say[2], print[2];
  if (pipe2(say, O_CLOEXEC) != 0 || pipe2(print, O_CLOEXEC) != 0) {
    result.end = IsolatedResult::End::Crashed;
    result.how = "no pipe for a child process";
    return result;
  }
  // A module that ignores SIGCHLD would have its children reaped unseen, and
  // every crash of theirs read as an answer.
  signal(SIGCHLD, SIG_DFL);
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    close(say[0]);
    close(print[0]);
    runChild(say[1], print[1], request);
  }
  close(say[1]);
  close(print[1]);
  if (child < 0) {
    close(say[0]);
    close(print[0]);
    result.end = IsolatedResult::End::Crashed;
    result.how = "no child process";
    return result;
  }
  int status = 0;
  const bool finished = collect(child, say[0], print[0], timeoutMilliseconds, result, status);
  close(say[0]);
  close(print[0]);
  if (!finished) {
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
    result.end = IsolatedResult::End::TimedOut;
  } else if (WIFSIGNALED(status)) {
    result.end = IsolatedResult::End::Crashed;
    result.how = signalName(WTERMSIG(status));
  } else if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    result.end = IsolatedResult::End::Crashed;
    result.how = "exit code " + std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1);
  } else if (!takeServed(result)) {
    result.end = IsolatedResult::End::Crashed;
    result.how = "exit code 0 before the call was served";
  }
  return result;
}

}  // namespace ffgl_host
