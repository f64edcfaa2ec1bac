#include "effects/cloneweave/copy_map.h"

#include <algorithm>
#include <cmath>

namespace cloneweave {

CopyMaps computeCopyMaps(const FrameValues& values, const CopyTable& table, int copies) {
  CopyMaps maps;
  if (table.inverseTurn[0] == 0.0f && table.inverseTurn[1] == 0.0f) return maps;
  const double aspect = values.aspect;
  const double texelX = values.texel[0], texelY = values.texel[1];
  for (int k = 0; k < std::clamp(copies, 0, kMaxCopyEntries); ++k) {
    const auto i = static_cast<std::size_t>(k);
    const double c = table.inverseTurn[2 * i], s = table.inverseTurn[2 * i + 1];
    // The trail pass never shrinks a copy below 5 % of the frame.
    const double inverseScale = 1.0 / std::max(static_cast<double>(table.scale[i]), 0.05);
    // Turned in aspect-corrected space: x scaled by the aspect before the turn and
    // back after it, then divided by the copy's scale.
    const double m00 = c * inverseScale, m01 = -s / aspect * inverseScale;
    const double m10 = s * aspect * inverseScale, m11 = c * inverseScale;
    // p = M (uv - offset - pivot) + pivot, uv = xy * texel.
    const double fromX = table.offset[2 * i] + values.pivot[0], fromY = table.offset[2 * i + 1] + values.pivot[1];
    maps.matrix[4 * i] = static_cast<float>(m00 * texelX);
    maps.matrix[4 * i + 1] = static_cast<float>(m10 * texelX);
    maps.matrix[4 * i + 2] = static_cast<float>(m01 * texelY);
    maps.matrix[4 * i + 3] = static_cast<float>(m11 * texelY);
    // The pivot's window coordinate split into a whole number, which a fragment's
    // centre (a half) less it leaves exact, and the rest, folded into the shift
    // with the pivot: no term of the fragment's sum is larger than its result
    // by more than the copy's magnification of half a texel.
    const double wholeX = std::round(fromX / texelX), wholeY = std::round(fromY / texelY);
    const double restX = fromX - wholeX * texelX, restY = fromY - wholeY * texelY;
    maps.place[4 * i] = static_cast<float>(wholeX);
    maps.place[4 * i + 1] = static_cast<float>(wholeY);
    maps.place[4 * i + 2] = static_cast<float>(values.pivot[0] - (m00 * restX + m01 * restY));
    maps.place[4 * i + 3] = static_cast<float>(values.pivot[1] - (m10 * restX + m11 * restY));
  }
  return maps;
}

}  // namespace cloneweave
