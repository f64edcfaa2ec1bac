#include <windows.h>

#include "tools/isolation/pipe_thread.h"

namespace ffgl_host {

struct PipeThread::Running {
  std::function<void()> work;
  HANDLE thread = nullptr;
};

namespace {

DWORD WINAPI runWork(void* running) {
  static_cast<std::function<void()>*>(running)->operator()();
  return 0;
}

}  // namespace

PipeThread::PipeThread(std::function<void()> work) : running_(new Running{std::move(work), nullptr}) {
  // Without a thread nothing moves: the verb then finds that no picture came.
  running_->thread = CreateThread(nullptr, 0, runWork, &running_->work, 0, nullptr);
}

PipeThread::~PipeThread() { join(); }

void PipeThread::join() {
  if (!running_->thread) return;
  WaitForSingleObject(running_->thread, INFINITE);
  CloseHandle(running_->thread);
  running_->thread = nullptr;
}

}  // namespace ffgl_host
