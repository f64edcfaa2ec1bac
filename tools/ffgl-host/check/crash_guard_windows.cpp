/*
 * Gives the same contract on Windows. Nested CrashStage objects chain through outer_, and the
 * outermost one sets and clears the unhandled-exception filter. endRunAfter starts a detached
 * thread that sleeps out the budget, then prints the current stage and ends the process.
 */
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <utility>

#include "tools/ffgl-host/check/crash_guard.h"
#include "tools/ffgl-host/verbs.h"

namespace ffgl_host {

namespace {

// The one piece of state the exception filter can reach: the innermost stage's line.
const std::string* volatile currentLine = nullptr;

LONG WINAPI onCrash(EXCEPTION_POINTERS* exception) {
  const std::string* line = currentLine;
  if (line) {
    std::printf("  FAIL  the module crashed (exception 0x%08lx) while %s\n\nFAIL\n",
                static_cast<unsigned long>(exception->ExceptionRecord->ExceptionCode), line->c_str());
    std::fflush(stdout);
  }
  ExitProcess(kExitFailure);
  return EXCEPTION_EXECUTE_HANDLER;
}

DWORD WINAPI endWhenTimeIsUp(void* milliseconds) {
  // The millisecond count travels in the thread parameter itself, not behind a pointer. For
  // example, 2.5 s arrives as 2500.
  Sleep(static_cast<DWORD>(reinterpret_cast<std::uintptr_t>(milliseconds)));
  const std::string* line = currentLine;
  std::printf("  FAIL  the module hung the checker: the run's time is up%s%s\n\nFAIL\n", line ? " while " : "",
              line ? line->c_str() : "");
  std::fflush(stdout);
  ExitProcess(kExitFailure);
  return 0;
}

}  // namespace

void endRunAfter(double seconds) {
  const auto milliseconds = static_cast<std::uintptr_t>(seconds * 1000.0);
  const HANDLE watch = CreateThread(nullptr, 0, endWhenTimeIsUp, reinterpret_cast<void*>(milliseconds), 0, nullptr);
  // Closing the handle only drops this reference; the watch thread keeps running.
  if (watch) CloseHandle(watch);
}

CrashStage::CrashStage(std::string stage) : line_(std::move(stage)), outer_(currentLine) {
  if (!outer_) SetUnhandledExceptionFilter(onCrash);
  currentLine = &line_;
}

CrashStage::~CrashStage() {
  currentLine = outer_;
  if (!outer_) SetUnhandledExceptionFilter(nullptr);
}

}  // namespace ffgl_host
