// Starting a process of this program (a worker, or a child for one code call) on
// Windows. Under load, Wine's CreateProcess now and then fails with
// ERROR_INTERNAL_ERROR (1359) before the new process has run a line, so before any
// plugin code: a few tries keep a failure of the checker's own start-up from being
// reported against the plugin. A start that keeps failing is still reported.
#pragma once

#include <windows.h>

#include <string>

namespace ffgl_host {

inline BOOL startOwnProcess(std::string& commandLine, DWORD flags, STARTUPINFOA& startup,
                            PROCESS_INFORMATION& process) {
  constexpr int kTries = 3;
  constexpr DWORD kPauseMilliseconds = 100;
  for (int tried = 1;; ++tried) {
    if (CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, TRUE, flags, nullptr, nullptr, &startup,
                       &process)) {
      return TRUE;
    }
    if (tried == kTries) return FALSE;  // GetLastError still tells why
    Sleep(kPauseMilliseconds);
  }
}

}  // namespace ffgl_host
