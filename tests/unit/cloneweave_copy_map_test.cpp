#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>

#include "effects/cloneweave/copy_map.h"

namespace {

// Copy k's map applied to the window coordinate (x, y).
std::array<double, 2> mapped(const cloneweave::CopyMaps& maps, int k, double x, double y) {
  const auto i = static_cast<std::size_t>(k);
  const double dx = x - maps.place[4 * i], dy = y - maps.place[4 * i + 1];
  return {maps.matrix[4 * i] * dx + maps.matrix[4 * i + 2] * dy + maps.place[4 * i + 2],
          maps.matrix[4 * i + 1] * dx + maps.matrix[4 * i + 3] * dy + maps.place[4 * i + 3]};
}

// The steps the map stands for, in double: offset and pivot off, x by the aspect,
// the inverse turn, x back, the scale (at least 0.05) undone, the pivot back on.
std::array<double, 2> stepped(const cloneweave::FrameValues& values, const cloneweave::CopyTable& table, int k,
                              double x, double y) {
  const auto i = static_cast<std::size_t>(k);
  const double u = x * values.texel[0], v = y * values.texel[1];
  const double px = (u - table.offset[2 * i] - values.pivot[0]) * values.aspect;
  const double py = v - table.offset[2 * i + 1] - values.pivot[1];
  const double c = table.inverseTurn[2 * i], s = table.inverseTurn[2 * i + 1];
  const double scale = std::max(static_cast<double>(table.scale[i]), 0.05);
  return {(c * px - s * py) / values.aspect / scale + values.pivot[0], (s * px + c * py) / scale + values.pivot[1]};
}

TEST(CopyMapTest, EachCopysMapSendsEveryFragmentWhereTheStepsSendIt) {
  cloneweave::FrameValues values;
  values.aspect = 1920.0f / 1080.0f;
  values.pivot = {0.5f, 0.8f};
  values.texel = {1.0f / 1920.0f, 1.0f / 1080.0f};
  cloneweave::CopyTable table;
  const struct {
    float x, y, rotation, scale;
  } copies[] = {
      {0.06f, 0.0f, 0.0f, 1.0f}, {-0.3f, 0.12f, 0.25f, 1.4f}, {0.0f, 0.04f, -1.9f, 0.6f}, {0.2f, -0.1f, 3.1f, 0.01f}};
  const int count = static_cast<int>(std::size(copies));
  for (int k = 0; k < count; ++k) {
    const auto i = static_cast<std::size_t>(k);
    table.offset[2 * i] = copies[k].x;
    table.offset[2 * i + 1] = copies[k].y;
    table.scale[i] = copies[k].scale;
    table.inverseTurn[2 * i] = std::cos(-copies[k].rotation);
    table.inverseTurn[2 * i + 1] = std::sin(-copies[k].rotation);
  }
  const cloneweave::CopyMaps maps = cloneweave::computeCopyMaps(values, table, count);
  for (int k = 0; k < count; ++k) {
    for (const auto& at : {std::array<double, 2>{0.5, 0.5}, {1919.5, 0.5}, {0.5, 1079.5}, {960.5, 700.5}}) {
      const std::array<double, 2> want = stepped(values, table, k, at[0], at[1]);
      const std::array<double, 2> got = mapped(maps, k, at[0], at[1]);
      // Floats of the map's entries: a few parts in 10^7 of the source point's span.
      EXPECT_NEAR(got[0], want[0], 2e-5) << "copy " << k << " at " << at[0] << "," << at[1];
      EXPECT_NEAR(got[1], want[1], 2e-5) << "copy " << k << " at " << at[0] << "," << at[1];
    }
  }
  // Entries past the copies stay zero.
  EXPECT_EQ(maps.matrix[4 * count], 0.0f);
}

TEST(CopyMapTest, ATableWithoutTurnsGetsNoMaps) {
  cloneweave::CopyTable table;
  table.scale[0] = 1.0f;
  table.rotation[0] = 0.5f;
  const cloneweave::CopyMaps maps = cloneweave::computeCopyMaps(cloneweave::FrameValues{}, table, 1);
  for (float entry : maps.matrix) EXPECT_EQ(entry, 0.0f);
  for (float entry : maps.place) EXPECT_EQ(entry, 0.0f);
}

}  // namespace
