// What the checker hears from one running worker, the same on every platform: the
// framed channel's messages, the start of what its standard streams carry, and
// when it must be ended (a forged channel, too much memory, silence past the hang
// limit, a message past its deadline). The platform's supervision loop brings the
// bytes and the memory, and ends the process when told.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "tools/isolation/worker_channel.h"
#include "tools/isolation/worker_process.h"

namespace ffgl_host {

class WorkerListener {
 public:
  // `end` is the worker's record, filled in as it runs and ends.
  WorkerListener(const WorkerLaunch& launch, const WorkerMessage& onMessage, std::uint64_t token, WorkerEnd& end);

  // Bytes read from the channel: whole messages go to onMessage. False once the
  // channel is done with: forged, or the worker spoke past its deadline.
  bool takeChannel(const char* bytes, std::size_t length);
  // Bytes read from the worker's standard streams.
  void takeOutput(const char* bytes, std::size_t length);
  // Whether the channel is still read: past the deadline, the first message is the last.
  bool listening() const { return !spokeAfterDeadline_; }

  // Once per round of the loop, with the worker's resident memory now: why the
  // worker must be ended, if it must. Tells onMessage "deadline" when its time is up.
  std::optional<WorkerEnd::How> dueEnd(std::uint64_t residentBytes);
  // The worker was ended for `how`, the reason dueEnd gave.
  void endedFor(WorkerEnd::How how);
  // After the worker has ended and the last bytes are read: how long it had been
  // silent, and what the channel held at its end.
  void finish();

 private:
  using Clock = std::chrono::steady_clock;

  const WorkerLaunch& launch_;
  const WorkerMessage& onMessage_;
  WorkerEnd& end_;
  ChannelReader reader_;
  Clock::time_point started_ = Clock::now();
  Clock::time_point heard_ = started_;
  Clock::time_point lastRound_ = started_;  // when dueEnd last looked
  // Past the deadline the worker is ended at its next message: the call (or other
  // work) under way when the time ran out is let finish, up to the hang limit.
  bool pastDeadline_ = false;
  bool spokeAfterDeadline_ = false;
};

}  // namespace ffgl_host
