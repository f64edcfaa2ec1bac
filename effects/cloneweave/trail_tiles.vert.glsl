#version 410 core
// The trail pass's geometry (its fragments find their place from gl_FragCoord, so
// no coordinate is passed on). With "uTiles" 0 it is the one triangle over the
// viewport that every pass draws (3 vertices). With "uTiles" 1 it is one point for
// each square of 8 x 8 copy-mask tiles (64 x 64 trail texels; one vertex a square,
// row by row from the bottom), and a square whose mask holds no copy in any of its
// tiles is moved outside the viewport, so it rasters no fragment. A software
// rasteriser such as llvmpipe runs every loop of the trail shader at least once
// with all lanes masked, so an empty fragment that leaves early still costs about
// two copies; a square that is never rastered costs 64 texel fetches of one
// vertex. Points rather than triangles: a point is an upright square, which covers
// the rasteriser's 4 x 4 blocks (and at 64 texels its 64 x 64 bins) whole, where a
// triangle's diagonal shades the blocks along it twice, half masked each time;
// squares of single tiles cost more per point than they save on llvmpipe. The pass
// clears its target first, so what is left out holds transparent black, as the
// shader would write there.
uniform sampler2DArray uCopyMask;
uniform int uTiles;
uniform vec2 uTexel;

// Side of a copy-mask tile in trail texels, as the copy mask draws it.
const int kMaskTile = 8;
// Copy-mask tiles along each side of one point (kTrailPointTiles in copy_mask.h).
const int kPointTiles = 8;

void main() {
    if (uTiles == 0) {
        vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
        gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
        return;
    }
    ivec2 tiles = textureSize(uCopyMask, 0).xy;
    int pointsWide = (tiles.x + kPointTiles - 1) / kPointTiles;
    ivec2 first = ivec2(gl_VertexID % pointsWide, gl_VertexID / pointsWide) * kPointTiles;
    ivec2 last = min(first + kPointTiles, tiles) - 1;
    bool empty = true;
    for (int y = first.y; y <= last.y; ++y) {
        for (int x = first.x; x <= last.x; ++x) {
            empty = empty && texelFetch(uCopyMask, ivec3(x, y, 0), 0) == vec4(0.0);
        }
    }
    // The square's centre. A square cut by the target's edge may have its centre
    // beyond it, where the whole point would be clipped: it is drawn about the edge
    // instead, which also covers texels of the square below or beside it, and those
    // come out as their own fragments would write them (each reads its own tile).
    float side = float(kMaskTile * kPointTiles);
    vec2 p = min((vec2(first * kMaskTile) + 0.5 * side) * uTexel, vec2(1.0));
    gl_PointSize = side;
    gl_Position = empty ? vec4(-2.0, -2.0, 0.0, 1.0) : vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
