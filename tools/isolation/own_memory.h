// The resident memory of the calling process: what a worker reads around its runs
// of frames to see a plugin that keeps what it allocates.
#pragma once

#include <cstdint>

namespace ffgl_host {

// Bytes in physical memory now; 0 when the system does not say.
std::uint64_t ownResidentBytes();

}  // namespace ffgl_host
