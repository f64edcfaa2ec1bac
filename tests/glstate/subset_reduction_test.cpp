/*
 * Checks hosting::smallestFailingSubset against predicates that hold exactly when a subset
 * contains a known set of indices. The result must equal those indices in ascending order, and it
 * must be empty when even the empty subset satisfies the predicate.
 */
#include "tools/hosting/subset_reduction.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// True when every needed index appears in kept; an empty needed list is always contained.
bool containsAll(const std::vector<std::size_t>& kept, const std::vector<std::size_t>& needed) {
  return std::all_of(needed.begin(), needed.end(), [&](std::size_t n) {
    return std::find(kept.begin(), kept.end(), n) != kept.end();
  });
}

TEST(SmallestFailingSubset, KeepsExactlyTheItemsTheFailureNeeds) {
  const struct {
    const char* name;
    std::size_t count;
    std::vector<std::size_t> needed;
  } cases[] = {
      {"one item of forty", 40, {17}},
      {"two items far apart", 33, {0, 32}},
      {"three neighbours", 9, {3, 4, 5}},
      {"all of them", 5, {0, 1, 2, 3, 4}},
      {"a single item set", 1, {0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto kept = hosting::smallestFailingSubset(
        c.count, [&](const std::vector<std::size_t>& subset) { return containsAll(subset, c.needed); });
    // EXPECT_EQ compares vectors element by element, so the order of the kept indices must match
    // the ascending order of needed.
    EXPECT_EQ(kept, c.needed);
  }
}

TEST(SmallestFailingSubset, EndsEmptyWhenNothingIsNeeded) {
  // The predicate holds for every subset, the empty one included, so no item is needed.
  const auto kept = hosting::smallestFailingSubset(12, [](const std::vector<std::size_t>&) { return true; });
  EXPECT_TRUE(kept.empty());
}

}  // namespace
