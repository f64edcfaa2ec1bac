// What the Windows checker needs to start a run of its own program and to name how
// it ended: shared by the workers and the code calls' child processes.
#pragma once

#include <windows.h>

#include <cstdio>
#include <string>

namespace ffgl_host {

// One argument quoted the way the C runtime's command-line parser reads it back.
inline std::string quotedArgument(const std::string& word) {
  std::string out = "\"";
  std::size_t backslashes = 0;
  for (char c : word) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    out.append(c == '"' ? 2 * backslashes + 1 : backslashes, '\\');
    backslashes = 0;
    out += c;
  }
  out.append(2 * backslashes, '\\');
  return out + "\"";
}

inline std::string ownProgramPath() {
  char path[MAX_PATH * 4];
  const DWORD length = GetModuleFileNameA(nullptr, path, sizeof path);
  return length > 0 && length < sizeof path ? std::string(path, length) : std::string();
}

// A crash's exception by name, empty for an exit code that is no crash.
inline std::string crashName(DWORD code) {
  switch (code) {
    case 0xC0000005:
      return "access violation";
    case 0xC000001D:
      return "illegal instruction";
    case 0xC0000094:
      return "integer division by zero";
    case 0xC00000FD:
      return "stack overflow";
    case 0xC0000409:
      return "stack buffer overrun";
    default:
      break;
  }
  if (code < 0xC0000000) return "";
  char text[32];
  std::snprintf(text, sizeof text, "exception 0x%08lX", static_cast<unsigned long>(code));
  return text;
}

}  // namespace ffgl_host
