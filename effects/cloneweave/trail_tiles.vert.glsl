#version 410 core
// The trail pass's geometry. With "uTiles" 0 it is the one triangle over the
// viewport that every pass draws (3 vertices). With "uTiles" 1 it is one point of
// 8 x 8 pixels for each tile of the copy mask (one vertex a tile, row by row from
// the bottom), and a tile whose mask holds no copy is moved outside the viewport,
// so it rasters no fragment. A software rasteriser such as llvmpipe runs every loop
// of the trail shader at least once with all lanes masked, so an empty fragment
// that leaves early still costs about two copies; an empty tile that is never
// rastered costs one texel fetch. Points rather than two triangles a tile: a point
// is an upright square, which covers the rasteriser's 4 x 4 blocks whole, where a
// triangle's diagonal shades the blocks along it twice, half masked each time. The
// pass clears its target first, so the tiles left out hold transparent black, as
// the shader would write there.
uniform sampler2DArray uCopyMask;
uniform int uTiles;
uniform vec2 uTexel;

out vec2 vUV;

// Side of a copy-mask tile in trail texels, as the copy mask draws it.
const int kMaskTile = 8;

void main() {
    if (uTiles == 0) {
        vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
        vUV = p;
        gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
        return;
    }
    int tilesWide = textureSize(uCopyMask, 0).x;
    ivec2 cell = ivec2(gl_VertexID % tilesWide, gl_VertexID / tilesWide);
    // The tile's centre. A tile cut by the target's edge may have its centre beyond
    // it, where the whole point would be clipped: it is drawn about the edge instead,
    // which also covers a few texels of the tile below or beside it, and those come
    // out as that tile's own fragments would write them.
    vec2 p = min((vec2(cell * kMaskTile) + 0.5 * float(kMaskTile)) * uTexel, vec2(1.0));
    bool empty = texelFetch(uCopyMask, ivec3(cell, 0), 0) == vec4(0.0);
    vUV = p;
    gl_PointSize = float(kMaskTile);
    gl_Position = empty ? vec4(-2.0, -2.0, 0.0, 1.0) : vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
