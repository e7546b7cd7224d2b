#pragma once
// The OpenGL renderer: a frame-submission API.
//
// Each frame the caller opens the frame with the camera and light, submits
// what is to be seen, and closes it:
//
//   renderer->BeginFrame(params);
//   renderer->DrawMesh(box, material, model);            // any number, any order
//   renderer->DrawLabel({.text = "x2", .position = p});
//   renderer->DrawUiRect({.rect = {20, 20, 400, 120}, .color = panel});
//   renderer->DrawUiText("Level 3", {20, 20, 400, 120}, style);
//   renderer->EndFrame();                                // draws it all
//   window->SwapBuffers();
//
// Nothing is drawn until EndFrame, which sorts the meshes into instanced
// batches (one draw call per mesh and shading model, whatever the colours),
// so a level of several hundred objects costs a few dozen draw calls. The
// renderer knows nothing of scenes or the game; it needs a current OpenGL 3.3
// core or ES 3.0 context (engine/platform's Window makes one) and is absent
// in headless mode.
//
// Meshes, textures and fonts belong to the renderer and live as long as it.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/base/log.h"
#include "engine/render/bitmap.h"
#include "engine/render/font.h"
#include "engine/render/frame_params.h"
#include "engine/render/material.h"
#include "engine/render/mesh_data.h"
#include "engine/render/model_view_framing.h"
#include "engine/render/shader_source.h"
#include "engine/render/ui_geometry.h"

namespace engine {

class DevOverlay;

struct MeshId {
  uint32_t value = 0;  // 0 is no mesh
  explicit operator bool() const { return value != 0; }
  bool operator==(const MeshId&) const = default;
};

struct TextureId {
  uint32_t value = 0;  // 0 is plain white
  bool operator==(const TextureId&) const = default;
};

enum class DrawFlags : uint32_t {
  None = 0,
  Outline = 1 << 0,  // draw the material's outline around the mesh
  CastShadow = 1 << 1,
  ReceiveShadow = 1 << 2,
  DoubleSided = 1 << 3,  // no back-face culling (planes seen from below)
  Default = CastShadow | ReceiveShadow,
};
constexpr DrawFlags operator|(DrawFlags a, DrawFlags b) {
  return DrawFlags(uint32_t(a) | uint32_t(b));
}
constexpr DrawFlags operator&(DrawFlags a, DrawFlags b) {
  return DrawFlags(uint32_t(a) & uint32_t(b));
}
constexpr DrawFlags operator~(DrawFlags a) {
  return DrawFlags(~uint32_t(a));
}
constexpr bool HasFlag(DrawFlags set, DrawFlags flag) {
  return (set & flag) == flag;
}

// One billboard particle, as a particle system hands them over.
struct Particle {
  glm::vec3 position{0.0f};
  float size = 0.2f;  // world units across
  glm::vec4 color{1.0f};
};

enum class ParticleBlend { Alpha, Additive };
enum class ParticleShape { SoftDisc, Square };

struct ParticleStyle {
  ParticleBlend blend = ParticleBlend::Alpha;
  ParticleShape shape = ParticleShape::SoftDisc;
  bool operator==(const ParticleStyle&) const = default;
};

// Text standing in the world ("x2" on a score block, a rising "+5"): facing
// the camera, or lying in a plane when `plane` is given.
struct LabelPlane {
  glm::vec3 right{1.0f, 0.0f, 0.0f};  // along the text's lines
  glm::vec3 up{0.0f, 1.0f, 0.0f};     // towards the text's top
};
struct LabelDef {
  std::string_view text;
  glm::vec3 position{0.0f};  // centre of the text block
  float size = 1.0f;         // em height in world units
  glm::vec4 color{1.0f};
  glm::vec4 outlineColor{0.0f, 0.0f, 0.0f, 1.0f};
  float outlineWidth = 0.12f;       // fraction of the em size; 0 for none
  bool alwaysOnTop = false;         // ignore depth (never hidden behind things)
  std::optional<LabelPlane> plane;  // empty: a billboard facing the camera
  // Fades out between these camera distances (see LabelFade).
  float fadeStartDistance = 0.0f;
  float fadeEndDistance = 0.0f;
};

// How much of a label shows (0..1) at `distance` from the camera: 1 up to
// `fadeStart`, 0 from `fadeEnd`, linear between. No fade when `fadeEnd` is
// not beyond `fadeStart`.
float LabelFade(float distance, float fadeStart, float fadeEnd);

// UI coordinates are canvas units: the screen scaled by the canvas (see
// UiCanvas), origin at the top-left, y down.
struct UiRect {
  float x = 0.0f;
  float y = 0.0f;
  float width = 0.0f;
  float height = 0.0f;
};

// A quadrilateral on the canvas: top-left, top-right, bottom-right,
// bottom-left (a rotated widget, or a world-space one seen in perspective).
using UiCorners = std::array<glm::vec2, 4>;

struct UiQuad {
  UiRect rect;
  std::optional<UiCorners> corners;  // when set, drawn in this shape instead of rect
  glm::vec4 color{1.0f};
  TextureId sprite;                      // plain colour when 0
  glm::vec4 uv{0.0f, 0.0f, 1.0f, 1.0f};  // sprite's part: min u, min v, max u, max v (v down)
  UiFill fill;
  float cornerRadius = 0.0f;  // canvas units; half the short side makes a circle or pill
  float borderWidth = 0.0f;   // canvas units; 0 fills, else only a ring this wide
};

enum class VerticalAlign { Top, Middle, Bottom };

struct TextStyle {
  float size = 48.0f;  // em size in canvas units
  glm::vec4 color{1.0f};
  glm::vec4 outlineColor{0.0f, 0.0f, 0.0f, 1.0f};
  float outlineWidth = 0.0f;  // fraction of the em size (up to about 0.15)
  TextAlign align = TextAlign::Center;
  VerticalAlign verticalAlign = VerticalAlign::Middle;
  bool wrap = true;  // wrap at the rectangle's width
  float lineSpacing = 1.0f;
};

// A window onto 3D models inside a UI rectangle (see BeginUiModelView).
struct UiModelViewDef {
  UiRect rect;          // canvas units, like the other UI calls
  CameraParams camera;  // its projection takes the rectangle's aspect
  LightParams light;    // no shadows, no fog
};

struct RenderStats {
  int drawCalls = 0;  // every draw call of the frame, all passes
  int shadowDrawCalls = 0;
  int meshDrawCalls = 0;  // opaque, outline and transparent batches
  int uiDrawCalls = 0;
  int overlayDrawCalls = 0;
  int meshesSubmitted = 0;
  int meshesCulled = 0;  // outside the camera's view
  int triangles = 0;
  double cpuMilliseconds = 0.0;  // BeginFrame to the end of EndFrame
};

struct RendererDef {
  // Multisampling of the scene (0 or 1 turns it off); capped by the driver.
  int msaaSamples = 4;
  // Side of the square shadow map in texels; 0 turns shadows off.
  int shadowMapSize = 1024;
  FontSetDef fonts;
};

// Whether a GL_RENDERER string names a renderer that draws on the CPU.
bool IsSoftwareRendererName(std::string_view glRenderer);

class Renderer {
 public:
  // Needs a current GL context. Nothing (with a "render: ..." error) when the
  // context is too old or a shader does not compile.
  static std::unique_ptr<Renderer> Create(const RendererDef& def, Log& log);
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  GlslDialect Dialect() const;
  std::string DescribeContext() const;  // e.g. "OpenGL ES 3.2 Mesa ... (llvmpipe)"
  // The driver draws on the CPU (Mesa's llvmpipe, softpipe or swrast): the
  // game runs, but multisampling and the shadow map cost frame time there.
  bool SoftwareRenderer() const;
  // What the context does and does not draw, for the developer overlay:
  // e.g. "GL: llvmpipe (software), no multisampling, no shadows".
  std::string DescribeQuality() const;

  // --- Resources ---
  // The mesh for a description, built the first time it is asked for.
  MeshId GetMesh(const MeshDesc& desc);
  MeshId CreateMesh(const MeshData& data);
  TextureId CreateTexture(const Bitmap& image);
  // A missing or broken file logs an error and gives the white texture.
  TextureId LoadTexture(const std::string& path);
  FontSet& Fonts();

  // --- Frame ---
  void BeginFrame(const FrameParams& params);
  void DrawMesh(MeshId mesh, const Material& material, const glm::mat4& model,
                DrawFlags flags = DrawFlags::Default);
  // Particles are copied; each style is one draw call per frame.
  void DrawParticles(std::span<const Particle> particles, ParticleStyle style = {});
  void DrawLabel(const LabelDef& label);

  // The canvas for the UI calls that follow (the frame's canvas by default).
  void SetUiCanvas(const UiCanvas& canvas);
  glm::vec2 UiCanvasSize() const;  // the screen in canvas units
  float UiScale() const;           // pixels per canvas unit
  void DrawUiRect(const UiQuad& quad);
  void DrawUiText(std::string_view utf8, const UiRect& rect, const TextStyle& style);
  // Text laid out in a quad's own frame (its top edge is the text's x axis).
  void DrawUiText(std::string_view utf8, const UiCorners& corners, const TextStyle& style);
  // Size of the text block in canvas units (wrapped at maxWidth if above 0).
  glm::vec2 MeasureUiText(std::string_view utf8, const TextStyle& style, float maxWidth = 0.0f);
  // UI drawn until the matching pop is clipped to the rectangle (nested clips
  // intersect).
  void PushUiClip(const UiRect& rect);
  void PopUiClip();
  // 3D models inside a UI rectangle, drawn at this point of the UI's order:
  // the DrawMesh and DrawParticles calls until EndUiModelView are seen by the view's camera
  // instead of the frame's, lit by its light, and drawn only inside its
  // rectangle (and the UI clip in force), over a depth cleared for it. UI
  // drawn after it covers it; nothing of it is culled or casts a shadow.
  void BeginUiModelView(const UiModelViewDef& view);
  void EndUiModelView();
  // A mesh's bounding sphere in its own space; nothing for an unknown mesh.
  std::optional<BoundingSphere> MeshBounds(MeshId mesh) const;

  // Where a world point lands on the canvas; nothing when behind the camera.
  std::optional<glm::vec2> WorldToUi(glm::vec3 world) const;

  // Draws the frame into the window's back buffer (the caller swaps).
  void EndFrame();

  // --- After EndFrame ---
  const RenderStats& Stats() const;
  // The finished frame, top row first.
  Bitmap ReadPixels() const;
  bool SaveScreenshot(const std::string& path) const;

  // The developer overlay (Dear ImGui), toggled with F1.
  DevOverlay& Overlay();

 private:
  struct Impl;
  explicit Renderer(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine
