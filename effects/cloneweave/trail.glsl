#version 410 core
//#include common
//#include look

in vec2 vUV;
out vec4 fragColor;

uniform sampler2DArray uHist;
uniform int uCopies;
uniform float uLayer[32];
uniform float uAlpha[32];
uniform vec2 uOff[32];
uniform float uScale[32];
uniform float uRot[32];
uniform vec2 uPivot;
uniform float uAspect;
uniform int uLook;
uniform vec3 uTint;
uniform float uBlur;
uniform vec2 uTexel;
uniform float uTime;
uniform int uOldestFront;

const int kMaxCopies = 32;
const int kLookGlowOutline = 7;

// (cos, sin) of the inverse turn of copy k. It depends on uniforms only, so it can
// move to the CPU as a per-copy uniform without touching sampleCopy.
vec2 inverseTurn(int k) {
    return vec2(cos(-uRot[k]), sin(-uRot[k]));
}

// Maps an output coordinate back into the frame of copy k. Rotation happens in
// aspect-corrected space so that copies turn without shearing.
vec2 copySourceCoord(int k, vec2 uv) {
    vec2 p = uv - uOff[k] - uPivot;
    p.x *= uAspect;
    vec2 cs = inverseTurn(k);
    p = vec2(cs.x * p.x - cs.y * p.y, cs.y * p.x + cs.x * p.y);
    p.x /= uAspect;
    return p / max(uScale[k], 0.05) + uPivot;
}

vec4 sampleCopy(int k, vec2 uv) {
    vec2 p = copySourceCoord(k, uv);
    // Outside its frame a copy is empty: no edge stretching, and no texture read.
    if (p.x < 0.0 || p.y < 0.0 || p.x > 1.0 || p.y > 1.0) return vec4(0.0);

    float age = float(k + 1) / float(uCopies + 1);
    float layer = uLayer[k];
    vec4 h = texture(uHist, vec3(p, layer));

    float br = uBlur * age * 6.0;
    if (br > 0.3) {
        vec2 d = uTexel * br;
        vec4 taps = texture(uHist, vec3(p + vec2(d.x, d.y), layer))
                  + texture(uHist, vec3(p + vec2(-d.x, d.y), layer))
                  + texture(uHist, vec3(p + vec2(d.x, -d.y), layer))
                  + texture(uHist, vec3(p - d, layer));
        h = h * 0.36 + taps * 0.16;
    }

    if (h.a <= 0.002) return vec4(0.0);
    vec3 rgb = h.rgb / h.a;
    float a = h.a;

    if (uLook == kLookGlowOutline) {
        vec2 e = uTexel * 1.5;
        float ax = texture(uHist, vec3(p + vec2(e.x, 0.0), layer)).a
                 - texture(uHist, vec3(p - vec2(e.x, 0.0), layer)).a;
        float ay = texture(uHist, vec3(p + vec2(0.0, e.y), layer)).a
                 - texture(uHist, vec3(p - vec2(0.0, e.y), layer)).a;
        a = clamp(length(vec2(ax, ay)) * 2.5, 0.0, 1.0);
    }

    vec3 col = lookColor(uLook, rgb, age, float(k + 1), uTime, uTint);
    a *= uAlpha[k];
    return vec4(clamp(col, 0.0, 1.0) * a, a);
}

void main() {
    vec4 o = vec4(0.0);
    if (uOldestFront == 0) {
        for (int k = kMaxCopies - 1; k >= 0; --k) {
            if (k >= uCopies) continue;
            o = over(sampleCopy(k, vUV), o);
        }
    } else {
        for (int k = 0; k < kMaxCopies; ++k) {
            if (k >= uCopies) break;
            o = over(sampleCopy(k, vUV), o);
        }
    }
    fragColor = o;
}
