/*
 * Removes runs of kept indices for as long as the test still fails without them, passing over each
 * run the failure needs.
 */
#include "tools/hosting/subset_reduction.h"

namespace hosting {

std::vector<std::size_t> smallestFailingSubset(std::size_t count, const SubsetTest& fails) {
  std::vector<std::size_t> kept;
  for (std::size_t i = 0; i < count; ++i) kept.push_back(i);
  // Chunks start at (count + 1) / 2 and halve: count 8 tries 4, 2, 1 and count 5 tries 3, 1; count
  // 0 skips the loop and returns an empty set.
  for (std::size_t chunk = (count + 1) / 2; chunk >= 1 && !kept.empty(); chunk /= 2) {
    std::size_t start = 0;
    while (start < kept.size()) {
      // The candidate is kept without positions start .. end - 1, and the last chunk may be
      // shorter.
      std::vector<std::size_t> candidate(kept.begin(), kept.begin() + static_cast<std::ptrdiff_t>(start));
      const std::size_t end = start + chunk < kept.size() ? start + chunk : kept.size();
      candidate.insert(candidate.end(), kept.begin() + static_cast<std::ptrdiff_t>(end), kept.end());
      if (fails(candidate)) {
        kept = candidate;  // the same start now names the next chunk
      } else {
        start = end;
      }
    }
    if (chunk == 1) break;
  }
  return kept;
}

}  // namespace hosting
