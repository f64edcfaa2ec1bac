#version 410 core

out vec4 fragColor;

uniform sampler2DArray uOccupancy;
uniform int uCopies;
uniform float uLayer[32];
uniform vec2 uOff[32];
uniform float uScale[32];
uniform float uRot[32];
uniform vec2 uTurn[32];
uniform vec2 uPivot;
uniform float uAspect;
uniform vec2 uTexel;
// The live picture as the final pass samples it, and whether its front copy covers
// the trail: 1 when the final pass lays the live copy over the trail with the
// opacity of "Subject Key" "Input Alpha (keyed)" (uMatte 0) or "Whole Picture" (5).
uniform sampler2D uIn;
uniform vec2 uMaxUV;
uniform int uMatte;
uniform int uFrontCovers;
// Per block of kBlock x kBlock input texels, 1 when every alpha in it is exactly 1
// (drawn by opaque_blocks.glsl for "Input Alpha (keyed)").
uniform sampler2D uOpaqueBlocks;

const int kMaxCopies = 32;
// Side of a tile in history texels, as the occupancy passes draw them.
const int kTile = 8;
// A copy whose source region spans more occupancy tiles than this along a side is
// taken as present without looking.
const int kMostTiles = 4;
// Side of a block of uOpaqueBlocks in input texels, as opaque_blocks.glsl draws them.
const int kBlock = 8;

// The trail program's map from an output coordinate into copy k's frame, step by step.
vec2 copySourceCoord(int k, vec2 uv, bool turnGiven) {
  vec2 p = uv - uOff[k] - uPivot;
  p.x *= uAspect;
  vec2 cs = turnGiven ? uTurn[k] : vec2(cos(-uRot[k]), sin(-uRot[k]));
  p = vec2(cs.x * p.x - cs.y * p.y, cs.y * p.x + cs.x * p.y);
  p.x /= uAspect;
  return p / max(uScale[k], 0.05) + uPivot;
}

// Whether any marked occupancy tile of copy k's layer lies under the image of the
// output rectangle lo..hi. The map is affine, so the image lies within the box of
// its corners' images; the fragments' own source points lie inside it by at least
// a fraction of a texel, far beyond rounding.
bool regionOccupied(int k, vec2 lo, vec2 hi, ivec2 tiles, bool turnGiven) {
  vec2 a = copySourceCoord(k, lo, turnGiven);
  vec2 b = copySourceCoord(k, vec2(hi.x, lo.y), turnGiven);
  vec2 c = copySourceCoord(k, vec2(lo.x, hi.y), turnGiven);
  vec2 d = copySourceCoord(k, hi, turnGiven);
  vec2 low = min(min(a, b), min(c, d));
  vec2 high = max(max(a, b), max(c, d));
  if (high.x < 0.0 || high.y < 0.0 || low.x > 1.0 || low.y > 1.0) return false;
  vec2 toTile = 1.0 / (uTexel * float(kTile));
  ivec2 first = clamp(ivec2(floor(max(low, 0.0) * toTile)), ivec2(0), tiles - 1);
  ivec2 last = clamp(ivec2(floor(min(high, 1.0) * toTile)), ivec2(0), tiles - 1);
  if (last.x - first.x >= kMostTiles || last.y - first.y >= kMostTiles) return true;
  int layer = int(uLayer[k]);
  for (int y = first.y; y <= last.y; ++y) {
    for (int x = first.x; x <= last.x; ++x) {
      if (texelFetch(uOccupancy, ivec3(x, y, layer), 0).r > 0.0) return true;
    }
  }
  return false;
}

// Whether the final pass shows none of this tile's trail texels: every output pixel
// whose trail sample reads one of them has a front copy of opacity exactly 1, which
// the final pass lays over trail and background alike, so what the trail holds there
// changes no byte. That holds when the matte is 1 for every input texel the pixel's
// sample blends: "Whole Picture" everywhere, "Input Alpha (keyed)" where the input's
// alpha is 1 (a blend of equal texels is that texel, as every filter gives it).
// The trail texels of the tile are read by output coordinates within a trail texel
// of it, and those sample input texels within one of their own; one more of each
// leaves room for rounding.
bool coveredByFrontCopy(vec2 lo, vec2 hi) {
  if (uFrontCovers == 0) return false;
  if (uMatte == 5) return true;
  vec2 size = vec2(textureSize(uIn, 0));
  ivec2 first = ivec2(floor((lo - uTexel) * uMaxUV * size - 0.5)) - 1;
  ivec2 last = ivec2(floor((hi + uTexel) * uMaxUV * size - 0.5)) + 2;
  first = clamp(first, ivec2(0), ivec2(size) - 1);
  last = clamp(last, ivec2(0), ivec2(size) - 1);
  // The blocks that hold these texels, each 1 when all of its texels have alpha 1:
  // they hold a few texels more than the footprint, so a tile next to a texel below 1
  // may keep its copies, which the trail then draws exactly as it would without
  // the cover. The loops stop at the first block below 1.
  ivec2 firstBlock = first / kBlock;
  ivec2 lastBlock = last / kBlock;
  for (int y = firstBlock.y; y <= lastBlock.y; ++y) {
    for (int x = firstBlock.x; x <= lastBlock.x; ++x) {
      if (texelFetch(uOpaqueBlocks, ivec2(x, y), 0).r < 0.5) return false;
    }
  }
  return true;
}

// One fragment per tile of 8 x 8 trail texels: bit k set when copy k may add
// anything to a texel of the tile that the final pass shows, the 32 bits in the four bytes of an RGBA8 texel,
// lowest first.
void main() {
  bool turnGiven = uTurn[0] != vec2(0.0);
  ivec2 tiles = textureSize(uOccupancy, 0).xy;
  vec2 lo = floor(gl_FragCoord.xy) * float(kTile) * uTexel;
  vec2 hi = min(lo + float(kTile) * uTexel, vec2(1.0));
  uint bits = 0u;
  int count = coveredByFrontCopy(lo, hi) ? 0 : clamp(uCopies, 0, kMaxCopies);
  for (int k = 0; k < count; ++k) {
    if (regionOccupied(k, lo, hi, tiles, turnGiven)) bits |= 1u << uint(k);
  }
  fragColor = vec4(uvec4(bits, bits >> 8u, bits >> 16u, bits >> 24u) & 255u) / 255.0;
}
