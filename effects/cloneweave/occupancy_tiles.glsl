#version 410 core

out vec4 fragColor;

uniform sampler2DArray uHist;
uniform int uLayer;

// Side of an occupancy tile in history texels; the trail program looks tiles up
// with the same size.
const int kTile = 8;

// One fragment per tile of one history layer: 1 when any of its texels has an alpha
// above 0. textureGather hands back the four texels of a 2 x 2 footprint unfiltered,
// so a faint texel is never averaged away; sixteen footprints cover the tile. A
// footprint that reaches past the layer's edge reads edge texels again.
void main() {
    vec2 size = vec2(textureSize(uHist, 0).xy);
    vec2 origin = floor(gl_FragCoord.xy) * float(kTile);
    float covered = 0.0;
    for (int j = 1; j < kTile; j += 2) {
        for (int i = 1; i < kTile; i += 2) {
            vec4 a = textureGather(uHist, vec3((origin + vec2(i, j)) / size, float(uLayer)), 3);
            covered = max(covered, max(max(a.x, a.y), max(a.z, a.w)));
        }
    }
    fragColor = vec4(covered > 0.0 ? 1.0 : 0.0);
}
