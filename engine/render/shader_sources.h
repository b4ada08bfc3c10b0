#pragma once
// GLSL sources of the GL renderer (internal to the render module).

namespace engine::shaders {

// Tiling is applied before the offset: a coordinate of 0.5 with tiling 2 and offset 0.25 becomes
// 1.25. Normals take their own matrix because uneven scaling in uModel would tilt them off the
// surface; they leave here unnormalised, since interpolation would change their length anyway and
// the fragment shader normalises them. The world position is passed on for lighting, shadows and
// fog.
inline constexpr const char* kSceneVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
uniform mat4 uModel;
uniform mat3 uNormalMatrix;
uniform mat4 uViewProjection;
uniform vec4 uUvTransform;  // xy tiling, zw offset
out vec3 vWorldPos;
out vec3 vNormal;
out vec2 vUv;
out vec4 vColor;  // rgb linear
void main() {
  vec4 world = uModel * vec4(aPosition, 1.0);
  vWorldPos = world.xyz;
  vNormal = uNormalMatrix * aNormal;
  vUv = aUv * uUvTransform.xy + uUvTransform.zw;
  // Linearised per vertex rather than per pixel: the same for a mesh of one colour, a
  // fraction of the cost on a software rasteriser.
  vColor = vec4(pow(aColor.rgb, vec3(2.2)), aColor.a);
  gl_Position = uViewProjection * world;
}
)";

// Built in variants (defines after the version line): FOG_MODE 0-3 (FogMode), POINT_LIGHTS
// (the point light loop), SHADOW_ONE_TAP. A software rasteriser runs both sides of every
// branch and a loop's body once even when it runs no times, so what a frame does not use
// is left out of its program rather than skipped by a uniform.
inline constexpr const char* kSceneFragment = R"(#version 330 core
in vec3 vWorldPos;
in vec3 vNormal;
in vec2 vUv;
in vec4 vColor;
out vec4 fragColor;
uniform sampler2D uTexture;
uniform vec4 uBaseColor;   // linear rgb, alpha
uniform vec3 uEmissive;    // linear
uniform int uUnlit;
uniform float uSpecular;
uniform float uShininess;
uniform vec3 uCameraPos;
uniform vec3 uSunDirection;  // unit, towards the light
uniform vec3 uSunColor;      // linear, times intensity
uniform vec3 uAmbientSky;
uniform vec3 uAmbientGround;
uniform int uPointCount;
uniform vec4 uPointPosRange[4];
uniform vec3 uPointColor[4];
uniform vec3 uFogColor;
uniform vec3 uFogParams;  // start, end, density
uniform sampler2DShadow uShadowMap;
uniform mat4 uShadowMatrix;  // world to the shadow map's [0, 1] texture and depth
uniform int uShadows;
uniform vec3 uShadowParams;  // texel size, fade start, fade end (metres from the camera)

vec3 ToLinear(vec3 c) { return pow(c, vec3(2.2)); }
vec3 ToSrgb(vec3 c) { return pow(clamp(c, 0.0, 1.0), vec3(1.0 / 2.2)); }

// Share of the sun reaching this point: four (or one) filtered taps of the sun's depth map,
// fading out towards the edge of the shadowed distance.
float SunVisibility(vec3 n) {
  if (uShadows == 0) return 1.0;
  vec4 p = uShadowMatrix * vec4(vWorldPos + n * 0.04, 1.0);
  vec3 c = p.xyz / p.w;
  if (c.x <= 0.0 || c.x >= 1.0 || c.y <= 0.0 || c.y >= 1.0 || c.z >= 1.0) return 1.0;
  float t = uShadowParams.x;
  float bias = 0.0015;
#ifdef SHADOW_ONE_TAP
  float lit = texture(uShadowMap, vec3(c.xy, c.z - bias));  // one bilinear comparison
#else
  float lit = texture(uShadowMap, vec3(c.xy + vec2(-t, -t), c.z - bias));
  lit += texture(uShadowMap, vec3(c.xy + vec2(t, -t), c.z - bias));
  lit += texture(uShadowMap, vec3(c.xy + vec2(-t, t), c.z - bias));
  lit += texture(uShadowMap, vec3(c.xy + vec2(t, t), c.z - bias));
  lit *= 0.25;
#endif
  float dist = length(vWorldPos - uCameraPos);
  float fade = clamp((dist - uShadowParams.y) / max(uShadowParams.z - uShadowParams.y, 1e-3), 0.0, 1.0);
  return mix(lit, 1.0, fade);
}

void main() {
  vec4 tex = texture(uTexture, vUv);
  vec3 albedo = uBaseColor.rgb * ToLinear(tex.rgb) * vColor.rgb;
  float alpha = uBaseColor.a * tex.a * vColor.a;
  vec3 color = albedo;
  if (uUnlit == 0) {
    vec3 n = normalize(vNormal);
    if (!gl_FrontFacing) n = -n;
    vec3 v = normalize(uCameraPos - vWorldPos);
    vec3 light = mix(uAmbientGround, uAmbientSky, n.y * 0.5 + 0.5);
    float ndl = max(dot(n, uSunDirection), 0.0);
    if (ndl > 0.0) ndl *= SunVisibility(n);
    light += uSunColor * ndl;
    vec3 highlight = uSunColor * pow(max(dot(n, normalize(uSunDirection + v)), 0.0), uShininess) * ndl;
#ifdef POINT_LIGHTS
    for (int i = 0; i < uPointCount; ++i) {
      vec3 d = uPointPosRange[i].xyz - vWorldPos;
      float dist = length(d);
      vec3 l = d / max(dist, 1e-4);
      float x = clamp(1.0 - (dist * dist) / (uPointPosRange[i].w * uPointPosRange[i].w), 0.0, 1.0);
      float att = x * x;
      float pndl = max(dot(n, l), 0.0);
      light += uPointColor[i] * pndl * att;
      highlight += uPointColor[i] * pow(max(dot(n, normalize(l + v)), 0.0), uShininess) * pndl * att;
    }
#endif
    color = albedo * light + highlight * uSpecular;
  }
  color += uEmissive;
#if FOG_MODE != 0
  {
    float dist = length(vWorldPos - uCameraPos);
#if FOG_MODE == 1
    float f = clamp((dist - uFogParams.x) / max(uFogParams.y - uFogParams.x, 1e-4), 0.0, 1.0);
#elif FOG_MODE == 2
    float f = 1.0 - exp(-uFogParams.z * dist);
#else
    float f = 1.0 - exp(-(uFogParams.z * dist) * (uFogParams.z * dist));
#endif
    color = mix(color, uFogColor, f);
  }
#endif
  fragColor = vec4(ToSrgb(color), alpha);
}
)";

// Full-screen triangle (the screen filters' pass).
inline constexpr const char* kSkyVertex = R"(#version 330 core
out vec2 vNdc;
void main() {
  vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
  vNdc = p;
  gl_Position = vec4(p, 1.0, 1.0);
}
)";

// The sky's view ray, from the camera's near plane to its far plane under each pixel. Both
// planes' points are affine in the screen position, so the ray is worked out at the
// full-screen triangle's corners and interpolated, not unprojected per pixel.
inline constexpr const char* kSkyRayVertex = R"(#version 330 core
uniform mat4 uInverseViewProjection;
out vec3 vRay;
void main() {
  vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
  vec4 a = uInverseViewProjection * vec4(p, -1.0, 1.0);
  vec4 b = uInverseViewProjection * vec4(p, 1.0, 1.0);
  vRay = b.xyz / b.w - a.xyz / a.w;
  gl_Position = vec4(p, 1.0, 1.0);
}
)";

inline constexpr const char* kSkyFragment = R"(#version 330 core
in vec3 vRay;
out vec4 fragColor;
uniform vec3 uHorizon;  // linear
uniform vec3 uZenith;   // linear
uniform float uExponent;
uniform int uSun;
uniform vec3 uSunDirection;  // unit, towards the light
uniform vec3 uSunColor;      // linear, times intensity
vec3 ToSrgb(vec3 c) { return pow(clamp(c, 0.0, 1.0), vec3(1.0 / 2.2)); }
void main() {
  vec3 dir = normalize(vRay);
  vec3 c = mix(uHorizon, uZenith, pow(clamp(dir.y, 0.0, 1.0), uExponent));
  if (uSun != 0) {
    float s = max(dot(dir, uSunDirection), 0.0);
    float glow = s * s;  // s to the 64th by squaring: cheaper than pow on a software rasteriser
    glow *= glow;
    glow *= glow;
    glow *= glow;
    glow *= glow;
    glow *= glow;
    c += uSunColor * (smoothstep(0.9994, 0.9997, s) * 3.0 + glow * 0.25);
  }
  fragColor = vec4(ToSrgb(c), 1.0);
}
)";

// Positions are pixels from the top left with y down, so y is flipped for clip space: in an 800 by
// 600 viewport, (200, 150) becomes (-0.5, 0.5). uViewport must be non-zero in both axes, as it is
// a divisor.
inline constexpr const char* kCanvasVertex = R"(#version 330 core
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec2 uViewport;
out vec2 vUv;
out vec4 vColor;
void main() {
  vUv = aUv;
  vColor = aColor;
  gl_Position = vec4(aPosition.x / uViewport.x * 2.0 - 1.0, 1.0 - aPosition.y / uViewport.y * 2.0, 0.0, 1.0);
}
)";

// Multiplies texture and vertex colour as stored, with no sRGB conversion. White vertices leave
// the texture unchanged, and the two alphas multiply as well.
inline constexpr const char* kCanvasFragment = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
out vec4 fragColor;
uniform sampler2D uTexture;
void main() { fragColor = texture(uTexture, vUv) * vColor; }
)";

// Untextured interface fills (dims, strips, tints): the vertex colour alone, with no
// texture fetch, which is most of what a software rasteriser spends on a blended fill.
inline constexpr const char* kCanvasColorFragment = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
out vec4 fragColor;
void main() { fragColor = vColor; }
)";

// Screen filters over the finished scene (drawn with kSkyVertex's full-screen
// triangle): a radial blur toward uCenter, then a linear-light blend with uLight.
inline constexpr const char* kFilterFragment = R"(#version 330 core
in vec2 vNdc;
out vec4 fragColor;
uniform sampler2D uScene;
uniform vec2 uCenter;
uniform float uBlur;
uniform int uSamples;
uniform vec3 uLight;
uniform float uLightAmount;
void main() {
  vec2 uv = vNdc * 0.5 + 0.5;
  int n = max(uSamples, 1);
  vec3 c = vec3(0.0);
  for (int i = 0; i < n; ++i) {
    float t = float(i) / float(n);
    c += texture(uScene, mix(uv, uCenter, uBlur * 0.5 * t)).rgb;
  }
  c /= float(n);
  vec3 lit = clamp(c + 2.0 * uLight - 1.0, 0.0, 1.0);
  fragColor = vec4(mix(c, lit, clamp(uLightAmount, 0.0, 1.0)), 1.0);
}
)";

// Depth only, from the sun (the shadow map).
inline constexpr const char* kShadowVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
uniform mat4 uModel;
uniform mat4 uViewProjection;
void main() { gl_Position = uViewProjection * (uModel * vec4(aPosition, 1.0)); }
)";

// Depth is written without any code here, so there is no colour output; the empty stage stays
// because OpenGL ES will not link a program without a fragment shader.
inline constexpr const char* kShadowFragment = R"(#version 330 core
void main() {}
)";

// Particles: camera-facing quads (corners expanded on the CPU), round with a soft edge.
inline constexpr const char* kBillboardVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aCorner;  // -1..1 across the sprite
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProjection;
out vec2 vCorner;
out vec4 vColor;
out vec3 vWorldPos;
void main() {
  vCorner = aCorner;
  vColor = aColor;
  vWorldPos = aPosition;
  gl_Position = uViewProjection * vec4(aPosition, 1.0);
}
)";

// Alpha is full up to radius 0.25, half at 0.625 and zero from 1, so the quad's corners, at radius
// 1.41, are discarded and the sprite looks round. Fog is mixed without conversion because the
// vertex colour is not linearised; uFogColor therefore needs the sRGB value here, while the scene
// shader's uniform of the same name takes a linear one.
inline constexpr const char* kBillboardFragment = R"(#version 330 core
in vec2 vCorner;
in vec4 vColor;
in vec3 vWorldPos;
out vec4 fragColor;
uniform vec3 uCameraPos;
uniform int uFogMode;
uniform vec3 uFogColor;  // sRGB
uniform vec3 uFogParams;
void main() {
  float r = length(vCorner);
  float a = vColor.a * (1.0 - smoothstep(0.25, 1.0, r));
  if (a <= 0.003) discard;
  vec3 c = vColor.rgb;
  if (uFogMode == 1) {
    float dist = length(vWorldPos - uCameraPos);
    c = mix(c, uFogColor, clamp((dist - uFogParams.x) / max(uFogParams.y - uFogParams.x, 1e-4), 0.0, 1.0));
  }
  fragColor = vec4(c, a);
}
)";

}  // namespace engine::shaders
