/*
 * Reads resident pages, the second field of /proc/self/statm, times the page size: 1000 pages of
 * 4096 bytes give 4096000.
 */
#include <unistd.h>

#include <cstdio>

#include "tools/isolation/own_memory.h"

namespace ffgl_host {

std::uint64_t ownResidentBytes() {
  std::FILE* statm = std::fopen("/proc/self/statm", "r");
  if (!statm) return 0;
  unsigned long long size = 0, resident = 0;
  const bool read = std::fscanf(statm, "%llu %llu", &size, &resident) == 2;
  std::fclose(statm);
  return read ? resident * static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE)) : 0;
}

}  // namespace ffgl_host
