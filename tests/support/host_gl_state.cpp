/*
 * Puts the shared GL context back to the first choice of every host-state table item except the
 * viewport and scissor box, and compares two GL state snapshots for tests.
 */
#include "tests/support/host_gl_state.h"

#include <vector>

#include "tools/hosting/host_state_table.h"

namespace testing_support {

void applyFfglDefaultGlState() {
  GLint viewport[4] = {};
  glGetIntegerv(GL_VIEWPORT, viewport);
  hosting::HostStateObjects objects;
  // The table is built for the current viewport's width and height, elements 2 and 3 of
  // GL_VIEWPORT.
  objects.width = static_cast<std::uint32_t>(viewport[2]);
  objects.height = static_cast<std::uint32_t>(viewport[3]);
  const std::vector<hosting::HostStateItem> table = hosting::hostStateTable(objects);
  for (const hosting::HostStateItem& item : table) {
    // The viewport and scissor box are the test's own, like a host's.
    if (item.name != "viewport" && item.name != "scissor box") item.apply(item.choices[0]);
  }
}

::testing::AssertionResult sameGlState(const hosting::GlStateSnapshot& before, const hosting::GlStateSnapshot& after) {
  if (before == after) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "GL state changed:\n" << hosting::describeDifferences(before, after);
}

}  // namespace testing_support
