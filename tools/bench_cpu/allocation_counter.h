// Heap allocations through the global operator new since the process started: a
// frame on the host's render thread should make none.
#pragma once

namespace bench_cpu {

long allocationCount();

}  // namespace bench_cpu
