// GLSL sources of the scene renderer's programs.
#pragma once

namespace gl_shaders {

// Meshes lit by one directional light and ambient light, with distance fog. The main texture is
// laid on by projecting the object-space position along the normal's strongest axis (primitive
// meshes carry no texture coordinates). The two lit programs share these sources, which carry no
// version line: the shadowed one defines RECEIVES_SHADOWS and reads the sun's shadow map, the
// plain one has no map at all (a software rasteriser runs every texture read of a shader, even
// one behind a branch not taken).
inline constexpr const char* kLitVersion = "#version 330 core\n";
inline constexpr const char* kReceivesShadows = "#define RECEIVES_SHADOWS\n";

inline constexpr const char* kLitVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
uniform mat4 uModel;
uniform mat4 uViewProjection;
uniform mat3 uNormalMatrix;
out vec3 vWorld;
out vec3 vNormal;
out vec3 vLocal;
out vec3 vLocalNormal;
#ifdef RECEIVES_SHADOWS
uniform mat4 uLightViewProjection;
out vec3 vShadow;  // the position in the shadow map's texture space (an orthographic map)
#endif
void main() {
    vec4 world = uModel * vec4(aPosition, 1.0);
    vWorld = world.xyz;
    vNormal = uNormalMatrix * aNormal;
    vLocal = aPosition;
    vLocalNormal = aNormal;
#ifdef RECEIVES_SHADOWS
    vShadow = (uLightViewProjection * world).xyz;
#endif
    gl_Position = uViewProjection * world;
}
)";

// The shadow map: depth only, from the sun.
inline constexpr const char* kDepthVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
uniform mat4 uModel;
uniform mat4 uLightViewProjection;
void main() {
    gl_Position = uLightViewProjection * uModel * vec4(aPosition, 1.0);
}
)";

inline constexpr const char* kDepthFragment = R"(#version 330 core
void main() {}
)";

inline constexpr const char* kLitFragment = R"(
in vec3 vWorld;
in vec3 vNormal;
in vec3 vLocal;
in vec3 vLocalNormal;
uniform vec4 uColor;
uniform vec3 uEmission;
uniform vec3 uLightDirection;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform vec3 uEye;
uniform int uFog;
uniform vec3 uFogColor;
uniform vec2 uFogRange;
uniform int uTextured;
uniform sampler2D uMainTex;
uniform float uWorldTile;  // metres per repeat of the texture in world space; 0: once per face
out vec4 oColor;
#ifdef RECEIVES_SHADOWS
in vec3 vShadow;
uniform float uShadowStrength;
uniform vec2 uShadowBias;  // depth units: constant, and more as the surface turns from the sun
uniform sampler2DShadow uShadowMap;
// 1 in light, 0 in full shadow: one tap of the hardware-compared map. Outside the map reads its
// far-plane border (lit); past the far plane counts as on it.
float Lit(vec3 n) {
    float bias = uShadowBias.x + uShadowBias.y * (1.0 - abs(dot(n, uLightDirection)));
    return texture(uShadowMap, vec3(vShadow.xy, min(vShadow.z, 1.0) - bias));
}
#endif
void main() {
    vec3 n = normalize(vNormal);
    float direct = max(dot(n, -uLightDirection), 0.0);
#ifdef RECEIVES_SHADOWS
    // Shadows fall on what faces the sky (streets, grass, roofs); walls keep their light, which
    // is what a player reads anyway and lets the walls of upright shapes skip the map.
    if (direct > 0.0 && n.y > 0.5) direct *= 1.0 - uShadowStrength * (1.0 - Lit(n));
#endif
    // A touch of sky from above keeps shaded sides from going flat.
    float skyFill = 0.5 + 0.5 * n.y;
    vec4 albedo = uColor;
    if (uTextured == 1) {
        vec3 a = abs(vLocalNormal);
        vec2 uv = a.y >= a.x && a.y >= a.z ? vLocal.xz : (a.x >= a.z ? vLocal.zy : vLocal.xy);
        if (uWorldTile > 0.0) {
            vec3 w = abs(n);
            uv = (w.y >= w.x && w.y >= w.z ? vWorld.xz : (w.x >= w.z ? vWorld.zy : vWorld.xy)) /
                 uWorldTile;
        }
        albedo *= texture(uMainTex, uv + 0.5);
    }
    vec3 c = albedo.rgb * (uAmbient * (0.6 + 0.4 * skyFill) + uLightColor * direct) + uEmission;
    if (uFog == 1) {
        float d = length(vWorld - uEye);
        float f = clamp((d - uFogRange.x) / (uFogRange.y - uFogRange.x), 0.0, 1.0);
        c = mix(c, uFogColor, f);
    }
    oColor = vec4(c, albedo.a);
}
)";

// Particles and ribbons: coloured, textured or soft-edged quads, unlit, fogged.
inline constexpr const char* kSpriteVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProjection;
out vec2 vUv;
out vec4 vColor;
out vec3 vWorld;
void main() {
    vUv = aUv;
    vColor = aColor;
    vWorld = aPosition;
    gl_Position = uViewProjection * vec4(aPosition, 1.0);
}
)";

inline constexpr const char* kSpriteFragment = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
in vec3 vWorld;
uniform vec4 uTint;
uniform int uTextured;
uniform int uSoftDisc;
uniform sampler2D uMainTex;
uniform vec3 uEye;
uniform int uFog;
uniform vec3 uFogColor;
uniform vec2 uFogRange;
out vec4 oColor;
void main() {
    vec4 c = vColor * uTint;
    if (uTextured == 1) c *= texture(uMainTex, vUv);
    else if (uSoftDisc == 1) {
        // Untextured particles are round puffs rather than hard squares.
        float r = length(vUv - 0.5) * 2.0;
        c.a *= clamp(1.0 - r * r, 0.0, 1.0);
    }
    if (uFog == 1) {
        float d = length(vWorld - uEye);
        float f = clamp((d - uFogRange.x) / (uFogRange.y - uFogRange.x), 0.0, 1.0);
        c.rgb = mix(c.rgb, uFogColor, f);
    }
    if (c.a <= 0.002) discard;
    oColor = c;
}
)";

// The full-screen pass: exposure, contrast, saturation and vignette on the scene's colours.
inline constexpr const char* kPostVertex = R"(#version 330 core
out vec2 vUv;
void main() {
    vec2 p = vec2((gl_VertexID << 1) & 2, gl_VertexID & 2);
    vUv = p;
    gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

inline constexpr const char* kPostFragment = R"(#version 330 core
in vec2 vUv;
uniform sampler2D uScene;
uniform float uExposure;
uniform float uContrast;
uniform float uSaturation;
uniform float uVignette;
uniform float uAspect;
out vec4 oColor;
void main() {
    vec3 c = texture(uScene, vUv).rgb * exp2(uExposure);
    c = (c - 0.5) * uContrast + 0.5;
    float luma = dot(c, vec3(0.2126, 0.7152, 0.0722));
    c = mix(vec3(luma), c, uSaturation);
    vec2 d = (vUv - 0.5) * vec2(uAspect, 1.0);
    c *= 1.0 - uVignette * smoothstep(0.35, 0.95, length(d) * 1.2);
    oColor = vec4(clamp(c, 0.0, 1.0), 1.0);
}
)";

}  // namespace gl_shaders
