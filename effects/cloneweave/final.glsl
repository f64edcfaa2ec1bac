#version 410 core
//#include common
//#include look

in vec2 vUV;
out vec4 fragColor;

uniform sampler2D uIn;
uniform sampler2D uTrail;
uniform vec2 uMaxUV;
uniform int uMatte;
uniform float uThr;
uniform float uSoft;
uniform int uBg;
uniform vec3 uBgColor;
uniform int uLook;
uniform vec3 uTint;
uniform float uTime;
uniform int uOldestFront;
uniform float uGlow;
uniform float uMix;

// "Front Copy" is compiled in, one program per choice: llvmpipe runs both sides of a
// branch on a uniform, so choosing it at run time costs the styled copy's ten looks
// on every pixel. A build that does not define it fails rather than fall back.
//#include front copy
#ifndef FRONT_COPY
#error FRONT_COPY must be defined: the front copy mode of this program, 0 to 2
#endif

const int kLookGlowOutline = 7;
const int kWholePicture = 5;

// The live picture's matte and straight colour. A program built with KEY_BY_ALPHA
// serves only the keys that read alpha alone ("Input Alpha (keyed)", "Whole
// Picture"), for which matteOf comes to the alpha or 1 and despill changes nothing:
// a program for every key runs the colour keys' smoothstep and despill on every
// pixel, masked, on a software rasteriser.
float liveMatte(vec4 src) {
#ifdef KEY_BY_ALPHA
    return uMatte == kWholePicture ? 1.0 : unpremul(src).a;
#else
    return matteOf(src, uMatte, uThr, uSoft);
#endif
}

vec3 liveColour(vec4 src) {
#ifdef KEY_BY_ALPHA
    return unpremul(src).rgb;
#else
    return despill(unpremul(src).rgb, uMatte);
#endif
}

// A program built with INPUT_BACKGROUND serves only "Input Background": the other
// five cost a software rasteriser a fifth of the pass, masked, on every pixel.
vec4 background(vec4 src, float m) {
#ifdef INPUT_BACKGROUND
    return src * (1.0 - m);
#else
    if (uBg == 0) return src * (1.0 - m);
    if (uBg == 1) return vec4(0.0, 0.0, 0.0, 1.0);
    if (uBg == 2) return vec4(0.0);
    if (uBg == 3) return vec4(mix(vec3(0.03, 0.02, 0.3), vec3(0.3, 0.04, 0.55), vUV.y), 1.0);
    if (uBg == 4) return vec4(uBgColor, 1.0);
    return src;
#endif
}

// A program built with PLAIN serves only frames with the live picture in front of
// the copies, no glow and "Mix" at 1: the order's selects, the glow's test and cap
// and the mix with the input cost a software rasteriser a tenth of the pass on
// every pixel, masked. They come to exactly what the plain program draws, but for
// the mix at 1, whose rounding the plain program leaves out.
bool liveInFront() {
#ifdef PLAIN
    return true;
#else
    return uOldestFront == 0;
#endif
}

float glow() {
#ifdef PLAIN
    return 0.0;
#else
    return uGlow;
#endif
}

vec4 mixedWithInput(vec4 src, vec4 o) {
#ifdef PLAIN
    return o;
#else
    return mix(src, o, uMix);
#endif
}

// The live copy is never drawn as an outline: outlines need the history's neighbours.
vec4 frontCopy(vec3 rgb, float m) {
    if (FRONT_COPY == 0) return vec4(rgb * m, m);
    if (FRONT_COPY == 1) {
        int look = uLook == kLookGlowOutline ? 0 : uLook;
        vec3 c = lookColor(look, rgb, 0.0, 0.0, uTime, uTint);
        return vec4(clamp(c, 0.0, 1.0) * m, m);
    }
    return vec4(0.0);
}

void main() {
    vec4 src = texture(uIn, vUV * uMaxUV);
    float m = liveMatte(src);
    vec3 rgb = liveColour(src);

    vec4 trail = texture(uTrail, vUV);
    if (glow() > 0.0) trail.rgb += trail.rgb * glow() * 0.6;

    vec4 front = frontCopy(rgb, m);
    // The order only swaps which layer goes down first: one pair of composites
    // instead of a pair per order, both of which a software rasteriser runs.
    vec4 o = over(liveInFront() ? trail : front, background(src, m));
    o = over(liveInFront() ? front : trail, o);

    // Glow is allowed to push colour up to 0.6 * uGlow past alpha; otherwise stay premultiplied.
    o.rgb = min(o.rgb, vec3(max(o.a, 0.0) + 0.6 * glow()));
    o.a = clamp(o.a, 0.0, 1.0);
    fragColor = mixedWithInput(src, o);
}
