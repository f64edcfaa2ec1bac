/*
 * Runs a program as a child process with one pipe. start forks, connects one end of a fresh pipe
 * to the child's standard input or output and the null device to the other stream, then execs the
 * program; the parent keeps its pipe end in a LinuxFfmpegProcess. write and read loop over partial
 * transfers and interrupted calls. finish closes the pipe before waiting so that a child reading
 * its input sees end of file, and stop sends SIGTERM first. The destructor calls stop, so a
 * process dropped without finish is ended and reaped.
 */
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "tools/ffgl-host/shared/ffmpeg/process.h"

namespace ffgl_host {

namespace {

// A write into a pipe whose reader has gone raises SIGPIPE, which would end this
// program before it could report anything. The signal is held back for the calling
// thread during the write and discarded if it came, so the write just fails.
class SigpipeHold {
 public:
  SigpipeHold() {
    sigemptyset(&pipeSignal_);
    sigaddset(&pipeSignal_, SIGPIPE);
    // Blocking the signal only for this thread leaves other threads' signal handling unchanged.
    // The old mask is saved so it can be restored exactly.
    pthread_sigmask(SIG_BLOCK, &pipeSignal_, &previous_);
  }
  ~SigpipeHold() {
    sigset_t pending;
    sigpending(&pending);
    // Only a SIGPIPE that is already pending is consumed, and the zero timeout means the
    // destructor never waits. Without this, a signal that arrived while blocked would fire as soon
    // as the mask is restored.
    if (sigismember(&pending, SIGPIPE) == 1) {
      const timespec immediately{0, 0};
      sigtimedwait(&pipeSignal_, nullptr, &immediately);
    }
    pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
  }
  SigpipeHold(const SigpipeHold&) = delete;
  SigpipeHold& operator=(const SigpipeHold&) = delete;

 private:
  sigset_t pipeSignal_;
  sigset_t previous_;
};

class LinuxFfmpegProcess final : public FfmpegProcess {
 public:
  LinuxFfmpegProcess(pid_t pid, int pipeEnd) : pid_(pid), pipeEnd_(pipeEnd) {}
  ~LinuxFfmpegProcess() override { stop(); }

  bool write(const void* data, std::size_t size) override {
    SigpipeHold hold;
    const auto* bytes = static_cast<const char*>(data);
    // A negative pipe end means finish has already closed the pipe, so the loop stops and the
    // write reports false with bytes left over.
    while (size > 0 && pipeEnd_ >= 0) {
      const ssize_t written = ::write(pipeEnd_, bytes, size);
      // EINTR is retried. Any other error, such as EPIPE once ffmpeg has exited, ends the write.
      if (written < 0 && errno == EINTR) continue;
      if (written <= 0) return false;
      bytes += written;
      size -= static_cast<std::size_t>(written);
    }
    return size == 0;
  }

  std::size_t read(void* data, std::size_t size) override {
    auto* bytes = static_cast<char*>(data);
    std::size_t total = 0;
    while (total < size && pipeEnd_ >= 0) {
      const ssize_t got = ::read(pipeEnd_, bytes + total, size - total);
      if (got < 0 && errno == EINTR) continue;
      // A return of zero is end of file: the child closed its output, so fewer than size bytes may
      // come back.
      if (got <= 0) break;
      total += static_cast<std::size_t>(got);
    }
    return total;
  }

  int finish() override {
    // The pipe must be closed first: a child reading its input only stops once it sees end of
    // file, so waiting with the pipe open would hang.
    closePipe();
    if (pid_ < 0) return -1;
    int status = 0;
    pid_t waited;
    do {
      waited = waitpid(pid_, &status, 0);
    } while (waited < 0 && errno == EINTR);
    // pid_ is cleared so that a later finish, stop or the destructor neither waits nor signals
    // again.
    pid_ = -1;
    // A child ended by a signal, such as stop's SIGTERM, gives -1 rather than an exit code.
    if (waited < 0 || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
  }

  void stop() override {
    if (pid_ >= 0) kill(pid_, SIGTERM);
    finish();
  }

 private:
  void closePipe() {
    if (pipeEnd_ >= 0) close(pipeEnd_);
    pipeEnd_ = -1;
  }

  pid_t pid_;
  int pipeEnd_;
};

}  // namespace

std::unique_ptr<FfmpegProcess> FfmpegProcess::start(const std::vector<std::string>& arguments, Pipe pipe,
                                                    std::string& error) {
  if (arguments.empty()) {
    error = "no program to start";
    return nullptr;
  }
  // Everything the child touches is prepared before fork: after it, only calls
  // that are safe in a copy of a threaded process (dup2, open, exec, _exit).
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);

  int ends[2];
  // O_CLOEXEC keeps both ends out of the exec'd program, except the copy dup2 puts on its stream,
  // because dup2 clears the flag on that copy. Without the flag, the child would also hold our end
  // and never see end of file.
  if (pipe2(ends, O_CLOEXEC) != 0) {
    error = std::string("cannot make a pipe: ") + std::strerror(errno);
    return nullptr;
  }
  const bool feeding = pipe == Pipe::ToItsInput;
  const int childEnd = feeding ? ends[0] : ends[1];
  const int ourEnd = feeding ? ends[1] : ends[0];
  const int childStream = feeding ? STDIN_FILENO : STDOUT_FILENO;
  const int otherStream = feeding ? STDOUT_FILENO : STDIN_FILENO;

  const pid_t pid = fork();
  if (pid == 0) {
    const int nullDevice = open("/dev/null", O_RDWR);
    // Exit code 126 marks a failure to set up the streams, which keeps it distinct from 127 for a
    // failed exec.
    if (dup2(childEnd, childStream) < 0 || nullDevice < 0 || dup2(nullDevice, otherStream) < 0) _exit(126);
    // The null device is closed only when it did not itself land on a standard descriptor.
    if (nullDevice > STDERR_FILENO) close(nullDevice);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  // The parent closes the child's end at once. Otherwise its own copy would keep the pipe open
  // after the child exits.
  close(childEnd);
  if (pid < 0) {
    close(ourEnd);
    error = std::string("cannot start ") + arguments[0] + ": " + std::strerror(errno);
    return nullptr;
  }
  return std::make_unique<LinuxFfmpegProcess>(pid, ourEnd);
}

bool findProgram(const std::string& program, std::string& error) {
  const char* path = std::getenv("PATH");
  std::string directories = path ? path : "";
  std::size_t begin = 0;
  // Using <= examines a trailing empty entry, and an unset PATH yields a single empty entry. Empty
  // entries, as in "a::b", stand for the current directory.
  while (begin <= directories.size()) {
    std::size_t end = directories.find(':', begin);
    if (end == std::string::npos) end = directories.size();
    std::string directory = directories.substr(begin, end - begin);
    if (directory.empty()) directory = ".";
    const std::string candidate = directory + "/" + program;
    struct stat info {};
    // A candidate must be a regular file that is executable; a directory with the same name is
    // skipped.
    if (stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(candidate.c_str(), X_OK) == 0) {
      return true;
    }
    begin = end + 1;
  }
  error = program + " not found: install the Debian package ffmpeg";
  return false;
}

}  // namespace ffgl_host
