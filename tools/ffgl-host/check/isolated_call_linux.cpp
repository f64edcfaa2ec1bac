#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>

#include "tools/ffgl-host/check/isolated_call.h"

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
  // The checker's crash guard must not catch the child's crash: the parent names it.
  for (int signalNumber : {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT}) signal(signalNumber, SIG_DFL);
  // Whatever the plugin or its runtime prints (an uncaught exception's text, say)
  // goes to the parent apart from the report.
  dup2(printDescriptor, STDOUT_FILENO);
  dup2(printDescriptor, STDERR_FILENO);
  close(printDescriptor);
  serveIsolatedRequest(request, true,
                       [sayDescriptor](const std::string& line) { writeAll(sayDescriptor, line + "\n"); });
  std::fflush(nullptr);
  // Leave without running the checker's exit handlers or destructors: they belong
  // to the parent, its GL context among them.
  _exit(0);
}

std::string signalName(int signalNumber) {
  const char* abbreviation = sigabbrev_np(signalNumber);
  return abbreviation ? std::string("SIG") + abbreviation : "signal " + std::to_string(signalNumber);
}

// Reads both pipes until the child closes them or the time is up; false on time-out.
bool collect(int sayDescriptor, int printDescriptor, int timeoutMilliseconds, IsolatedResult& result) {
  constexpr std::size_t kMostPrinted = 64 * 1024;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMilliseconds);
  pollfd ends[2] = {{sayDescriptor, POLLIN, 0}, {printDescriptor, POLLIN, 0}};
  std::string* into[2] = {&result.said, &result.printed};
  int open = 2;
  while (open > 0) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    if (poll(ends, 2, static_cast<int>(left.count())) <= 0) continue;
    for (int i = 0; i < 2; ++i) {
      if (ends[i].fd < 0 || ends[i].revents == 0) continue;
      char buffer[4096];
      const ssize_t n = read(ends[i].fd, buffer, sizeof buffer);
      if (n <= 0) {
        ends[i].fd = -1;
        --open;
      } else if (into[i]->size() < kMostPrinted) {
        into[i]->append(buffer, static_cast<std::size_t>(n));
      }
    }
  }
  return true;
}

}  // namespace

bool childSharesCheckerMemory() { return true; }

// A forked child already dies of its crash's signal (runChild restores them).
void endChildOnCrash() {}

IsolatedResult runIsolated(const IsolatedRequest& request, int timeoutMilliseconds) {
  IsolatedResult result;
  int say[2], print[2];
  if (pipe2(say, O_CLOEXEC) != 0 || pipe2(print, O_CLOEXEC) != 0) {
    result.end = IsolatedResult::End::Crashed;
    result.how = "no pipe for a child process";
    return result;
  }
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
  const bool finished = collect(say[0], print[0], timeoutMilliseconds, result);
  close(say[0]);
  close(print[0]);
  if (!finished) kill(child, SIGKILL);
  int status = 0;
  waitpid(child, &status, 0);
  if (!finished) {
    result.end = IsolatedResult::End::TimedOut;
  } else if (WIFSIGNALED(status)) {
    result.end = IsolatedResult::End::Crashed;
    result.how = signalName(WTERMSIG(status));
  } else if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    result.end = IsolatedResult::End::Crashed;
    result.how = "exit code " + std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1);
  }
  return result;
}

}  // namespace ffgl_host
