// What a module may change of the process it runs in that its host relies on and a
// host's own code never expects to change under it: the limits it runs within, its
// file mode mask, its thread's signal mask, and free file descriptors. Looked at
// after every call, so that the call that changed them is named; each change is
// told once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace ffgl_host {

class HostProcessWatch {
 public:
  HostProcessWatch();
  // What changed since the watch began, each item once: "lowered its host's limit
  // of open files (RLIMIT_NOFILE) from 1024 to 16". Allocates nothing while nothing
  // changed (a worker looks between a deleted instance and the call that uses it);
  // what needs a free file descriptor to read is skipped while none is free.
  std::vector<std::string> changes();

  static constexpr std::size_t kItems = 6;

 private:
  std::uint64_t items_[kItems] = {};  // the state when the watch began, item by item
  bool told_[kItems] = {};
};

}  // namespace ffgl_host
