#include <windows.h>
// psapi.h needs the types of windows.h first.
#include <psapi.h>

#include "tools/isolation/own_memory.h"

namespace ffgl_host {

std::uint64_t ownResidentBytes() {
  PROCESS_MEMORY_COUNTERS memory{};
  if (!GetProcessMemoryInfo(GetCurrentProcess(), &memory, sizeof memory)) return 0;
  return memory.WorkingSetSize;
}

}  // namespace ffgl_host
