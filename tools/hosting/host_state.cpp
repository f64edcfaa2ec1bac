/*
 * Draws, applies and reports host GL states over a host-state table. A state lists only
 * non-default choices, sorted by item. This lets applyHostState walk the table and the state
 * together in one pass and set every item, with unlisted ones at choice 0. stateDifferences and
 * describeHostState format values through each item's kind.
 */
#include "tools/hosting/host_state.h"

#include "tools/hosting/seeded_random.h"

namespace hosting {

HostState randomHostState(const std::vector<HostStateItem>& table, std::uint64_t seed) {
  SeededRandom random(seed);
  // Out of 16: from one item in sixteen to nearly all of them.
  static constexpr std::uint32_t kCrowding[] = {1, 4, 8, 14};
  // The crowding is the chance out of 16 that each item gets a choice: with 4, an item is chosen
  // when below(16) returns 0 to 3.
  const std::uint32_t crowding = kCrowding[random.below(4)];
  HostState state;
  for (std::size_t i = 0; i < table.size(); ++i) {
    // Watched items have nothing to choose, and draw nothing: the states of the
    // other items stay what each seed always gave.
    const std::size_t choices = table[i].choices.size();
    if (choices < 2 || random.below(16) >= crowding) continue;
    // below(choices - 1) never reaches choices - 1, so the pick runs from 1 to choices - 1. With
    // three choices it is 1 or 2, never the default.
    state.choices.push_back({i, 1 + random.below(static_cast<std::uint32_t>(choices - 1))});
  }
  return state;
}

HostState subsetOf(const HostState& state, const std::vector<std::size_t>& kept) {
  HostState subset;
  // The order follows `kept`; applyHostState's walk only finds entries in ascending item order, so
  // ascending indices keep the subset in table order.
  for (std::size_t index : kept) subset.choices.push_back(state.choices[index]);
  return subset;
}

void applyHostState(const std::vector<HostStateItem>& table, const HostState& state, StateSide side) {
  std::size_t next = 0;
  // Walks the table and state.choices together. `next` only moves forward past entries for earlier
  // items, so the pass is linear and relies on the choices being in ascending item order.
  for (std::size_t i = 0; i < table.size(); ++i) {
    std::size_t choice = 0;
    while (next < state.choices.size() && state.choices[next].item < i) ++next;
    if (next < state.choices.size() && state.choices[next].item == i &&
        (side == StateSide::Fuzzed || table[i].role == ItemRole::HostDefined)) {
      choice = state.choices[next].choice;
    }
    // Every item is applied, defaults included, so nothing from a previous apply carries over.
    table[i].apply(table[i].choices[choice]);
  }
}

std::string stateDifferences(const std::vector<HostStateItem>& table, const std::vector<StateValue>& before,
                             const std::vector<StateValue>& after, bool afterFrame) {
  std::string text;
  for (std::size_t i = 0; i < table.size(); ++i) {
    const HostStateItem& item = table[i];
    // Both vectors are indexed by table position and must hold one entry per item.
    if (after[i] == before[i] || (afterFrame && item.afterFrame && after[i] == *item.afterFrame)) continue;
    text += item.name + ": expected " + formatGlValues(item.kind, before[i]) +
            (afterFrame && item.afterFrame ? " or " + formatGlValues(item.kind, *item.afterFrame) : std::string()) +
            ", found " + formatGlValues(item.kind, after[i]) + "\n";
  }
  return text;
}

std::string describeHostState(const std::vector<HostStateItem>& table, const HostState& state) {
  std::string text;
  for (const ItemChoice& c : state.choices) {
    // c.item and c.choice index this table and that item's choices, so the state must have been
    // drawn from the same table.
    const HostStateItem& item = table[c.item];
    text += item.name + " = " + formatGlValues(item.kind, item.choices[c.choice]) + "\n";
  }
  return text;
}

}  // namespace hosting
