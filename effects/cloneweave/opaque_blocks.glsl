#version 410 core

out vec4 fragColor;

uniform sampler2D uIn;

// Side of a block in input texels; the copy mask looks blocks up with the same size.
const int kBlock = 8;

// One fragment per block of kBlock x kBlock input texels: 1 when the alpha of every
// texel in it is exactly 1, else 0, so that the copy mask reads a block's answer
// instead of its texels. textureGather hands back the four alphas of a 2 x 2 footprint
// unfiltered; its coordinate is their shared corner, and sixteen footprints cover the
// block, each texel read once. Past the texture's last row or column the footprints
// read its edge texels again (clamp to edge), which lie in the same block.
void main() {
    vec2 size = vec2(textureSize(uIn, 0));
    vec2 origin = floor(gl_FragCoord.xy) * float(kBlock);
    float lowest = 1.0;
    for (int j = 1; j < kBlock; j += 2) {
        for (int i = 1; i < kBlock; i += 2) {
            vec4 a = textureGather(uIn, (origin + vec2(i, j)) / size, 3);
            lowest = min(lowest, min(min(a.x, a.y), min(a.z, a.w)));
        }
    }
    fragColor = vec4(lowest < 1.0 ? 0.0 : 1.0);
}
