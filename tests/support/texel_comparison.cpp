/*
 * Compares two texel lists of equal length component by component within a tolerance, and on
 * failure reports how many differ and prints the lowest-indexed one at nine significant digits.
 */
#include "tests/support/texel_comparison.h"

#include <iomanip>
#include <sstream>
#include <string>

namespace testing_support {

namespace {

// Enough digits that two floats which differ print apart.
std::string text(const Rgba& texel) {
  std::ostringstream out;
  out << std::setprecision(9) << "(" << texel[0] << ", " << texel[1] << ", " << texel[2] << ", " << texel[3] << ")";
  return out.str();
}

}  // namespace

testing::AssertionResult texelsMatch(const std::vector<Rgba>& got, const std::vector<Rgba>& want, float tolerance) {
  // Lists of different lengths fail before any texel is compared.
  if (got.size() != want.size()) {
    return testing::AssertionFailure() << got.size() << " texels against " << want.size();
  }
  std::size_t differing = 0, first = 0;
  // Counting down means the last index stored is the lowest differing one: differences at 7 and 3
  // leave first at 3.
  for (std::size_t t = got.size(); t-- > 0;) {
    if (rgbaNear(got[t], want[t], tolerance)) continue;
    ++differing;
    first = t;
  }
  if (differing == 0) return testing::AssertionSuccess();
  return testing::AssertionFailure() << differing << " of " << got.size() << " texels differ by more than "
                                     << tolerance << "; the first, texel " << first << ": " << text(got[first])
                                     << " against " << text(want[first]);
}

}  // namespace testing_support
