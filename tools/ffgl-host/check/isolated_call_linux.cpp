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

[[noreturn]] void runChild(int descriptor, const std::function<void(const SayFunction& say)>& work) {
  // The checker's crash guard must not catch the child's crash: the parent names it.
  for (int signalNumber : {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT}) signal(signalNumber, SIG_DFL);
  work([descriptor](const std::string& line) { writeAll(descriptor, line + "\n"); });
  // Leave without running the checker's exit handlers or destructors: they belong
  // to the parent, its GL context among them.
  _exit(0);
}

std::string signalName(int signalNumber) {
  const char* abbreviation = sigabbrev_np(signalNumber);
  return abbreviation ? std::string("SIG") + abbreviation : "signal " + std::to_string(signalNumber);
}

}  // namespace

IsolatedResult runIsolated(const std::function<void(const SayFunction& say)>& work, int timeoutMilliseconds) {
  IsolatedResult result;
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) {
    result.end = IsolatedResult::End::Crashed;
    result.how = "no pipe for a child process";
    return result;
  }
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    close(pipeEnds[0]);
    runChild(pipeEnds[1], work);
  }
  close(pipeEnds[1]);
  if (child < 0) {
    close(pipeEnds[0]);
    result.end = IsolatedResult::End::Crashed;
    result.how = "no child process";
    return result;
  }

  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMilliseconds);
  bool timedOut = false;
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      timedOut = true;
      break;
    }
    pollfd wait{pipeEnds[0], POLLIN, 0};
    if (poll(&wait, 1, static_cast<int>(left.count())) <= 0) continue;
    char buffer[4096];
    const ssize_t n = read(pipeEnds[0], buffer, sizeof buffer);
    if (n <= 0) break;
    result.said.append(buffer, static_cast<std::size_t>(n));
  }
  close(pipeEnds[0]);
  if (timedOut) kill(child, SIGKILL);
  int status = 0;
  waitpid(child, &status, 0);
  if (timedOut) {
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
