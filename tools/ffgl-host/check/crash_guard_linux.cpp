/*
 * Reports a module's crash or hang on Linux with the stage it happened in. CrashStage objects
 * nest: each points currentLine at its own text and restores the outer one when destroyed. Only
 * the outermost stage installs and removes the fatal-signal handlers. Both handlers print with
 * write and leave with _exit.
 */
#include <signal.h>
#include <sys/time.h>
#include <unistd.h>

#include <cstring>
#include <utility>

#include "tools/ffgl-host/check/crash_guard.h"
#include "tools/ffgl-host/verbs.h"

namespace ffgl_host {

namespace {

// The one piece of state a signal handler can reach: the innermost stage's line.
const std::string* volatile currentLine = nullptr;

void say(const char* text, std::size_t length) {
  const ssize_t ignored = write(STDOUT_FILENO, text, length);
  (void)ignored;
}

void say(const char* text) { say(text, std::strlen(text)); }

// Prints only while a stage is live. Either way the process ends with kExitFailure rather than
// returning into the faulting code.
void onCrash(int signalNumber) {
  const std::string* line = currentLine;
  if (line) {
    const char* abbreviation = sigabbrev_np(signalNumber);
    say("  FAIL  the module crashed (SIG");
    if (abbreviation) say(abbreviation);
    say(") while ");
    say(line->data(), line->size());
    say("\n\nFAIL\n");
  }
  _exit(kExitFailure);
}

void onTimeUp(int) {
  const std::string* line = currentLine;
  say("  FAIL  the module hung the checker: the run's time is up");
  if (line) {
    say(" while ");
    say(line->data(), line->size());
  }
  say("\n\nFAIL\n");
  _exit(kExitFailure);
}

void installHandlers(void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  for (int signalNumber : {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT}) sigaction(signalNumber, &action, nullptr);
}

}  // namespace

void endRunAfter(double seconds) {
  struct sigaction action {};
  action.sa_handler = onTimeUp;
  sigemptyset(&action.sa_mask);
  sigaction(SIGALRM, &action, nullptr);
  itimerval timer{};
  timer.it_value.tv_sec = static_cast<time_t>(seconds);
  // it_interval stays zero, so the alarm fires once. For example, 2.5 s gives tv_sec 2 and tv_usec
  // 500000.
  timer.it_value.tv_usec = static_cast<suseconds_t>((seconds - static_cast<double>(timer.it_value.tv_sec)) * 1e6);
  setitimer(ITIMER_REAL, &timer, nullptr);
}

CrashStage::CrashStage(std::string stage) : line_(std::move(stage)), outer_(currentLine) {
  // Only the outermost stage installs the handlers. Its destructor puts back SIG_DFL, so a crash
  // outside any stage gets the system's default action.
  if (!outer_) installHandlers(onCrash);
  currentLine = &line_;
}

CrashStage::~CrashStage() {
  currentLine = outer_;
  if (!outer_) installHandlers(SIG_DFL);
}

}  // namespace ffgl_host
