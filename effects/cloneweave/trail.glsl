#version 410 core
//#include variant
//#include common
//#include look

out vec4 fragColor;

uniform sampler2DArray uHist;
uniform sampler2DArray uCopyMask;
uniform int uCull;
uniform int uCopies;
uniform float uLayer[32];
uniform float uAlpha[32];
uniform vec2 uOff[32];
uniform float uScale[32];
uniform float uRot[32];
uniform vec2 uTurn[32];
uniform vec4 uMap[32];
uniform vec4 uPlace[32];
uniform vec2 uPivot;
uniform float uAspect;
uniform int uLook;
uniform vec3 uTint;
uniform float uBlur;
uniform vec2 uTexel;
uniform float uTime;
uniform int uOldestFront;

// The look this program draws. The effect builds one program per look with LOOK
// defined: llvmpipe runs every look of lookColor on a uniform, masked, for every
// copy of every fragment, which cost the trail pass more than a third of its time.
// Without LOOK the program reads "uLook", as any other caller of it may need.
int drawnLook() {
#ifdef LOOK
    return LOOK;
#else
    return uLook;
#endif
}

// A single-read program has no outline taps to read.
#ifdef SINGLE_READ
#if LOOK == 7
#error SINGLE_READ serves only a look without an outline
#endif
#endif

const int kMaxCopies = 32;
const int kLookGlowOutline = 7;
const int kBlurTaps = 4;
const int kOutlineTaps = 4;
// Side of a copy-mask tile in trail texels, as the copy mask draws it.
const int kMaskTile = 8;

// This fragment's place in the trail target, 0 to 1 across, which is history-sized
// (uTexel is its texel). Worked out from gl_FragCoord rather than interpolated from
// the vertices, so that the trail drawn as tiles has the bits of the one triangle.
vec2 outputUV() {
    return gl_FragCoord.xy * uTexel;
}

// How a copy's map from output to source is given: the effect sends each copy's
// map whole; a caller may send only each copy's turn, or only its rotation.
const int kMapGiven = 0;
const int kTurnGiven = 1;
const int kRotationGiven = 2;

// (cos, sin) of the inverse turn of copy k, from uTurn or, when only uRot is set,
// worked out here.
vec2 inverseTurn(int k, int given) {
    return given == kTurnGiven ? uTurn[k] : vec2(cos(-uRot[k]), sin(-uRot[k]));
}

// Maps this fragment back into the frame of copy k. Rotation happens in
// aspect-corrected space so that copies turn without shearing. The effect sends
// the whole map, worked out once per copy on the CPU (computeCopyMaps), so that a
// fragment spends a subtraction and four multiply-adds per copy on it where the
// steps below spend three divisions and more; they are that map for callers that
// send the turn or the rotation alone.
vec2 copySourceCoord(int k, int given) {
    if (given == kMapGiven) {
        vec4 place = uPlace[k];
        return mat2(uMap[k]) * (gl_FragCoord.xy - place.xy) + place.zw;
    }
    vec2 p = outputUV() - uOff[k] - uPivot;
    p.x *= uAspect;
    vec2 cs = inverseTurn(k, given);
    p = vec2(cs.x * p.x - cs.y * p.y, cs.y * p.x + cs.x * p.y);
    p.x /= uAspect;
    return p / max(uScale[k], 0.05) + uPivot;
}

bool outsideFrame(vec2 p) {
    return p.x < 0.0 || p.y < 0.0 || p.x > 1.0 || p.y > 1.0;
}

// The copies that may add anything to this fragment, from the copy mask's texel for
// its tile of 8 x 8 texels. A copy adds to a fragment only when its (blurred) sample
// has an alpha above 0.002, whatever the look (the outline taps are read only after
// that test), and that sample mixes, with weights adding up to 1, texels no further
// than a blur step plus one texel from the copy's source point. The mask leaves a
// copy out only where no occupancy tile under the tile's source region is marked,
// and a tile is marked when any texel within a whole tile of it has an alpha above
// 0: more than that reach while "uBlur" is at most 1. Every sample of a copy left
// out is 0 there, so it adds exactly nothing.
uint candidateCopies(int count, bool cull) {
    uint drawn = count >= kMaxCopies ? 0xffffffffu : (1u << uint(count)) - 1u;
    if (!cull) return drawn;
    uvec4 b = uvec4(round(texelFetch(uCopyMask, ivec3(ivec2(gl_FragCoord.xy) / kMaskTile, 0), 0) * 255.0));
    return drawn & (b.x | (b.y << 8u) | (b.z << 16u) | (b.w << 24u));
}

float copyAge(int k) {
    return float(k + 1) / float(uCopies + 1);
}

// Direction of `tap` of a copy: 0 the centre, then the blur corners (+,+), (-,+),
// (+,-), (-,-), then the outline's +x, -x, +y, -y neighbours.
vec2 tapDirection(int tap, int blurTaps) {
    if (tap == 0) return vec2(0.0);
    int corner = tap - 1;
    int side = tap - 1 - blurTaps;
    if (side < 0) return vec2((corner & 1) == 0 ? 1.0 : -1.0, corner < 2 ? 1.0 : -1.0);
    return side < 2 ? vec2(side == 0 ? 1.0 : -1.0, 0.0) : vec2(0.0, side == 2 ? 1.0 : -1.0);
}

// h: the copy's (blurred) sample, above the transparency threshold; outline: the
// alpha differences across x and y.
vec4 shadeCopy(int k, vec4 h, vec2 outline) {
    vec3 rgb = h.rgb / h.a;
    float a = h.a;
    if (drawnLook() == kLookGlowOutline) a = clamp(length(outline) * 2.5, 0.0, 1.0);
    vec3 col = lookColor(drawnLook(), rgb, copyAge(k), float(k + 1), uTime, uTint);
    a *= uAlpha[k];
    return vec4(clamp(col, 0.0, 1.0) * a, a);
}

// The next copy to lay down: newest in front lays the oldest copy down first,
// oldest in front the newest first. -1 when none is left.
int nextCopy(uint pending) {
    return uOldestFront == 0 ? findMSB(pending) : findLSB(pending);
}

// Copy k's (blurred) sample at p, read as often as the copy needs: the centre, the
// blur taps where the copy is blurred, the outline taps with "Glow Outline", which
// also give the alpha differences across x and y (outline). The loop tests for its
// end last and has no constant bound, so it is not unrolled and runs no pass that no
// fragment needs: taps that are off cost nothing, even on GPUs that step through
// both sides of a branch. It reads at most 9 taps.
vec4 readTaps(int k, vec2 p, float layer, out vec2 outline) {
    outline = vec2(0.0);
    int outlineTaps = drawnLook() == kLookGlowOutline ? kOutlineTaps : 0;
    float br = uBlur * copyAge(k) * 6.0;
    int blurTaps = br > 0.3 ? kBlurTaps : 0;
    int reads = 1 + blurTaps + outlineTaps;
    vec2 blurStep = uTexel * br;
    vec2 outlineStep = uTexel * 1.5;
    float centreWeight = blurTaps > 0 ? 0.36 : 1.0;
    vec4 h = vec4(0.0);
    for (int tap = 0;; ++tap) {
        bool blurTap = tap <= blurTaps;
        vec2 direction = tapDirection(tap, blurTaps);
        // No mipmaps, and derivatives mean nothing in flow that differs per fragment.
        vec4 s = textureLod(uHist, vec3(p + direction * (blurTap ? blurStep : outlineStep), layer), 0.0);
        h += s * (tap == 0 ? centreWeight : (blurTap ? 0.16 : 0.0));
        // Outline taps: +x and -x differ across x, +y and -y across y.
        if (!blurTap) outline += direction * s.a;
        // A transparent copy adds nothing: no outline taps for it.
        if (tap == blurTaps && h.a <= 0.002) break;
        if (tap + 1 >= reads) break;
    }
    return h;
}

// Copy k's sample at p. A program built with SINGLE_READ serves only looks without
// an outline, drawn while no copy is blurred: every copy is its centre tap, read
// without the loop, which a software rasteriser runs at least once, masked, with
// all its bookkeeping, for every copy of every fragment. The tap is the loop's
// first, bit for bit.
vec4 sampleCopy(int k, vec2 p, float layer, out vec2 outline) {
#ifdef SINGLE_READ
    outline = vec2(0.0);
    return textureLod(uHist, vec3(p, layer), 0.0);
#else
    return readTaps(k, p, layer, outline);
#endif
}

// o with copy k laid over it: the copy transformed once and, where its frame covers
// the fragment, sampled. A copy never repeats or stretches beyond its frame.
vec4 addCopy(int k, int given, vec4 o) {
    vec2 p = copySourceCoord(k, given);
    if (!outsideFrame(p)) {
        vec2 outline;
        vec4 h = sampleCopy(k, p, uLayer[k], outline);
        if (h.a > 0.002) o = over(shadeCopy(k, h, outline), o);
    }
    return o;
}

// The candidate copies in drawing order, each laid down once. The copy mask already
// leaves a copy out of every tile whose source region lies wholly outside its frame,
// so the frame test turns lanes off only in tiles on a frame's edge; finding the
// covering copies in a loop of their own first cost every fragment a second
// transform per copy.
// The loop tests for its end last and has no constant bound, so it is not unrolled
// and runs no pass that no fragment needs. It lays down two copies a pass: a
// software rasteriser pays a loop's bookkeeping per pass for every value it carries,
// and halving the passes made the opaque clip cloned whole 5 % cheaper, for a second
// copy run masked where a tile's count is odd (a few percent of a sparse trail).
// Four a pass wasted more than they saved.
vec4 compositeCopies(int given, bool cull) {
    uint pending = candidateCopies(clamp(uCopies, 0, kMaxCopies), cull);
    vec4 o = vec4(0.0);
    if (pending == 0u) return o;
    for (;;) {
        int k = nextCopy(pending);
        pending &= ~(1u << uint(k));
        o = addCopy(k, given, o);
        if (pending == 0u) break;
        k = nextCopy(pending);
        pending &= ~(1u << uint(k));
        o = addCopy(k, given, o);
        if (pending == 0u) break;
    }
    return o;
}

void main() {
    // The occupancy's margin holds for blur steps up to 6 texels, which "uBlur" 1
    // gives the oldest copy; a caller that sends more reads every copy everywhere.
    bool cull = uCull != 0 && uBlur <= 1.0;
#ifdef MAP_GIVEN
    // Built so by the effect, which sends every copy's map.
    fragColor = compositeCopies(kMapGiven, cull);
#else
    // Three instances of the same composite with the map's source fixed: the one
    // that runs holds neither the steps nor the trigonometry it does not need.
    if (uMap[0] != vec4(0.0)) {
        fragColor = compositeCopies(kMapGiven, cull);
    } else if (uTurn[0] != vec2(0.0)) {
        fragColor = compositeCopies(kTurnGiven, cull);
    } else {
        fragColor = compositeCopies(kRotationGiven, cull);
    }
#endif
}
