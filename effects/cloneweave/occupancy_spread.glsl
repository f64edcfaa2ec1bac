#version 410 core

out vec4 fragColor;

uniform sampler2D uTiles;

// A tile is marked when it or any of its eight neighbours holds a covered texel, so
// that a read anywhere in the tile that reaches up to a whole tile beyond it (a blur
// tap plus its bilinear footprint) finds the mark in the tile it starts from.
void main() {
    ivec2 last = textureSize(uTiles, 0) - 1;
    ivec2 tile = ivec2(gl_FragCoord.xy);
    float covered = 0.0;
    for (int j = -1; j <= 1; ++j) {
        for (int i = -1; i <= 1; ++i) {
            covered = max(covered, texelFetch(uTiles, clamp(tile + ivec2(i, j), ivec2(0), last), 0).r);
        }
    }
    fragColor = vec4(covered);
}
