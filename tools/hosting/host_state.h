// One host GL state: a choice for some items of the host-state table, GL's
// defaults for the rest. Drawn from a seed, set on a context, read back and
// compared after a plugin call.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/hosting/host_state_table.h"

namespace hosting {

struct ItemChoice {
  std::size_t item;
  std::size_t choice;  // above 0: choice 0 is the default, which needs no entry
};

struct HostState {
  std::vector<ItemChoice> choices;  // in table order, each item at most once
};

// A state drawn from `seed`: how crowded it is is drawn first, so that some
// states change a handful of items and others most of the table.
HostState randomHostState(const std::vector<HostStateItem>& table, std::uint64_t seed);

// The state keeping only the listed items (indices into state.choices).
HostState subsetOf(const HostState& state, const std::vector<std::size_t>& kept);

enum class StateSide {
  Fuzzed,  // every chosen item
  Clean,   // only the host-defined items: what a clean host with the same output asks for
};

// Sets every item of the table, to its choice in `state` or to its default.
void applyHostState(const std::vector<HostStateItem>& table, const HostState& state, StateSide side);

// One line per item that a plugin call left otherwise than expected: the value
// before the call, or after a frame also the value FFGL lets a frame end with
// where an item has one.
// Empty when everything is as expected.
std::string stateDifferences(const std::vector<HostStateItem>& table, const std::vector<StateValue>& before,
                             const std::vector<StateValue>& after, bool afterFrame);

// "name = value" per chosen item, one per line.
std::string describeHostState(const std::vector<HostStateItem>& table, const HostState& state);

}  // namespace hosting
