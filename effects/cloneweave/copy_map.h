// Each copy's map from a trail fragment to the point of its frame it reads, as one
// affine map worked out on the CPU: the trail pass then spends a subtraction and
// four multiply-adds per copy and fragment where the steps (offset, aspect, turn,
// scale, pivot) spent three divisions and more.
#pragma once

#include <array>

#include "effects/cloneweave/copy_layout.h"

namespace cloneweave {

// p = M * (gl_FragCoord.xy - from) + shift: M in column order (m00, m10, m01,
// m11), as a GLSL mat2 takes a vec4; `place` holds (from, shift), from a whole
// window coordinate near the one the copy's offset puts on the pivot. The
// fragment's window coordinate goes in whole (its centre, an exact float), so the
// map also folds in the trail texel, and less a whole number it stays exact. Not
// M * xy + shift alone: that shift would be the difference of two terms up to
// 1 / scale each, whose rounding left the source points of small and turned copies
// less exact than the steps'. Two vec4 per copy: a software rasteriser reads a
// copy's entries lane by lane, so each array read costs as much as its arithmetic.
struct CopyMaps {
  std::array<float, 4 * kMaxCopyEntries> matrix{};
  std::array<float, 4 * kMaxCopyEntries> place{};
};

// The maps of the first `copies` entries, from the table's offsets, scales and
// turns and the frame's aspect and texel, in double precision. A table that
// carries no turn (inverseTurn zero, as callers that set only the rotation leave
// it) gets no maps: all zero, which no copy's map can be, so the trail pass takes
// the steps from the rotation instead.
CopyMaps computeCopyMaps(const FrameValues& values, const CopyTable& table, int copies);

}  // namespace cloneweave
