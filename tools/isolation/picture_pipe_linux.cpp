#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "tools/isolation/picture_pipe.h"

namespace ffgl_host {

namespace {

constexpr int kPollMilliseconds = 50;
// Above the standard descriptors and the channel, which the worker's start
// puts in place over whatever held those numbers.
constexpr int kLowestWorkerDescriptor = 10;
// A frame in fewer, larger pieces: the default 64 KB pipe wakes the reader
// a hundred times for one 1080p frame.
constexpr int kPipeBytes = 1 << 20;

// Waits until the descriptor is ready for `events`; false when `stop` is set first.
bool waitFor(int descriptor, short events, const std::atomic<bool>* stop) {
  for (;;) {
    if (stop && stop->load()) return false;
    pollfd ready{descriptor, events, 0};
    const int n = poll(&ready, 1, stop ? kPollMilliseconds : -1);
    if (n > 0) return true;
    if (n < 0 && errno != EINTR) return false;
  }
}

// A write into a pipe whose reader has gone raises SIGPIPE, which must not end
// the host: held back for the calling thread during the write, discarded if it came.
class SigpipeHeld {
 public:
  SigpipeHeld() {
    sigemptyset(&pipe_);
    sigaddset(&pipe_, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe_, &previous_);
  }
  ~SigpipeHeld() {
    sigset_t pending;
    sigpending(&pending);
    if (sigismember(&pending, SIGPIPE) == 1) {
      const timespec immediately{0, 0};
      sigtimedwait(&pipe_, nullptr, &immediately);
    }
    pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
  }
  SigpipeHeld(const SigpipeHeld&) = delete;
  SigpipeHeld& operator=(const SigpipeHeld&) = delete;

 private:
  sigset_t pipe_, previous_;
};

}  // namespace

bool BulkEnd::write(const void* data, std::size_t size, const std::atomic<bool>* stop) {
  const SigpipeHeld held;
  const int descriptor = static_cast<int>(handle_);
  const auto* bytes = static_cast<const char*>(data);
  while (size > 0 && handle_ != kNone) {
    const ssize_t n = ::write(descriptor, bytes, size);
    if (n > 0) {
      bytes += n;
      size -= static_cast<std::size_t>(n);
    } else if (n < 0 && errno == EAGAIN) {
      if (!waitFor(descriptor, POLLOUT, stop)) return false;
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      return false;
    }
  }
  return size == 0;
}

bool BulkEnd::read(void* data, std::size_t size, const std::atomic<bool>* stop) {
  const int descriptor = static_cast<int>(handle_);
  auto* bytes = static_cast<char*>(data);
  while (size > 0 && handle_ != kNone) {
    const ssize_t n = ::read(descriptor, bytes, size);
    if (n > 0) {
      bytes += n;
      size -= static_cast<std::size_t>(n);
    } else if (n < 0 && errno == EAGAIN) {
      if (!waitFor(descriptor, POLLIN, stop)) return false;
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      return false;  // the end: every writer has gone
    }
  }
  return size == 0;
}

void BulkEnd::close() {
  if (handle_ != kNone) ::close(static_cast<int>(handle_));
  handle_ = kNone;
}

bool PicturePipes::open(std::string& error) {
  int toWorker[2], fromWorker[2];
  if (pipe2(toWorker, O_CLOEXEC) != 0) {
    error = std::string("no pipe for pictures: ") + std::strerror(errno);
    return false;
  }
  if (pipe2(fromWorker, O_CLOEXEC) != 0) {
    error = std::string("no pipe for pictures: ") + std::strerror(errno);
    ::close(toWorker[0]);
    ::close(toWorker[1]);
    return false;
  }
  fcntl(toWorker[1], F_SETPIPE_SZ, kPipeBytes);
  fcntl(fromWorker[0], F_SETPIPE_SZ, kPipeBytes);
  // The host's ends wait with a stop flag; the worker's are plain, and inherited.
  fcntl(toWorker[1], F_SETFL, O_NONBLOCK);
  fcntl(fromWorker[0], F_SETFL, O_NONBLOCK);
  const int workerReads = fcntl(toWorker[0], F_DUPFD, kLowestWorkerDescriptor);
  const int workerWrites = fcntl(fromWorker[1], F_DUPFD, kLowestWorkerDescriptor);
  ::close(toWorker[0]);
  ::close(fromWorker[1]);
  toWorker_ = BulkEnd(toWorker[1]);
  fromWorker_ = BulkEnd(fromWorker[0]);
  workerReads_ = BulkEnd(workerReads);
  workerWrites_ = BulkEnd(workerWrites);
  if (workerReads < 0 || workerWrites < 0) {
    error = std::string("no descriptor for pictures: ") + std::strerror(errno);
    return false;
  }
  workerReadsId_ = workerReads;
  workerWritesId_ = workerWrites;
  return true;
}

bool adoptPicturePipes(const std::string& toWorkerWord, const std::string& fromWorkerWord, BulkEnd& fromHost,
                       BulkEnd& toHost) {
  const int reads = std::atoi(toWorkerWord.c_str());
  const int writes = std::atoi(fromWorkerWord.c_str());
  if (reads < kLowestWorkerDescriptor || writes < kLowestWorkerDescriptor || fcntl(reads, F_GETFD) < 0 ||
      fcntl(writes, F_GETFD) < 0) {
    return false;
  }
  // Not for the processes the plugin starts.
  fcntl(reads, F_SETFD, FD_CLOEXEC);
  fcntl(writes, F_SETFD, FD_CLOEXEC);
  fromHost = BulkEnd(reads);
  toHost = BulkEnd(writes);
  return true;
}

}  // namespace ffgl_host
