/*
 * Makes a crash end the process with its exception code as exit code, and without error dialogs.
 */
#include <windows.h>

#include <cstdio>

#include "tools/isolation/crash_guard.h"

namespace ffgl_host {

namespace {

LONG WINAPI endOnCrash(EXCEPTION_POINTERS* exception) {
  // Writes out buffered C streams first, so their text is not lost.
  std::fflush(nullptr);
  TerminateProcess(GetCurrentProcess(), exception->ExceptionRecord->ExceptionCode);
  return EXCEPTION_EXECUTE_HANDLER;
}

}  // namespace

void endChildOnCrash() {
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
  SetUnhandledExceptionFilter(endOnCrash);
}

}  // namespace ffgl_host
