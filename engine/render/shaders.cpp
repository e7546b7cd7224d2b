/*
 * Holds the GLSL bodies of the renderer's programs, with no version line, so that
 * ComposeShaderSource can put the start for either dialect in front. One mesh pair serves several
 * shading models by branching on uMode, and the shadow pair reads position and model matrix from
 * the same attribute locations as the mesh pair. Sky and particles work out their corners from
 * gl_VertexID, while label and UI text share one distance-field function pasted in by the
 * preprocessor. Within a pair, the outputs of the vertex stage must match the inputs of the
 * fragment stage in name and type, and the attribute locations must match the vertex layouts set
 * up by the caller.
 */
#include "engine/render/shaders.h"

namespace engine::shaders {

// Per-instance data of a mesh draw (locations 4..11):
//   iModel0..3  model matrix columns
//   iColor      base colour
//   iEmission   emission (lit, unlit) / deep colour (water)
//   iOutline    outline colour (lit, unlit) / foam colour (water)
//   iParams     x outline width in pixels at 960 high, y receives shadows,
//               z wave scale, w wave speed (water)
const std::string_view kMeshVertex = R"glsl(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec3 aSmoothNormal;
layout(location = 4) in vec4 iModel0;
layout(location = 5) in vec4 iModel1;
layout(location = 6) in vec4 iModel2;
layout(location = 7) in vec4 iModel3;
layout(location = 8) in vec4 iColor;
layout(location = 9) in vec4 iEmission;
layout(location = 10) in vec4 iOutline;
layout(location = 11) in vec4 iParams;

uniform mat4 uViewProj;
uniform mat4 uShadowMatrix;
uniform vec2 uViewport;
uniform int uMode;
uniform vec3 uLightDir;             // towards the light
uniform float uShadowNormalOffset;  // world units: about one and a half shadow texels

out vec3 vWorldPos;
out vec3 vNormal;
out vec2 vUv;
out vec4 vColor;
out vec4 vExtraA;
out vec4 vExtraB;
out vec4 vShadowCoord;
out float vReceive;

void main() {
  mat4 model = mat4(iModel0, iModel1, iModel2, iModel3);
  mat3 m = mat3(model);
  // The cofactor matrix carries normals through any scale; a mirroring
  // transform flips its sign, which the determinant undoes.
  mat3 cof = mat3(cross(m[1], m[2]), cross(m[2], m[0]), cross(m[0], m[1]));
  if (dot(m[0], cof[0]) < 0.0) cof = -cof;
  vec4 world = model * vec4(aPosition, 1.0);
  vec3 normal = normalize(cof * aNormal);
  gl_Position = uViewProj * world;
  if (uMode == 3) {
    // Outline hull: push the back faces out along the smoothed normal by a
    // fixed number of screen pixels.
    vec4 clipNormal = uViewProj * vec4(normalize(cof * aSmoothNormal), 0.0);
    vec2 dir = clipNormal.xy * uViewport;
    float len = length(dir);
    if (len > 1e-6) {
      float pixels = iParams.x * uViewport.y / 960.0;
      gl_Position.xy += (dir / len) * pixels * 2.0 / uViewport * gl_Position.w;
    }
  }
  vWorldPos = world.xyz;
  vNormal = normal;
  vUv = aUv;
  vColor = iColor;
  vExtraA = iEmission;
  vExtraB = iOutline;
  vReceive = iParams.y;
  // The shadow lookup starts off the surface along its normal, further the
  // more the surface turns from the light: a curved body (the boss) would
  // otherwise shadow itself in a crosshatch where the shadow map's texels
  // cross it at a slant. It grows with the texel, so a wider map stays clean.
  float facing = clamp(dot(normal, uLightDir), 0.0, 1.0);
  float offset = 0.02 + uShadowNormalOffset * (1.0 + 2.0 * (1.0 - facing));
  vShadowCoord = uShadowMatrix * vec4(world.xyz + normal * offset, 1.0);
  if (uMode == 2) {
    vExtraB.a = iParams.z;  // wave scale
    vExtraA.a = iParams.w;  // wave speed
  }
}
)glsl";

// Outline and unlit return before any lighting; outlines also skip the fog. For water, the alphas
// of vExtraA and vExtraB carry wave speed and scale, which the vertex stage wrote over the
// colours' own alpha. ShadowLight returns 1, fully lit, outside the shadow map, so the map's
// border casts no false shadow. Its result is then weakened by uShadowStrength: at 0.6 a fully
// hidden point keeps 0.4 of the direct light. Fog eases in: with a range of 10 to 30, distance 15
// gives f = 0.25 and a blend of about 0.16. The 1e-3 floor avoids dividing by zero when the range
// is empty.
const std::string_view kMeshFragment = R"glsl(
in vec3 vWorldPos;
in vec3 vNormal;
in vec2 vUv;
in vec4 vColor;
in vec4 vExtraA;
in vec4 vExtraB;
in vec4 vShadowCoord;
in float vReceive;

uniform int uMode;
uniform vec3 uCameraPos;
uniform vec3 uLightDir;  // towards the light
uniform vec3 uLightColor;
uniform vec3 uAmbientSky;
uniform vec3 uAmbientGround;
uniform sampler2DShadow uShadowMap;
uniform float uShadowStrength;
uniform float uShadowTexel;
uniform vec3 uFogColor;
uniform vec2 uFogRange;
uniform float uTime;

layout(location = 0) out vec4 fragColor;

float ShadowLight() {
  if (uShadowStrength <= 0.0 || vReceive < 0.5) return 1.0;
  vec3 c = vShadowCoord.xyz / vShadowCoord.w;
  if (c.x <= 0.0 || c.x >= 1.0 || c.y <= 0.0 || c.y >= 1.0 || c.z >= 1.0) return 1.0;
  // Four hardware-filtered taps: a soft 4x4 texel edge.
  float t = uShadowTexel;
  float s = texture(uShadowMap, vec3(c.xy + vec2(-t, -t), c.z));
  s += texture(uShadowMap, vec3(c.xy + vec2(t, -t), c.z));
  s += texture(uShadowMap, vec3(c.xy + vec2(-t, t), c.z));
  s += texture(uShadowMap, vec3(c.xy + vec2(t, t), c.z));
  return s * 0.25;
}

vec3 Fog(vec3 color) {
  float d = distance(vWorldPos, uCameraPos);
  float f = clamp((d - uFogRange.x) / max(uFogRange.y - uFogRange.x, 1e-3), 0.0, 1.0);
  return mix(color, uFogColor, f * f * (3.0 - 2.0 * f));
}

// Height and slope of the sea: a few travelling ripples.
vec3 Waves(vec2 p, float t) {
  vec3 acc = vec3(0.0);  // x, z slope; y height
  vec2 dirs[4];
  dirs[0] = vec2(0.80, 0.60);
  dirs[1] = vec2(-0.55, 0.83);
  dirs[2] = vec2(0.20, -0.98);
  dirs[3] = vec2(-0.93, -0.37);
  float freqs[4];
  freqs[0] = 1.0; freqs[1] = 1.7; freqs[2] = 2.9; freqs[3] = 4.3;
  float amps[4];
  amps[0] = 0.50; amps[1] = 0.32; amps[2] = 0.20; amps[3] = 0.12;
  for (int i = 0; i < 4; ++i) {
    float phase = dot(p, dirs[i]) * freqs[i] + t * (1.1 + 0.45 * float(i));
    acc.y += sin(phase) * amps[i];
    acc.xz += dirs[i] * cos(phase) * amps[i] * freqs[i];
  }
  return acc;
}

void main() {
  if (uMode == 3) {
    fragColor = vec4(vExtraB.rgb, 1.0);
    return;
  }
  if (uMode == 1) {
    fragColor = vec4(Fog(vColor.rgb + vExtraA.rgb), vColor.a);
    return;
  }
  vec3 n = normalize(vNormal);
  if (!gl_FrontFacing) n = -n;
  vec3 v = normalize(uCameraPos - vWorldPos);
  float shadow = mix(1.0, ShadowLight(), uShadowStrength);
  if (uMode == 2) {
    float scale = max(vExtraB.a, 0.01);
    vec3 w = Waves(vWorldPos.xz * scale, uTime * vExtraA.a);
    vec3 wn = normalize(vec3(-w.x * 0.09, 1.0, -w.z * 0.09));
    float facing = max(dot(wn, v), 0.0);
    float fresnel = pow(1.0 - facing, 4.0);
    float crest = smoothstep(0.35, 1.0, w.y);
    vec3 water = mix(vExtraA.rgb, vColor.rgb, 0.55 + 0.45 * crest);
    water = mix(water, uFogColor, fresnel * 0.55);
    vec3 h = normalize(uLightDir + v);
    float shine = pow(max(dot(wn, h), 0.0), 90.0) * 0.9;
    float sparkle = smoothstep(0.55, 0.95, w.y) * 0.22;
    vec3 color = water * mix(0.72, 1.0, shadow) + (shine * shadow + sparkle) * vExtraB.rgb;
    fragColor = vec4(Fog(color), vColor.a);
    return;
  }
  float ndl = max(dot(n, uLightDir), 0.0);
  vec3 ambient = mix(uAmbientGround, uAmbientSky, n.y * 0.5 + 0.5);
  vec3 light = ambient + uLightColor * ndl * shadow;
  float rim = pow(1.0 - max(dot(n, v), 0.0), 3.0) * 0.22;
  vec3 h = normalize(uLightDir + v);
  float shine = pow(max(dot(n, h), 0.0), 32.0) * 0.12 * shadow;
  vec3 color = vColor.rgb * light + vec3(rim + shine) + vExtraA.rgb;
  fragColor = vec4(Fog(color), vColor.a);
}
)glsl";

// Locations 0 and 4 to 7 have the same meaning as in kMeshVertex, so one vertex and instance
// layout can feed both programs; change them together. The model transform must match too, or
// shadows would come away from their meshes. No bias is added here, because kMeshVertex moves the
// lookup point off the surface instead.
const std::string_view kShadowVertex = R"glsl(
layout(location = 0) in vec3 aPosition;
layout(location = 4) in vec4 iModel0;
layout(location = 5) in vec4 iModel1;
layout(location = 6) in vec4 iModel2;
layout(location = 7) in vec4 iModel3;
uniform mat4 uLightViewProj;
void main() {
  mat4 model = mat4(iModel0, iModel1, iModel2, iModel3);
  gl_Position = uLightViewProj * model * vec4(aPosition, 1.0);
}
)glsl";

// Depth comes from gl_Position without any help from this stage, so the body is empty and no
// colour output is declared. The stage is still needed because an ES 3.00 program does not link
// without a fragment shader.
const std::string_view kShadowFragment = R"glsl(
void main() {}
)glsl";

// Draw three vertices with no attributes: ids 0, 1 and 2 give (-1,-1), (3,-1) and (-1,3), a
// triangle whose clipped part is the whole screen. With z equal to w the depth lands exactly on
// the far plane, so against a buffer cleared to 1 the depth test must accept equal values or the
// sky would vanish.
const std::string_view kSkyVertex = R"glsl(
out vec2 vNdc;
void main() {
  // One triangle that covers the screen, at the far plane.
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
  vNdc = p;
  gl_Position = vec4(p, 1.0, 1.0);
}
)glsl";

// Unprojects the pixel at the far and near planes and subtracts, which gives the view ray without
// needing the camera's position. Both points must be divided by their own w first, since the
// inverse projection leaves them homogeneous. Upwards the 0.55 power makes the top colour come in
// quickly: at h = 0.25 the blend is already about 0.47. Downwards the bottom colour is reached in
// full at h = -0.25. The two powers of the sun term give a small bright disc and a wide faint
// glow, and they rely on uLightDir having unit length.
const std::string_view kSkyFragment = R"glsl(
in vec2 vNdc;
uniform mat4 uInvViewProj;
uniform vec3 uCameraPos;
uniform vec3 uTop;
uniform vec3 uHorizon;
uniform vec3 uBottom;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
layout(location = 0) out vec4 fragColor;
void main() {
  vec4 far = uInvViewProj * vec4(vNdc, 1.0, 1.0);
  vec4 near = uInvViewProj * vec4(vNdc, -1.0, 1.0);
  vec3 dir = normalize(far.xyz / far.w - near.xyz / near.w);
  float h = dir.y;
  vec3 color = h >= 0.0 ? mix(uHorizon, uTop, pow(clamp(h, 0.0, 1.0), 0.55))
                        : mix(uHorizon, uBottom, clamp(-h * 4.0, 0.0, 1.0));
  float sun = max(dot(dir, uLightDir), 0.0);
  color += uLightColor * (pow(sun, 300.0) * 0.8 + pow(sun, 12.0) * 0.12);
  fragColor = vec4(color, 1.0);
}
)glsl";

// Both attributes are per instance; the corner comes from gl_VertexID, where ids 0 to 3 give
// (-1,-1), (1,-1), (-1,1) and (1,1), the order in which a triangle strip covers the square.
// iPositionSize.w is the full width, hence the half: size 2 reaches 1 unit to each side, provided
// uRight and uUp have unit length.
const std::string_view kParticleVertex = R"glsl(
layout(location = 0) in vec4 iPositionSize;
layout(location = 1) in vec4 iColor;
uniform mat4 uViewProj;
uniform vec3 uRight;
uniform vec3 uUp;
out vec2 vCorner;
out vec4 vColor;
void main() {
  vec2 corner = vec2(float(gl_VertexID & 1), float((gl_VertexID >> 1) & 1)) * 2.0 - 1.0;
  vec3 world = iPositionSize.xyz + (uRight * corner.x + uUp * corner.y) * (iPositionSize.w * 0.5);
  vCorner = corner;
  vColor = iColor;
  gl_Position = uViewProj * vec4(world, 1.0);
}
)glsl";

// vCorner has length 0 at the centre, 1 at the middle of an edge and about 1.41 at a corner, so
// the disc fades out before the quad's edges and its corners are empty. At length 0.775, midway
// through the fade, alpha is halved. The discard drops fragments too faint to show, so they
// neither blend nor touch the depth buffer.
const std::string_view kParticleFragment = R"glsl(
in vec2 vCorner;
in vec4 vColor;
uniform int uShape;  // 0 soft disc, 1 square
layout(location = 0) out vec4 fragColor;
void main() {
  float a = 1.0;
  if (uShape == 0) a = 1.0 - smoothstep(0.55, 1.0, length(vCorner));
  fragColor = vec4(vColor.rgb, vColor.a * a);
  if (fragColor.a <= 0.002) discard;
}
)glsl";

// Distance-field text, shared by labels and the UI: outline colour and width
// come per vertex. Returns straight (not premultiplied) alpha.
#define CHOMPION_SDF_TEXT                                                     \
  "vec4 SdfText(float d, vec4 fill, vec4 outline, float outlineWidth) {\n"    \
  "  float aa = max(fwidth(d) * 0.7, 1e-4);\n"                                \
  "  float inner = smoothstep(0.5 - aa, 0.5 + aa, d);\n"                      \
  "  float outer = outlineWidth > 0.0\n"                                      \
  "      ? smoothstep(0.5 - outlineWidth - aa, 0.5 - outlineWidth + aa, d)\n" \
  "      : inner;\n"                                                          \
  "  float aFill = inner * fill.a;\n"                                         \
  "  float aLine = max(outer - inner, 0.0) * outline.a;\n"                    \
  "  float a = aFill + aLine;\n"                                              \
  "  vec3 rgb = (fill.rgb * aFill + outline.rgb * aLine) / max(a, 1e-4);\n"   \
  "  return vec4(rgb, a);\n"                                                  \
  "}\n"

// Positions arrive already in world space, as there is no model matrix here; the caller must place
// each glyph corner itself. In return, labels with different poses, colours and outlines can share
// one draw. The outline width is in distance-field units, not pixels, and should be equal on a
// glyph's corners because it is interpolated.
const std::string_view kLabelVertex = R"glsl(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec4 aOutline;
layout(location = 4) in float aOutlineWidth;
uniform mat4 uViewProj;
out vec2 vUv;
out vec4 vColor;
out vec4 vOutline;
out float vOutlineWidth;
void main() {
  vUv = aUv;
  vColor = aColor;
  vOutline = aOutline;
  vOutlineWidth = aOutlineWidth;
  gl_Position = uViewProj * vec4(aPosition, 1.0);
}
)glsl";

// The atlas's red channel holds the distance, with 0.5 on the glyph's edge and larger values
// inside. With an outline width of 0.2 and a sharp edge, a sample of 0.6 is fill, 0.4 is outline
// and 0.2 is empty. The softening follows fwidth, so edges stay about equally sharp on screen at
// different text sizes. SdfText must be pasted in before main, which calls it.
const std::string_view kLabelFragment =
    "in vec2 vUv;\n"
    "in vec4 vColor;\n"
    "in vec4 vOutline;\n"
    "in float vOutlineWidth;\n"
    "uniform sampler2D uAtlas;\n"
    "layout(location = 0) out vec4 fragColor;\n" CHOMPION_SDF_TEXT
    "void main() {\n"
    "  fragColor = SdfText(texture(uAtlas, vUv).r, vColor, vOutline, vOutlineWidth);\n"
    "  if (fragColor.a <= 0.002) discard;\n"
    "}\n";

// UI vertices, in pixels from the top-left:
//   aShape  shapes: position from the rectangle's centre and its half size;
//           text: the outline colour
//   aAux    x mode (0 shape, 1 text), y corner radius, z border width
//           (0 filled) for shapes or the outline width for text
const std::string_view kUiVertex = R"glsl(
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec4 aShape;
layout(location = 4) in vec4 aAux;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
out vec4 vShape;
out vec4 vAux;
void main() {
  vUv = aUv;
  vColor = aColor;
  vShape = aShape;
  vAux = aAux;
  gl_Position = vec4(aPosition.x / uScreen.x * 2.0 - 1.0, 1.0 - aPosition.y / uScreen.y * 2.0,
                     0.0, 1.0);
}
)glsl";

// Text reuses the shape inputs: vShape becomes the outline colour and vAux.z its width. For
// shapes, d is the signed distance to a rounded rectangle. With half size 50 by 20 and radius 10,
// the point (50, 0) gives q = (10, -10) and d = 0, so coverage is 0.5, while the corner (50, 20)
// gives d of about 4.1 and is cut away. A border of 2 keeps roughly d from -2 to 0, so the centre,
// at d = -20, is empty. The radius is capped at the smaller half size, so a larger one gives round
// ends.
const std::string_view kUiFragment =
    "in vec2 vUv;\n"
    "in vec4 vColor;\n"
    "in vec4 vShape;\n"
    "in vec4 vAux;\n"
    "uniform sampler2D uSprite;\n"
    "uniform sampler2D uAtlas;\n"
    "layout(location = 0) out vec4 fragColor;\n" CHOMPION_SDF_TEXT
    R"glsl(
void main() {
  if (vAux.x > 0.5) {
    fragColor = SdfText(texture(uAtlas, vUv).r, vColor, vShape, vAux.z);
    return;
  }
  vec4 color = vColor * texture(uSprite, vUv);
  float r = min(vAux.y, min(vShape.z, vShape.w));
  vec2 q = abs(vShape.xy) - (vShape.zw - vec2(r));
  float d = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;  // pixels, < 0 inside
  float coverage = clamp(0.5 - d, 0.0, 1.0);
  if (vAux.z > 0.0) coverage *= clamp(0.5 + d + vAux.z, 0.0, 1.0);
  fragColor = vec4(color.rgb, color.a * coverage);
}
)glsl";

// Pixels count from the top-left with y down, but clip space has y up, hence the flipped second
// term. On a 540 by 960 screen, (0, 0) goes to (-1, 1) and (540, 960) to (1, -1). uScreen must be
// in the same units as aPosition and must not be zero.
const std::string_view kOverlayVertex = R"glsl(
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
void main() {
  vUv = aUv;
  vColor = aColor;
  gl_Position = vec4(aPosition.x / uScreen.x * 2.0 - 1.0, 1.0 - aPosition.y / uScreen.y * 2.0,
                     0.0, 1.0);
}
)glsl";

// The vertex colour multiplies the texel, alpha included, so a plain filled rectangle needs
// coordinates that sample opaque white to show its own colour.
const std::string_view kOverlayFragment = R"glsl(
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
layout(location = 0) out vec4 fragColor;
void main() { fragColor = vColor * texture(uTexture, vUv); }
)glsl";

}  // namespace engine::shaders
