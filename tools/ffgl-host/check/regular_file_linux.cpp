#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "tools/ffgl-host/check/regular_file.h"

namespace ffgl_host {

namespace {

const char* kindOf(mode_t mode) {
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  if (S_ISDIR(mode)) return "a directory";
  if (S_ISSOCK(mode)) return "a socket";
  return "no regular file";
}

// "check.xml is a FIFO, not a regular file", "check.xml: No such file or directory".
bool failed(const std::string& path, const std::string& what, std::string& error) {
  error = path + (what.rfind("is ", 0) == 0 ? " " : ": ") + what;
  return false;
}

}  // namespace

bool writeRegularFile(const std::string& path, const std::string& text, std::string& error) {
  // Looked at before opening, as opening a FIFO for writing waits for a reader;
  // O_NONBLOCK covers one put there in between (no reader: ENXIO at once).
  struct stat status {};
  if (stat(path.c_str(), &status) == 0 && !S_ISREG(status.st_mode)) {
    return failed(path, std::string("is ") + kindOf(status.st_mode) + ", not a regular file", error);
  }
  const int descriptor = open(path.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
  if (descriptor < 0) {
    return failed(path, errno == ENXIO ? "is a FIFO, not a regular file" : std::strerror(errno), error);
  }
  bool written = fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode);
  if (!written) {
    close(descriptor);
    return failed(path, std::string("is ") + kindOf(status.st_mode) + ", not a regular file", error);
  }
  std::string problem;
  if (ftruncate(descriptor, 0) != 0) problem = std::strerror(errno);
  for (std::size_t done = 0; problem.empty() && done < text.size();) {
    const ssize_t n = write(descriptor, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) problem = n < 0 ? std::strerror(errno) : "nothing written";
    done += n > 0 ? static_cast<std::size_t>(n) : 0;
  }
  // A full disk or a quota may only show when the file is closed.
  if (close(descriptor) != 0 && problem.empty()) problem = std::strerror(errno);
  if (!problem.empty()) return failed(path, "cannot write: " + problem, error);
  return true;
}

}  // namespace ffgl_host
