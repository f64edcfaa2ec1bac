/*
 * Sits between a platform's supervision loop and ChannelReader. The loop feeds channel and output
 * bytes through takeChannel and takeOutput, and calls dueEnd once per round. If dueEnd gives a
 * reason, the loop kills the worker and calls endedFor, then finish once the last bytes are read.
 * All results are written into the caller's WorkerEnd.
 */
#include "tools/isolation/worker_listener.h"

#include <algorithm>
#include <string>
#include <vector>

namespace ffgl_host {

WorkerListener::WorkerListener(const WorkerLaunch& launch, const WorkerMessage& onMessage, std::uint64_t token,
                               WorkerEnd& end)
    : launch_(launch), onMessage_(onMessage), end_(end), reader_(token) {}

bool WorkerListener::takeChannel(const char* bytes, std::size_t length) {
  reader_.add(bytes, length);
  std::vector<std::string> fields;
  // Once past the deadline, the first message still reaches onMessage, and the loop stops after
  // it.
  while (!spokeAfterDeadline_ && reader_.next(fields)) {
    heard_ = Clock::now();
    // A message arriving after the deadline message marks the worker as having spoken late. That
    // flag stops the channel and leads dueEnd to OutOfTime.
    spokeAfterDeadline_ = pastDeadline_;
    onMessage_(fields);
  }
  return !spokeAfterDeadline_ && reader_.fault() == ChannelFault::None;
}

void WorkerListener::takeOutput(const char* bytes, std::size_t length) {
  // With 65000 bytes kept and a read of 1000, only 536 are appended and 464 are counted as
  // dropped.
  const std::size_t kept = std::min(length, kKeptPrinted - std::min(kKeptPrinted, end_.printed.size()));
  end_.printed.append(bytes, kept);
  end_.printedDropped += length - kept;
}

std::optional<WorkerEnd::How> WorkerListener::dueEnd(std::uint64_t residentBytes) {
  end_.peakResidentBytes = std::max(end_.peakResidentBytes, residentBytes);
  const Clock::time_point now = lastRound_ = Clock::now();
  // Passed once only: the "deadline" message is told a single time.
  if (!pastDeadline_ && std::chrono::duration<double>(now - started_).count() > launch_.deadlineSeconds) {
    pastDeadline_ = true;
    onMessage_({"deadline"});
  }
  // A channel fault is checked before the memory, hang and time limits, so a forged channel is
  // named Signalled whatever else is due.
  if (reader_.fault() != ChannelFault::None) {
    end_.channelFault = reader_.fault();
    end_.channelDetail = reader_.faultDetail();
    return WorkerEnd::How::Signalled;
  }
  if (launch_.memoryLimitBytes > 0 && residentBytes > launch_.memoryLimitBytes) return WorkerEnd::How::OutOfMemory;
  if (std::chrono::duration<double>(now - heard_).count() > launch_.hangSeconds) return WorkerEnd::How::Hung;
  if (spokeAfterDeadline_) return WorkerEnd::How::OutOfTime;
  return std::nullopt;
}

void WorkerListener::endedFor(WorkerEnd::How how) {
  end_.how = how;
  if (how == WorkerEnd::How::Signalled) end_.name = "ended by the checker";
  // Measured up to the round that chose the end, not the later kill and wait.
  end_.silentSeconds = std::chrono::duration<double>(lastRound_ - heard_).count();
}

void WorkerListener::finish() {
  // Zero here means endedFor did not run, so the worker ended by itself and the silence is counted
  // to now.
  if (end_.silentSeconds == 0) end_.silentSeconds = std::chrono::duration<double>(Clock::now() - heard_).count();
  if (end_.channelFault == ChannelFault::None && reader_.fault() != ChannelFault::None) {
    end_.channelFault = reader_.fault();
    end_.channelDetail = reader_.faultDetail();
  } else if (end_.channelFault == ChannelFault::None && !spokeAfterDeadline_ && reader_.partial() &&
             end_.how == WorkerEnd::How::Exited) {
    // The worker writes each message whole: one cut off at its clean end came from elsewhere.
    end_.channelFault = ChannelFault::Written;
    end_.channelDetail = "a message cut off where the worker ended";
  } else if (end_.how == WorkerEnd::How::Exited && end_.exitCode == kChannelLostExitCode) {
    end_.channelFault = ChannelFault::Closed;
  }
}

}  // namespace ffgl_host
