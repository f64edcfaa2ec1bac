#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "tools/isolation/host_process_state.h"
#include "tools/isolation/sent_signals_linux.h"

namespace ffgl_host {

namespace {

struct Limit {
  int resource;
  const char* name;
};
// Lowered, each makes a host fail at what it did before (open a file, map a
// texture); raised, none does harm. Each is a system call after every plugin call,
// so only the limits a host runs into are watched.
constexpr Limit kLimits[] = {{RLIMIT_NOFILE, "open files (RLIMIT_NOFILE)"},
                             {RLIMIT_AS, "address space (RLIMIT_AS)"},
                             {RLIMIT_DATA, "data (RLIMIT_DATA)"}};
constexpr std::size_t kLimitCount = sizeof kLimits / sizeof kLimits[0];
// Items after the limits.
constexpr std::size_t kUmask = kLimitCount, kSignalMask = kLimitCount + 1, kDescriptors = kLimitCount + 2;
static_assert(kDescriptors + 1 == HostProcessWatch::kItems, "one item each");
constexpr std::uint64_t kUnknown = ~std::uint64_t(0);
constexpr std::uint64_t kUnlimited = kUnknown - 1;

// Read by setting it and putting it back at once: reading /proc/self/status
// instead would cost a host tens of microseconds on every call.
std::uint64_t fileModeMask() {
  const mode_t mask = umask(0);
  umask(mask);
  return mask;
}

// Signals 1 to 64, one bit each.
std::uint64_t blockedSignals() {
  sigset_t blocked;
  sigemptyset(&blocked);
  pthread_sigmask(SIG_BLOCK, nullptr, &blocked);
  std::uint64_t bits = 0;
  for (int number = 1; number <= SIGRTMAX && number <= 64; ++number) {
    if (sigismember(&blocked, number) == 1) bits |= std::uint64_t(1) << (number - 1);
  }
  return bits;
}

// 1 while another file could be opened: the limit reached is the only way to have
// none, so a failure for any other reason says nothing. A copy of a standard stream
// costs less than opening a file, where one is still open.
std::uint64_t descriptorsFree() {
  int probe = -1;
  for (int stream = 0; stream < 3 && probe < 0; ++stream) {
    probe = fcntl(stream, F_DUPFD_CLOEXEC, 0);
    if (probe < 0 && errno == EMFILE) return 0;
  }
  if (probe < 0) probe = open("/dev/null", O_RDONLY | O_CLOEXEC);
  if (probe >= 0) close(probe);
  return probe < 0 && errno == EMFILE ? 0 : 1;
}

void readItems(std::uint64_t (&items)[HostProcessWatch::kItems]) {
  for (std::size_t i = 0; i < kLimitCount; ++i) {
    rlimit value{};
    items[i] = getrlimit(kLimits[i].resource, &value) != 0 ? kUnknown
               : value.rlim_cur == RLIM_INFINITY          ? kUnlimited
                                                          : static_cast<std::uint64_t>(value.rlim_cur);
  }
  items[kUmask] = fileModeMask();
  items[kSignalMask] = blockedSignals();
  items[kDescriptors] = descriptorsFree();
}

std::string limitText(std::uint64_t value) { return value == kUnlimited ? "unlimited" : std::to_string(value); }

std::string octal(std::uint64_t value) {
  std::string text;
  for (int shift = 9; shift >= 0; shift -= 3) text += static_cast<char>('0' + ((value >> shift) & 7));
  return text;
}

std::string signalNames(std::uint64_t bits) {
  std::string names;
  for (int number = 1; number <= 64; ++number) {
    if (bits & (std::uint64_t(1) << (number - 1))) names += (names.empty() ? "" : ", ") + signalName(number);
  }
  return names.empty() ? "none" : names;
}

}  // namespace

HostProcessWatch::HostProcessWatch() { readItems(items_); }

std::vector<std::string> HostProcessWatch::changes() {
  std::uint64_t now[kItems];
  readItems(now);
  std::vector<std::string> changes;
  for (std::size_t item = 0; item < kItems; ++item) {
    const std::uint64_t before = items_[item], after = now[item];
    if (told_[item] || before == after || before == kUnknown || after == kUnknown) continue;
    std::string change;
    if (item < kLimitCount && after < before) {
      change = std::string("lowered its host's limit of ") + kLimits[item].name + " from " + limitText(before) +
               " to " + limitText(after);
    } else if (item == kUmask) {
      change = "changed its host's file mode mask (umask) from " + octal(before) + " to " + octal(after);
    } else if (item == kSignalMask) {
      change = "changed its host's signal mask (blocked now: " + signalNames(after) + ")";
    } else if (item == kDescriptors && after == 0) {
      change = "left its host's process no file descriptor free (its limit of open files reached)";
    }
    if (change.empty()) continue;
    told_[item] = true;
    changes.push_back(change);
  }
  return changes;
}

}  // namespace ffgl_host
