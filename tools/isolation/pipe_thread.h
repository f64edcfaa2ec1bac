// A thread of the host's that moves pictures on a worker's pipes while the main
// thread supervises the worker. Its own piece because the Windows build's C++
// runtime (MinGW's win32 threads) has no std::thread.
#pragma once

#include <functional>
#include <memory>

namespace ffgl_host {

class PipeThread {
 public:
  // Starts `work` at once.
  explicit PipeThread(std::function<void()> work);
  PipeThread(const PipeThread&) = delete;
  PipeThread& operator=(const PipeThread&) = delete;
  // Joins, if join() did not.
  ~PipeThread();
  void join();

 private:
  struct Running;
  std::unique_ptr<Running> running_;
};

}  // namespace ffgl_host
