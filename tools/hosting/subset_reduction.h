// Reduces a failing set of items to a smallest one that still fails: chunks of
// halving size are dropped while the rest still fails, down to single items, so
// that every item left is needed for the failure.
#pragma once

#include <cstddef>
#include <functional>
#include <vector>

namespace hosting {

using SubsetTest = std::function<bool(const std::vector<std::size_t>& kept)>;

// `fails` is asked about subsets of 0 .. count - 1 (ascending); the whole set is
// taken to fail. Returns the indices kept.
std::vector<std::size_t> smallestFailingSubset(std::size_t count, const SubsetTest& fails);

}  // namespace hosting
