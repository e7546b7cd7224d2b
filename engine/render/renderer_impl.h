#pragma once
// Inside of the renderer, shared by renderer.cpp (resources and submission),
// scene_pass.cpp (meshes, shadows, sky, particles, labels) and ui_pass.cpp.
#include <chrono>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "engine/render/dev_overlay.h"
#include "engine/render/gl_objects.h"
#include "engine/render/renderer.h"

namespace engine {

struct GpuMesh {
  gl::VertexArray vao;
  gl::Buffer vertices;
  gl::Buffer indices;
  GLsizei indexCount = 0;
  glm::vec3 boundsCentre{0.0f};
  float boundsRadius = 0.0f;
  uint32_t shadowProxy = 0;  // the mesh drawn into the shadow map (itself by default)
};

// Matches the instance attributes of the mesh shader (locations 4..11).
struct InstanceData {
  glm::mat4 model{1.0f};
  glm::vec4 color{1.0f};
  glm::vec4 extraA{0.0f};
  glm::vec4 extraB{0.0f};
  glm::vec4 params{0.0f};
};

struct MeshDraw {
  uint32_t mesh = 0;
  uint32_t shadowMesh = 0;
  int mode = 0;
  bool doubleSided = false;
  bool outline = false;
  bool castShadow = false;
  bool transparent = false;
  bool visible = true;  // inside the camera's view
  float viewDepth = 0.0f;
  InstanceData instance;
};

// A run of instances of one mesh drawn with one call.
struct Batch {
  uint32_t mesh = 0;
  int mode = 0;
  bool doubleSided = false;
  size_t first = 0;  // index into the frame's instance array
  size_t count = 0;
};

// A mesh pass's draws as batches, in drawing order within each list.
struct PassBatches {
  std::vector<Batch> opaque;
  std::vector<Batch> outline;
  std::vector<Batch> transparent;
};

struct LabelVertex {
  glm::vec3 position;
  glm::vec2 uv;
  glm::vec4 color;
  glm::vec4 outline;
  float outlineWidth;
};

struct UiVertex {
  glm::vec2 position;
  glm::vec2 uv;
  glm::vec4 color;
  glm::vec4 shape;
  glm::vec4 aux;
};

struct PixelRect {
  int x = 0, y = 0, width = 0, height = 0;  // top-left origin, y down
};

struct UiBatch {
  uint32_t texture = 0;
  std::optional<PixelRect> clip;
  size_t first = 0;
  size_t count = 0;
  int modelView = -1;  // at or above 0: no vertices, the models of that view
};

// The models of one UI model view, drawn inside its rectangle.
struct UiModelPass {
  PixelRect rect;                 // the viewport, top-left origin
  std::optional<PixelRect> clip;  // the UI clip in force
  CameraParams camera;
  LightParams light;
  glm::mat4 viewProjection{1.0f};
  bool mirrored = false;
  std::vector<MeshDraw> draws;
  std::vector<std::pair<ParticleStyle, std::vector<Particle>>> particles;
};

struct MeshDescHash {
  size_t operator()(const MeshDesc& d) const;
};

struct Renderer::Impl {
  Impl(const RendererDef& def, Log& log);
  // The overlay's line on what this context draws.
  std::string QualityText() const;

  RendererDef def;
  Log& log;
  GlslDialect dialect = GlslDialect::Core330;
  std::string contextDescription;
  std::string rendererName;
  bool softwareRenderer = false;
  FontSet fonts;

  gl::Program meshProgram, shadowProgram, skyProgram, particleProgram, labelProgram, uiProgram;

  std::vector<GpuMesh> meshes;  // MeshId n is meshes[n - 1]
  std::unordered_map<MeshDesc, MeshId, MeshDescHash> meshCache;
  std::vector<gl::Texture> textures;  // TextureId n is textures[n]; 0 is white
  gl::Texture atlasTexture;
  uint32_t atlasGeneration = 0;

  // Render targets: the scene is drawn multisampled (if on), resolved into
  // `resolve`, and the resolved picture is copied to the window.
  glm::ivec2 targetSize{0, 0};
  int samples = 0;
  gl::Framebuffer msaaFbo, resolveFbo, shadowFbo;
  gl::Renderbuffer msaaColor, msaaDepth, resolveDepth;
  gl::Texture resolveColor, shadowTexture;
  int shadowSize = 0;

  gl::Buffer instanceBuffer;
  gl::VertexArray emptyVao;
  gl::VertexArray particleVao, labelVao, uiVao;
  gl::Buffer particleBuffer, labelBuffer, uiBuffer;

  // The frame being submitted.
  bool inFrame = false;
  bool frameDrawn = false;
  FrameParams frame;
  glm::mat4 view{1.0f}, projection{1.0f}, viewProjection{1.0f};
  bool mirroredView = false;  // the view flips handedness: front faces wind clockwise
  glm::vec4 frustum[6];
  std::vector<MeshDraw> draws;
  std::vector<std::pair<ParticleStyle, std::vector<Particle>>> particles;
  std::vector<LabelVertex> labels, labelsOnTop;
  UiCanvas canvas;
  float uiScale = 1.0f;
  std::vector<UiVertex> uiVertices;
  std::vector<UiBatch> uiBatches;
  std::vector<PixelRect> clipStack;
  std::vector<UiModelPass> uiModels;
  int openModelView = -1;  // the view DrawMesh submits to; -1: the scene
  bool warnedNestedModelView = false;
  RenderStats stats;
  RenderStats previousStats;  // the last finished frame, for the overlay
  std::chrono::steady_clock::time_point frameStart;
  bool warnedUnknownMesh = false;
  bool warnedUnbalancedClip = false;

  std::unique_ptr<DevOverlay> overlay;

  bool Init();
  bool BuildPrograms();
  void EnsureTargets(glm::ivec2 size);
  void EnsureShadowMap();
  void UploadAtlas();

  // Culling.
  bool SphereVisible(glm::vec3 centre, float radius) const;

  // scene_pass.cpp
  void DrawScene();
  void RenderShadows(const std::vector<Batch>& batches, const glm::mat4& lightViewProj);
  glm::mat4 ShadowViewProjection() const;
  void DrawBatches(const std::vector<Batch>& batches, int modeOverride, int& counter);
  void BindInstances(size_t firstInstance);
  // One instanced draw of a batch's mesh; returns the mesh drawn.
  const GpuMesh& DrawInstanced(const Batch& batch);
  void UploadInstances(const std::vector<InstanceData>& instances);
  // Depth on and cleared with `clearBits`, no blending, back faces culled.
  void BeginMeshPass(GLbitfield clearBits, bool mirrored);
  // The mesh program with the view, the camera and the light a pass shares.
  void UseMeshProgram(const glm::mat4& viewProj, glm::vec2 viewport, const CameraParams& camera,
                      const LightParams& light);
  void DrawOpaqueAndOutlines(const PassBatches& batches);
  // Blending on, depth writes off, for what is drawn over the opaque meshes.
  void BeginBlendedDraws();
  void DrawSky();
  void DrawParticleSets(const std::vector<std::pair<ParticleStyle, std::vector<Particle>>>& sets,
                        const glm::mat4& viewProj, const CameraParams& camera);
  void DrawLabels();
  void AddLabel(const LabelDef& label);
  void DrawUiModel(const UiModelPass& pass);

  // ui_pass.cpp
  void AddUiQuad(const UiQuad& quad);
  void AddUiText(std::string_view utf8, const UiRect& rect, const TextStyle& style,
                 const UiCorners* corners);
  void AddUiTriangles(const std::vector<UiVertex>& vertices, uint32_t texture);
  void DrawUi();

  int CountDraw() {
    ++stats.drawCalls;
    return stats.drawCalls;
  }
};

}  // namespace engine
