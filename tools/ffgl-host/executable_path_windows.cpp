/*
 * Asks Windows for the running executable's path, growing the buffer as needed, and cuts it after
 * the last separator.
 */
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include "tools/ffgl-host/executable_path.h"

namespace ffgl_host {

std::string executableDirectory() {
  std::string path(MAX_PATH, '\0');
  for (;;) {
    const DWORD length = GetModuleFileNameA(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return {};
    // A length equal to the buffer size means the path was cut off, so the buffer doubles and the
    // call is repeated.
    if (length < path.size()) {
      path.resize(length);
      break;
    }
    path.resize(path.size() * 2);
  }
  // Either separator is accepted, backslash or forward slash.
  const std::size_t separator = path.find_last_of("\\/");
  return separator == std::string::npos ? std::string{} : path.substr(0, separator + 1);
}

}  // namespace ffgl_host
