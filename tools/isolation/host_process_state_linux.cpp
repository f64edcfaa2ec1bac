#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "tools/isolation/host_process_state.h"
#include "tools/isolation/sent_signals_linux.h"

namespace ffgl_host {

namespace {

struct Limit {
  int resource;
  const char* name;
};
// Lowered, each makes a host fail at what it did before (open a file, map a
// texture, start a helper); raised, none does harm.
constexpr Limit kLimits[] = {{RLIMIT_NOFILE, "open files (RLIMIT_NOFILE)"},
                             {RLIMIT_AS, "address space (RLIMIT_AS)"},
                             {RLIMIT_DATA, "data (RLIMIT_DATA)"},
                             {RLIMIT_STACK, "stack (RLIMIT_STACK)"},
                             {RLIMIT_NPROC, "processes (RLIMIT_NPROC)"},
                             {RLIMIT_FSIZE, "file size (RLIMIT_FSIZE)"},
                             {RLIMIT_CPU, "processor time (RLIMIT_CPU)"}};
constexpr std::size_t kLimitCount = sizeof kLimits / sizeof kLimits[0];
// Items after the limits.
constexpr std::size_t kUmask = kLimitCount, kSignalMask = kLimitCount + 1, kDescriptors = kLimitCount + 2;
static_assert(kDescriptors + 1 == HostProcessWatch::kItems, "one item each");
constexpr std::uint64_t kUnknown = ~std::uint64_t(0);
constexpr std::uint64_t kUnlimited = kUnknown - 1;

// The mask as the kernel shows it: umask() can only be read by setting it, which a
// thread of the module's could see half-way.
std::uint64_t fileModeMask() {
  const int file = open("/proc/self/status", O_RDONLY | O_CLOEXEC);
  if (file < 0) return kUnknown;
  char text[4096];
  const ssize_t length = read(file, text, sizeof text - 1);
  close(file);
  if (length <= 0) return kUnknown;
  text[length] = '\0';
  const char* at = std::strstr(text, "\nUmask:");
  if (!at) return kUnknown;
  at += 7;
  while (*at == ' ' || *at == '\t') ++at;
  std::uint64_t mask = 0;
  for (; *at >= '0' && *at <= '7'; ++at) mask = mask * 8 + static_cast<std::uint64_t>(*at - '0');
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
// none, so a failure for any other reason says nothing.
std::uint64_t descriptorsFree() {
  const int probe = open("/dev/null", O_RDONLY | O_CLOEXEC);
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
