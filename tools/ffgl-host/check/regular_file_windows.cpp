#include <windows.h>

#include "tools/ffgl-host/check/regular_file.h"

namespace ffgl_host {

namespace {

// "check.xml is a FIFO, not a regular file", "check.xml: No such file or directory".
bool failed(const std::string& path, const std::string& what, std::string& error) {
  error = path + (what.rfind("is ", 0) == 0 ? " " : ": ") + what;
  return false;
}

}  // namespace

bool writeRegularFile(const std::string& path, const std::string& text, std::string& error) {
  // Opening a pipe's name never waits: a busy pipe answers ERROR_PIPE_BUSY.
  const HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    return failed(path, "cannot open (error " + std::to_string(GetLastError()) + ")", error);
  }
  if (GetFileType(file) != FILE_TYPE_DISK) {
    CloseHandle(file);
    return failed(path, "is a pipe or a device, not a regular file", error);
  }
  bool written = SetEndOfFile(file) != 0;
  for (std::size_t done = 0; written && done < text.size();) {
    DWORD n = 0;
    written = WriteFile(file, text.data() + done, static_cast<DWORD>(text.size() - done), &n, nullptr) && n > 0;
    done += n;
  }
  const DWORD problem = written ? 0 : GetLastError();
  if (!CloseHandle(file) && written) return failed(path, "cannot write (error " + std::to_string(GetLastError()) + ")", error);
  if (!written) return failed(path, "cannot write (error " + std::to_string(problem) + ")", error);
  return true;
}

}  // namespace ffgl_host
