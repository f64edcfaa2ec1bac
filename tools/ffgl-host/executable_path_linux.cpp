/*
 * Finds the running program's directory by reading the /proc/self/exe link.
 */
#include <unistd.h>

#include <array>

#include "tools/ffgl-host/executable_path.h"

namespace ffgl_host {

std::string executableDirectory() {
  std::array<char, 4096> buffer{};
  // readlink writes no terminator, so one byte is kept back; a failure (-1) or an empty link gives
  // an empty answer.
  const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
  if (length <= 0) return {};
  const std::string path(buffer.data(), static_cast<std::size_t>(length));
  const std::size_t slash = path.rfind('/');
  // The trailing slash is kept so a file name can be appended directly.
  return slash == std::string::npos ? std::string{} : path.substr(0, slash + 1);
}

}  // namespace ffgl_host
