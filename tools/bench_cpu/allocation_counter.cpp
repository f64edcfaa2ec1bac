/*
 * Replaces the global scalar and array operator new and the matching deletes. Each allocation
 * through them bumps one relaxed atomic counter before going to malloc, and allocationCount reads
 * that counter.
 */
#include "tools/bench_cpu/allocation_counter.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<long> allocations{0};

}  // namespace

void* operator new(std::size_t size) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  // malloc(0) may return null, so a zero-byte request asks for one byte; a null from malloc then
  // throws std::bad_alloc.
  if (void* memory = std::malloc(size != 0 ? size : 1)) return memory;
  throw std::bad_alloc();
}

void* operator new[](std::size_t size) { return operator new(size); }
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }

namespace bench_cpu {

long allocationCount() { return allocations.load(std::memory_order_relaxed); }

}  // namespace bench_cpu
