/*
 * Tracks the identifiers plugMain handed out and chooses one for each call. added and removed keep
 * live_ and a short stale_ list in step with instantiation and deinstantiation. pick turns one
 * input byte into an identifier: its low four bits choose the kind and its high four the slot.
 */
#include "tests/fuzz/instance_book.h"

#include <algorithm>
#include <cstdint>

namespace fuzz {

namespace {

constexpr std::size_t kMaxStale = 8;

}  // namespace

bool InstanceBook::isLive(ffgl::FFInstanceID id) const {
  return id && std::find(live_.begin(), live_.end(), id) != live_.end();
}

ffgl::FFInstanceID InstanceBook::pick(FuzzInput& input) {
  const std::uint8_t choice = input.byte();
  const std::size_t slot = choice >> 4;
  // Low-nibble values 4..15 all choose a live instance, so 12 of 16 choices aim at one whenever
  // any exist. Case 3 stays within the first 16 bytes of notAnInstance_.
  switch (choice & 15) {
    case 0:
      return nullptr;
    case 1:
      if (!stale_.empty()) return stale_[slot % stale_.size()];
      return nullptr;
    case 2:
      return reinterpret_cast<ffgl::FFInstanceID>(static_cast<std::uintptr_t>(input.u64()));
    case 3:
      return notAnInstance_ + slot % sizeof notAnInstance_;
    default:
      return live_.empty() ? nullptr : live_[slot % live_.size()];
  }
}

void InstanceBook::added(ffgl::FFInstanceID id) {
  // The allocator may hand out an address a stale identifier still names.
  stale_.erase(std::remove(stale_.begin(), stale_.end(), id), stale_.end());
  live_.push_back(id);
}

void InstanceBook::removed(ffgl::FFInstanceID id) {
  live_.erase(std::remove(live_.begin(), live_.end(), id), live_.end());
  // At most kMaxStale identifiers are kept, and the oldest is dropped first.
  if (stale_.size() >= kMaxStale) stale_.erase(stale_.begin());
  stale_.push_back(id);
}

}  // namespace fuzz
