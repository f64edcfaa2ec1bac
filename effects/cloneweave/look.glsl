vec3 heat(float t) {
    const vec3 c0 = vec3(0.04, 0.03, 0.38);
    const vec3 c1 = vec3(0.36, 0.05, 0.78);
    const vec3 c2 = vec3(0.96, 0.16, 0.56);
    const vec3 c3 = vec3(1.0, 0.5, 0.1);
    const vec3 c4 = vec3(1.0, 0.94, 0.35);
    t = clamp(t, 0.0, 1.0);
    if (t < 0.25) return mix(c0, c1, t / 0.25);
    if (t < 0.5) return mix(c1, c2, (t - 0.25) / 0.25);
    if (t < 0.75) return mix(c2, c3, (t - 0.5) / 0.25);
    return mix(c3, c4, (t - 0.75) / 0.25);
}

// Unpremultiplied and unclamped: callers clamp before premultiplying.
// age runs from 0 (front copy) towards 1 (oldest copy); idx is 0 for the front copy.
vec3 lookColor(int look, vec3 rgb, float age, float idx, float time, vec3 tint) {
    float L = luma(rgb);
    if (look == 0) return rgb * (1.0 - 0.28 * age);
    if (look == 1) return heat(L * 0.85 + 0.15 - age * 0.25);
    if (look == 2) return mix(rgb, vec3(L * 0.85, L * 0.95, L * 1.1), age) * (1.0 - 0.2 * age);
    if (look == 3) return hsv2rgb(vec3(fract(idx * 0.07 + time * 0.08), 0.85, 1.0)) * (0.45 + 0.75 * L);
    if (look == 4) return vec3(L) * (1.0 - 0.5 * age);
    if (look == 5) return mix(vec3(0.3, 0.95, 1.0), vec3(0.1, 0.2, 0.9), age) * (0.35 + 0.8 * L);
    if (look == 6) return mix(vec3(0.95, 0.1, 0.12), vec3(0.35, 0.0, 0.04), age) * (0.6 + 0.5 * L);
    if (look == 7) return tint;
    if (look == 8) return vec3(0.02 + 0.08 * L);
    if (look == 9) return mix(rgb, tint, 0.35 + 0.4 * age) * (1.0 + 0.4 * (1.0 - age));
    return rgb;
}
