#include <signal.h>
#include <unistd.h>

#include <cstring>
#include <utility>

#include "tools/ffgl-host/check/crash_guard.h"
#include "tools/ffgl-host/verbs.h"

namespace ffgl_host {

namespace {

// The one piece of state a signal handler can reach: the innermost stage's line.
const std::string* volatile currentLine = nullptr;

void onCrash(int signalNumber) {
  const std::string* line = currentLine;
  if (line) {
    const char* abbreviation = sigabbrev_np(signalNumber);
    const char* prefix = "  FAIL  the module crashed (SIG";
    ssize_t ignored = write(STDOUT_FILENO, prefix, std::strlen(prefix));
    if (abbreviation) ignored = write(STDOUT_FILENO, abbreviation, std::strlen(abbreviation));
    ignored = write(STDOUT_FILENO, ") while ", 8);
    ignored = write(STDOUT_FILENO, line->data(), line->size());
    ignored = write(STDOUT_FILENO, "\n\nFAIL\n", 7);
    (void)ignored;
  }
  _exit(kExitFailure);
}

void installHandlers(void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  for (int signalNumber : {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT}) sigaction(signalNumber, &action, nullptr);
}

}  // namespace

CrashStage::CrashStage(std::string stage) : line_(std::move(stage)), outer_(currentLine) {
  if (!outer_) installHandlers(onCrash);
  currentLine = &line_;
}

CrashStage::~CrashStage() {
  currentLine = outer_;
  if (!outer_) installHandlers(SIG_DFL);
}

}  // namespace ffgl_host
