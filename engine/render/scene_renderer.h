#pragma once
// SceneRenderer: draws the engine's loaded scenes with a Renderer, once a
// frame in the Render stage. It is the window front end's only link between
// the scenes and the GL renderer; headless runs never make one.
//
// Each frame it looks at the scenes as they are and submits:
//   - the view of Camera::Main (its object's pose, +Z forward), else a
//     default view (with one warning);
//   - the first enabled Light and RenderSettings (else the defaults);
//   - every enabled MeshRenderer on an active object (instanced by mesh);
//   - the live particles of every ParticleSystem;
//   - every enabled TextLabel;
//   - the widget trees of engine/ui, screen canvases over everything,
//     world-space canvases projected from the camera;
//   - at each UiModelView's place among the widgets, the MeshRenderers under
//     its object, framed by a camera of its own inside its rectangle (the
//     scene's camera leaves them out).
//
//   auto& scenes = engine::SceneRenderer::Install(engine, *renderer);
//   ...each frame: scenes.SetViewportSize(window->DrawableSize());
//                  engine.Step(dt); window->SwapBuffers();
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/core/engine.h"
#include "engine/render/renderer.h"

namespace engine {

struct UiDrawItem;
class MeshRenderer;
class GameObject;
class ParticleSystem;

struct SceneRendererDef {
  // Where sprites named by UI images are looked for, as "<folder>/<name>.png".
  // Empty: only sprites given with SetSprite are known.
  std::string spriteFolder;
  // Used until SetViewportSize is called.
  glm::ivec2 viewportSize{540, 960};
};

class SceneRenderer {
 public:
  // Makes the module, registers it with the engine and hooks FrameStage::Render.
  static SceneRenderer& Install(Engine& engine, Renderer& renderer, SceneRendererDef def = {});
  SceneRenderer(Engine& engine, Renderer& renderer, SceneRendererDef def);
  ~SceneRenderer();
  SceneRenderer(const SceneRenderer&) = delete;
  SceneRenderer& operator=(const SceneRenderer&) = delete;

  // The drawable size in pixels; the UI's screen size follows it.
  void SetViewportSize(glm::ivec2 pixels);
  glm::ivec2 ViewportSize() const { return viewportSize_; }

  // A sprite for UI images named `name`.
  void SetSprite(const std::string& name, TextureId texture);

  // Draws one frame of the scenes (the Render stage calls this).
  void Render();

  Renderer& GetRenderer() { return renderer_; }

 private:
  FrameParams BuildFrame();
  void SubmitMeshes();
  void SubmitParticles();
  void SubmitParticleSystem(const ParticleSystem& system, const glm::mat4* toView);
  void SubmitLabels();
  void SubmitUi();
  void SubmitUiItem(const UiDrawItem& item);
  void CollectModelViews();
  void SubmitModelView(const UiDrawItem& item);
  TextureId SpriteFor(std::string_view name);

  Engine& engine_;
  Renderer& renderer_;
  SceneRendererDef def_;
  glm::ivec2 viewportSize_;
  Engine::SystemId system_ = 0;
  std::unordered_map<std::string, TextureId> sprites_;
  std::vector<Particle> particleScratch_;
  std::vector<UiDrawItem> uiItems_;
  // This frame's UiModelViews (by object) and the meshes each shows.
  struct ModelViewState {
    std::vector<MeshRenderer*> meshes;
    std::vector<ParticleSystem*> particleSystems;
    size_t framedMeshes = 0;               // the mesh count `framed` was grown for
    std::optional<BoundingSphere> framed;  // grows while the model stays the same
    bool seen = false;
  };
  std::unordered_map<const GameObject*, ModelViewState> modelViews_;
  std::unordered_set<const Component*> inModelView_;
  bool warnedNoCamera_ = false;
};

}  // namespace engine
