#version 410 core
//#include common
//#include key

in vec2 vUV;
out vec4 fragColor;

uniform sampler2D uIn;
uniform vec2 uMaxUV;
uniform int uMatte;
uniform float uThr;
uniform float uSoft;

const int kWholePicture = 5;

// The picture keyed by "Subject Key", premultiplied by its matte. A program built
// with KEY_BY_ALPHA serves only the keys that read alpha alone: "Input Alpha
// (keyed)" keeps the premultiplied texel as it is, which is what unpremultiplying
// and multiplying by the same alpha again comes to, less its rounding, and "Whole
// Picture" makes it opaque and straight. A program for every key runs the colour
// keys' smoothstep and despill on every texel, masked, on a software rasteriser.
vec4 keyed(vec4 c) {
#ifdef KEY_BY_ALPHA
    if (uMatte == kWholePicture) return vec4(unpremul(c).rgb, 1.0);
    return c.a > 1e-5 ? c : vec4(0.0);
#else
    float m = matteOf(c, uMatte, uThr, uSoft);
    vec3 rgb = despill(unpremul(c).rgb, uMatte);
    return vec4(rgb * m, m);
#endif
}

void main() {
    fragColor = keyed(texture(uIn, vUV * uMaxUV));
}
