// GLSL sources shared by the OpenGL ES 3.0 and OpenGL 3.3 core paths; the backend puts the
// matching #version line (and precision statements for ES) in front of each.
#pragma once

namespace ir::shaders {

// Lighting and fog, shared by meshes and water.
inline const char* kCommon = R"(
uniform vec3 uLightDir;    // towards the light
uniform vec3 uLightColour;
uniform vec3 uAmbient;
uniform vec3 uGround;
uniform vec3 uFogColour;
uniform vec3 uFog;         // x start, y end, z on (0 or 1)
uniform vec3 uEye;
vec3 applyFog(vec3 c, vec3 world) {
    float d = length(world - uEye);
    float f = clamp((d - uFog.x) / (uFog.y - uFog.x), 0.0, 1.0) * uFog.z;
    return mix(c, uFogColour, f);
}
// The low graphics level's fog: by depth along the view (the clip position's w) rather than by
// distance. That is a linear function of the position, so worked out per vertex it interpolates
// to the exact value at every pixel, which then only clamps and mixes. It thins a little
// towards the screen's sides, where the far clipping plane (also by depth) still hides.
float fogAt(vec4 clip) { return (clip.w - uFog.x) / (uFog.y - uFog.x); }
vec3 applyVertexFog(vec3 c, float fog) { return mix(c, uFogColour, clamp(fog, 0.0, 1.0) * uFog.z); }
// The water's sun highlight s^120 as e^(120(s-1)): the same near the sun's reflection and one
// exponential instead of a power.
float highlight(float nh) { return exp2((nh - 1.0) * 173.0); }
vec3 ambientAt(vec3 n) { return mix(uGround * 0.6 + uAmbient * 0.4, uAmbient, n.y * 0.5 + 0.5); }
#ifdef FINE
// The full quality level's tone curve: colours up to 0.75 pass unchanged (the sky, which is not
// mapped, still meets the fog at the horizon), brighter ones roll off towards white instead of
// clipping flat, so sunlit white paint and glowing lamps keep their shading.
vec3 toneMap(vec3 c) {
    vec3 over = max(c - 0.75, 0.0);
    return min(c, 0.75) + 0.25 * over / (over + 0.25);
}
#else
vec3 toneMap(vec3 c) { return c; }
#endif
)";

// The model matrix arrives as four columns at locations 4 to 7. A normal is divided by each axis's
// squared length, then multiplied by the axis: at scale 2 that is 2/4, the 1/2 an inverse
// transpose gives. The 1e-8 floor keeps a flattened axis from dividing by zero. With iUv.w above
// 0.5, iUv.xy is a tile size, so x = 10 at size 4 gives 2.5 repeats; otherwise it multiplies the
// mesh's own coordinates. gl_Position must be set before fogAt reads it.
inline const char* kMeshVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColour;
layout(location = 4) in vec4 iM0;
layout(location = 5) in vec4 iM1;
layout(location = 6) in vec4 iM2;
layout(location = 7) in vec4 iM3;
layout(location = 8) in vec4 iColour;
layout(location = 9) in vec4 iEmissive;
layout(location = 10) in vec3 aEmissive;  // a model's own glow (lamps), added to the renderer's
layout(location = 11) in vec4 iUv;        // see InstanceData::uv
uniform mat4 uViewProj;
uniform mat4 uShadowMatrix;
// Lighting is per vertex (the game's shapes are low-poly and flat-shaded); only the shadow and
// the fog, which change across large faces, are per pixel. The colour arrives split into the
// part the sun lights and the rest, so a pixel interpolates as few values as it can: a software
// rasteriser pays for each one.
#ifdef CHEAP
out float vFog;
#else
out vec3 vWorld;
#endif
out vec3 vSunlit;   // surface colour times the sun's light: what a shadow takes away
out vec4 vUnlit;    // surface colour times the ambient light (plus the glow when untextured); alpha
#ifdef TEXTURED
out vec2 vUv;
out vec3 vEmissive;
#endif
#ifdef SHADOWED
out vec3 vShadow;
#endif
#ifdef VERTEX_SHADOWED
// Small things take their shadow per vertex: the lookup runs a few hundred times, not once for
// every pixel they cover.
uniform highp sampler2DShadow uShadowMap;
#endif
// Patches of lusher and drier ground, 40 to 150 m across, from a few crossed waves of the world
// position: no period a player would see, and per vertex it costs nothing per pixel.
vec3 groundTint(vec2 p, float strength) {
    float a = sin(p.x * 0.043 + 1.7 * sin(p.y * 0.021));
    float b = sin(p.y * 0.057 + 1.3 * sin(p.x * 0.029 + 0.5));
    float c = sin((p.x + p.y) * 0.089 + 2.0);
    float dry = clamp(0.5 + 0.3 * a + 0.25 * b + 0.12 * c, 0.0, 1.0);
    return mix(vec3(1.0), mix(vec3(0.82, 0.95, 0.84), vec3(1.14, 1.06, 0.8), dry), strength);
}
void main() {
    mat4 m = mat4(iM0, iM1, iM2, iM3);
    vec4 w = m * vec4(aPos, 1.0);
    // Normals through the inverse transpose of a rotation-and-scale matrix: divide by scale².
    mat3 r = mat3(m);
    vec3 s2 = vec3(dot(r[0], r[0]), dot(r[1], r[1]), dot(r[2], r[2]));
    vec3 n = normalize(r * (aNormal / max(s2, vec3(1e-8))));
    vec4 colour = aColour * iColour;
    if (iUv.z > 0.0) colour.rgb *= groundTint(w.xz, iUv.z);
    vSunlit = colour.rgb * uLightColour * max(dot(n, uLightDir), 0.0);
#ifdef TEXTURED
    vUnlit = vec4(colour.rgb * ambientAt(n), colour.a);
    // World-space coordinates tile a texture at a fixed size in metres over ground and walls
    // alike, whatever their scale: the plane the surface faces most.
    vec3 an = abs(n);
    vec2 planar = an.y > max(an.x, an.z) ? w.xz : (an.x > an.z ? w.zy : w.xy);
    vUv = iUv.w > 0.5 ? planar / iUv.xy : aUv * iUv.xy;
    vEmissive = iEmissive.rgb + aEmissive;
#else
    vUnlit = vec4(colour.rgb * ambientAt(n) + iEmissive.rgb + aEmissive, colour.a);
#endif
#ifdef SHADOWED
    vShadow = (uShadowMatrix * w).xyz;
#endif
#ifdef VERTEX_SHADOWED
    vec3 sh = (uShadowMatrix * w).xyz;
    vSunlit *= textureLod(uShadowMap, vec3(sh.xy, min(sh.z, 1.0) - 0.002), 0.0);
#endif
    gl_Position = uViewProj * w;
#ifdef CHEAP
    vFog = fogAt(gl_Position);
#else
    vWorld = w.xyz;
#endif
}
)";

inline const char* kMeshFragment = R"(
#ifdef CHEAP
in float vFog;
#else
in vec3 vWorld;
#endif
in vec3 vSunlit;
in vec4 vUnlit;
#ifdef TEXTURED
in vec2 vUv;
in vec3 vEmissive;
uniform sampler2D uTexture;
#endif
out vec4 fragColour;
// Compiled in eighteen variants (TEXTURED; SHADOWED per pixel or VERTEX_SHADOWED, which needs
// nothing here; FINE, the full quality level's soft shadow edges and tone curve, or CHEAP, the
// low graphics level's fog per vertex): a software rasteriser pays for every fetch and
// instruction.
#ifdef SHADOWED
in vec3 vShadow;
uniform highp sampler2DShadow uShadowMap;
// uShadowMatrix maps straight to texture coordinates and depth (the light's projection is
// orthographic, so no divide). Outside the map the clamped lookup lands on its border, which
// the shadow pass leaves at the far depth: lit.
#ifdef FINE
// Soft edges for the full quality level: four lookups a texel and a half around the point,
// each filtered 2x2 by the sampler, so the edge fades over about three texels.
float lit() {
    vec3 p = vec3(vShadow.xy, min(vShadow.z, 1.0) - 0.002);
    vec2 d = 1.5 / vec2(textureSize(uShadowMap, 0));
    return 0.25 * (texture(uShadowMap, p + vec3(-d.x, -0.4 * d.y, 0.0)) +
                   texture(uShadowMap, p + vec3(d.x, 0.4 * d.y, 0.0)) +
                   texture(uShadowMap, p + vec3(-0.4 * d.x, d.y, 0.0)) +
                   texture(uShadowMap, p + vec3(0.4 * d.x, -d.y, 0.0)));
}
#else
float lit() {
    return texture(uShadowMap, vec3(vShadow.xy, min(vShadow.z, 1.0) - 0.002));
}
#endif
#else
float lit() { return 1.0; }
#endif
void main() {
    vec3 c = vUnlit.rgb + vSunlit * lit();
    float alpha = vUnlit.a;
#ifdef TEXTURED
    vec4 t = texture(uTexture, vUv);
    c = c * t.rgb + vEmissive;
    alpha *= t.a;
#endif
#ifdef CHEAP
    fragColour = vec4(applyVertexFog(c, vFog), alpha);
#else
    fragColour = vec4(toneMap(applyFog(c, vWorld)), alpha);
#endif
}
)";

// Takes position and instance matrix from the locations kMeshVertex uses, so one vertex and
// instance layout can feed both. A change to how instances are placed in one of the two shaders
// must be made in the other, or the recorded depth no longer matches the drawn shape.
inline const char* kDepthVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 4) in vec4 iM0;
layout(location = 5) in vec4 iM1;
layout(location = 6) in vec4 iM2;
layout(location = 7) in vec4 iM3;
uniform mat4 uViewProj;
void main() { gl_Position = uViewProj * mat4(iM0, iM1, iM2, iM3) * vec4(aPos, 1.0); }
)";

// The rasteriser supplies the depth; the constant white only fills the output. Neither texture nor
// alpha is read, so a triangle leaves depth over its whole area, even where kMeshFragment would
// give it a low alpha.
inline const char* kDepthFragment = R"(
out vec4 fragColour;
void main() { fragColour = vec4(1.0); }
)";

// The sky: a grid over the screen on the far plane. Its colour between ground, horizon and
// zenith, and the sun's wide glow, change slowly with the view ray, so they are worked out per
// vertex: the sky is the one thing shaded at every uncovered pixel, and a software rasteriser
// pays for each instruction there. The sun's sharp disc is a small quad of its own.
inline const char* kSkyVertex = R"(
layout(location = 0) in vec3 aPos;
uniform mat4 uInvViewProj;
uniform vec3 uEyeSky;
uniform vec3 uSky;
uniform vec3 uHorizon;
uniform vec3 uGroundSky;
uniform vec3 uSunDir;
uniform vec3 uSunColour;
out vec3 vColour;
void main() {
    vec4 far = uInvViewProj * vec4(aPos.xy, 1.0, 1.0);
    vec3 d = normalize(far.xyz / far.w - uEyeSky);
    vec3 c = d.y >= 0.0 ? mix(uHorizon, uSky, pow(clamp(d.y, 0.0, 1.0), 0.6))
                        : mix(uHorizon, uGroundSky, clamp(-d.y * 4.0, 0.0, 1.0));
    vColour = c + uSunColour * pow(max(dot(d, uSunDir), 0.0), 12.0) * 0.15;
    gl_Position = vec4(aPos.xy, 1.0, 1.0);  // on the far plane: drawn where the depth is untouched
}
)";

inline const char* kSkyFragment = R"(
in vec3 vColour;
out vec4 fragColour;
void main() { fragColour = vec4(vColour, 1.0); }
)";

// The sun's disc: a quad of directions around it, at infinity on the far plane, added onto the
// sky where nothing covers it. Each pixel traces its own ray for the disc's sharp edge.
inline const char* kSunVertex = R"(
layout(location = 0) in vec2 aCorner;
uniform mat4 uViewProj;
uniform vec3 uSunDir;
uniform vec3 uSunRight;
uniform vec3 uSunUp;
out vec3 vDir;
void main() {
    vDir = uSunDir + (uSunRight * aCorner.x + uSunUp * aCorner.y) * 0.26;
    vec4 p = uViewProj * vec4(vDir, 0.0);
    gl_Position = vec4(p.xy, p.w, p.w);
}
)";

// vDir must be normalised per pixel: with uSunRight and uSunUp perpendicular to uSunDir, the raw
// dot product is 1 across the whole quad and the disc would fill it. The power sets the size: one
// degree off centre 0.99985 to the 800th is about 0.89, at five degrees 0.9962 gives about 0.05.
inline const char* kSunFragment = R"(
in vec3 vDir;
uniform vec3 uSunDir;
uniform vec3 uSunColour;
out vec4 fragColour;
void main() {
    float s = max(dot(normalize(vDir), uSunDir), 0.0);
    fragColour = vec4(uSunColour * pow(s, 800.0) * 2.0, 1.0);
}
)";

// Waves from two crossing sines. Colour, diffuse light and the fresnel blend towards the
// horizon are per vertex; the sun's highlight and the fog per pixel, or (CHEAP, the low
// graphics level) per vertex too, so a pixel only interpolates its colour.
inline const char* kWaterVertex = R"(
layout(location = 0) in vec3 aPos;
uniform mat4 uViewProj;
uniform mat4 uModel;
uniform vec4 uWave;  // x height, y length, z speed, w time
uniform vec4 uWaterColour;
uniform vec3 uHorizonWater;
#ifdef CHEAP
out float vFog;
#else
out vec3 vWorld;
out vec3 vNormal;
out vec3 vHalf;
#endif
out vec4 vColour;
void main() {
    vec4 w = uModel * vec4(aPos, 1.0);
    float k = 6.2831853 / uWave.y, t = uWave.w * uWave.z * k;
    float a = k * w.x + t, b = k * 0.8 * w.z - t * 0.9 + 1.3;
    w.y += uWave.x * (sin(a) + 0.6 * sin(b));
    vec3 slope = vec3(uWave.x * k * cos(a), 0.0, uWave.x * 0.6 * k * 0.8 * cos(b));
    vec3 n = normalize(vec3(-slope.x, 1.0, -slope.z));
    vec3 v = normalize(uEye - w.xyz);
    float fresnel = pow(1.0 - max(dot(n, v), 0.0), 3.0);
    vec3 c = uWaterColour.rgb * (ambientAt(n) + uLightColour * max(dot(n, uLightDir), 0.0) * 0.6);
    vColour = vec4(mix(c, uHorizonWater, fresnel * 0.6), mix(uWaterColour.a, 1.0, fresnel * 0.5));
    gl_Position = uViewProj * w;
#ifdef CHEAP
    vColour.rgb += uLightColour * highlight(dot(n, normalize(uLightDir + v)));
    vFog = fogAt(gl_Position);
#else
    vNormal = n;
    vHalf = normalize(uLightDir + v);
    vWorld = w.xyz;
#endif
}
)";

// Interpolation shortens the normal and half vector, so their lengths are divided out with one
// inverse square root. The highlight is 1 at nh = 1 and about 0.3 at 0.99; a negative nh gives
// nearly zero and needs no clamp. The CHEAP variant must not add it again, because kWaterVertex
// has already put it into vColour.
inline const char* kWaterFragment = R"(
in vec4 vColour;
out vec4 fragColour;
#ifdef CHEAP
in float vFog;
void main() { fragColour = vec4(applyVertexFog(vColour.rgb, vFog), vColour.a); }
#else
in vec3 vWorld;
in vec3 vNormal;
in vec3 vHalf;
void main() {
    // Without two normalisations.
    float nh = dot(vNormal, vHalf) * inversesqrt(dot(vNormal, vNormal) * dot(vHalf, vHalf));
    fragColour = vec4(toneMap(applyFog(vColour.rgb + uLightColour * highlight(nh), vWorld)), vColour.a);
}
#endif
)";

// Spreads the corner along uRight and uUp, so those two axes decide which way the quad faces.
// Corners at plus or minus 0.5 reach plus or minus 1 in vCorner, and kParticleFragment cuts at
// length 1, so with unit axes iPosSize.w is the disc's diameter.
inline const char* kParticleVertex = R"(
layout(location = 0) in vec2 aCorner;
layout(location = 4) in vec4 iPosSize;
layout(location = 8) in vec4 iColour;
uniform mat4 uViewProj;
uniform vec3 uRight;
uniform vec3 uUp;
out vec2 vCorner;
out vec4 vColour;
void main() {
    vec3 p = iPosSize.xyz + (uRight * aCorner.x + uUp * aCorner.y) * iPosSize.w;
    vCorner = aCorner * 2.0;
    vColour = iColour;
    gl_Position = uViewProj * vec4(p, 1.0);
}
)";

// r is the squared distance from the centre, so the fade is 1 minus its fourth power: halfway out
// r is 0.25 and 0.94 of the alpha is left, at nine tenths r is 0.81 and 0.34 is left. The discard
// is needed because at r = 2, in a corner, the factor would be -3.
inline const char* kParticleFragment = R"(
in vec2 vCorner;
in vec4 vColour;
out vec4 fragColour;
void main() {
    float r = dot(vCorner, vCorner);
    if (r > 1.0) discard;
    fragColour = vec4(vColour.rgb, vColour.a * (1.0 - r * r));
}
)";

// The scene picture drawn at a render scale below one, stretched over the whole target by a
// quad that covers the screen, filtered.
inline const char* kStretchVertex = R"(
out vec2 vUv;
void main() {
    vec2 p = vec2(float(gl_VertexID & 1) * 2.0 - 1.0, float(gl_VertexID & 2) - 1.0);
    vUv = p * 0.5 + 0.5;
    gl_Position = vec4(p, 0.0, 1.0);
}
)";

// Pairs with kStretchVertex, which reads no vertex attributes: gl_VertexID 0 to 3 gives (-1,-1),
// (1,-1), (-1,1) and (1,1), the order of a triangle strip, with texture coordinates running from 0
// to 1.
inline const char* kStretchFragment = R"(
in vec2 vUv;
uniform sampler2D uScene;
out vec4 fragColour;
void main() { fragColour = texture(uScene, vUv); }
)";

// Maps 0 to uScreen onto -1 to 1: at 1280 wide, x = 320 becomes 0.25 * 2 - 1 = -0.5. Nothing is
// flipped, so y = 0 is the bottom edge. With w at 1, aDepth goes in directly as normalised device
// depth and must lie within -1 to 1 or the item is clipped.
inline const char* kOverlayVertex = R"(
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColour;
layout(location = 3) in float aDepth;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColour;
void main() {
    vUv = aUv;
    vColour = aColour;
    gl_Position = vec4(aPos / uScreen * 2.0 - 1.0, aDepth, 1.0);
}
)";

// For the font atlas, red only scales the alpha: coverage 0.5 with alpha 0.8 gives 0.4, and the
// edge keeps the text's colour. An image is tinted instead, and a white vColour leaves it
// unchanged. The depth lookup relies on uScreen being the viewport's size in pixels, and an item
// at exactly the scene's depth is kept.
inline const char* kOverlayFragment = R"(
in vec2 vUv;
in vec4 vColour;
uniform sampler2D uTexture;
uniform vec2 uScreen;
uniform float uMask;  // 1: the font atlas (coverage in red), 0: an RGBA image
out vec4 fragColour;
#ifdef SCENE_DEPTH
// World-space items over a scene drawn at a render scale below one: the screen has no depth
// buffer of the scene, so the item is tested against the scene picture's depth here.
uniform highp sampler2D uSceneDepth;
#endif
void main() {
#ifdef SCENE_DEPTH
    if (texture(uSceneDepth, gl_FragCoord.xy / uScreen).r < gl_FragCoord.z) discard;
#endif
    vec4 t = texture(uTexture, vUv);
    fragColour = uMask > 0.5 ? vec4(vColour.rgb, vColour.a * t.r) : t * vColour;
}
)";

}  // namespace ir::shaders
