/*
 * Runs the work on a std::thread; join, and the destructor through it, joins only while joinable,
 * so a second join does nothing.
 */
#include <thread>

#include "tools/isolation/pipe_thread.h"

namespace ffgl_host {

struct PipeThread::Running {
  std::thread thread;
};

PipeThread::PipeThread(std::function<void()> work) : running_(new Running{std::thread(std::move(work))}) {}

PipeThread::~PipeThread() { join(); }

void PipeThread::join() {
  if (running_->thread.joinable()) running_->thread.join();
}

}  // namespace ffgl_host
