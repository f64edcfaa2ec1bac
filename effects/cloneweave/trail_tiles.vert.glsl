#version 410 core
// The trail pass's geometry. With "uTiles" 0 it is the one triangle over the
// viewport that every pass draws (3 vertices). With "uTiles" 1 it is two triangles
// for each tile of 8 x 8 trail texels that the copy mask gives any copy, 6 vertices
// a tile, row by row from the bottom; a tile with none is collapsed to a point
// outside the viewport and rasters no fragment. A software rasteriser such as
// llvmpipe runs every loop of the trail shader at least once with all lanes
// masked, so an empty fragment that leaves early still costs about two copies;
// an empty tile that is never rastered costs one texel fetch per vertex. The pass
// clears its target first, so those tiles hold transparent black, as the shader
// would write there.
out vec2 vUV;

uniform sampler2DArray uCopyMask;
uniform int uTiles;
uniform vec2 uTexel;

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
    int tile = gl_VertexID / 6;
    int corner = gl_VertexID - tile * 6;
    ivec2 cell = ivec2(tile % tilesWide, tile / tilesWide);
    // Corners (0, 0), (1, 0), (0, 1) and (0, 1), (1, 0), (1, 1).
    ivec2 offset = ivec2(corner == 1 || corner == 4 || corner == 5 ? 1 : 0,
                         corner == 2 || corner == 3 || corner == 5 ? 1 : 0);
    vec2 p = min(vec2((cell + offset) * kMaskTile) * uTexel, vec2(1.0));
    bool empty = texelFetch(uCopyMask, ivec3(cell, 0), 0) == vec4(0.0);
    vUV = p;
    gl_Position = empty ? vec4(-2.0, -2.0, 0.0, 1.0) : vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
