/*
 * Turns the state of the engine's components into one frame of renderer calls. A system in the
 * render stage runs Render, which first finds the UI model views, so that meshes and particle
 * systems beneath them stay out of the scene. It then opens a frame with the camera, light and
 * sky, submits meshes, particles, labels and UI, and closes it. Between frames it keeps the
 * sprites found by name, failed lookups included, and the framing of each model view. Engine and
 * renderer are held by reference and must outlive the module.
 */
#include "engine/render/scene_renderer.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "engine/camera/camera.h"
#include "engine/particles/particle_system.h"
#include "engine/render/render_components.h"
#include "engine/ui/image_fill.h"
#include "engine/ui/text_anchor.h"
#include "engine/ui/ui_draw_list.h"
#include "engine/ui/ui_event_system.h"
#include "engine/ui/ui_model_view.h"

namespace engine {

namespace {

// Column 0 is left and column 2 right; any other value falls to the centre. VerticalAlignOf treats
// the anchor's row in the same way.
TextAlign AlignOf(TextAnchor anchor) {
  switch (AnchorColumn(anchor)) {
    case 0:
      return TextAlign::Left;
    case 2:
      return TextAlign::Right;
    default:
      return TextAlign::Center;
  }
}

VerticalAlign VerticalAlignOf(TextAnchor anchor) {
  switch (AnchorRow(anchor)) {
    case 0:
      return VerticalAlign::Top;
    case 2:
      return VerticalAlign::Bottom;
    default:
      return VerticalAlign::Middle;
  }
}

// The UI's fill methods are declared in the renderer's order.
FillMethod FillOf(ImageFillMethod method) {
  // There is no default label, so a compiler that checks enum switches can point out a method
  // added later. A value without a case ends as None, which fills nothing specially.
  switch (method) {
    case ImageFillMethod::Horizontal:
      return FillMethod::Horizontal;
    case ImageFillMethod::Vertical:
      return FillMethod::Vertical;
    case ImageFillMethod::Radial90:
      return FillMethod::Radial90;
    case ImageFillMethod::Radial180:
      return FillMethod::Radial180;
    case ImageFillMethod::Radial360:
      return FillMethod::Radial360;
    case ImageFillMethod::None:
      break;
  }
  return FillMethod::None;
}

// Whether four screen corners are just the bounding rectangle (no rotation).
bool IsAxisAligned(const std::array<glm::vec3, 4>& c, const ScreenRect& rect) {
  // A hundredth of a pixel absorbs rounding from the transforms. Corners 0 and 2 fix the
  // rectangle's diagonal, and the check on corner 1 makes sure that the edge leaving corner 0 is
  // level.
  constexpr float kEps = 0.01f;
  return std::abs(c[0].x - rect.x) < kEps && std::abs(c[0].y - rect.y) < kEps &&
         std::abs(c[2].x - (rect.x + rect.width)) < kEps &&
         std::abs(c[2].y - (rect.y + rect.height)) < kEps && std::abs(c[1].y - c[0].y) < kEps;
}

}  // namespace

SceneRenderer& SceneRenderer::Install(Engine& engine, Renderer& renderer, SceneRendererDef def) {
  auto module = std::make_shared<SceneRenderer>(engine, renderer, std::move(def));
  SceneRenderer& ref = engine.SetModule(module);
  // The callback holds a plain reference to the module, so the id is kept for the destructor,
  // which removes the system before the object is gone.
  ref.system_ = engine.AddSystem(FrameStage::Render, [&ref] { ref.Render(); });
  return ref;
}

// `def` has been moved from by the time the viewport size is set, which is why it is read from
// `def_`. That relies on `def_` being declared before `viewportSize_`, as members are initialised
// in declaration order.
SceneRenderer::SceneRenderer(Engine& engine, Renderer& renderer, SceneRendererDef def)
    : engine_(engine),
      renderer_(renderer),
      def_(std::move(def)),
      viewportSize_(def_.viewportSize) {}

SceneRenderer::~SceneRenderer() {
  if (system_ != 0) engine_.RemoveSystem(system_);
}

void SceneRenderer::SetViewportSize(glm::ivec2 pixels) {
  // Holds each side at 1 or more, so a window without area, say (0, 720), becomes (1, 720) and
  // aspect ratios stay defined.
  viewportSize_ = glm::max(pixels, {1, 1});
}

void SceneRenderer::SetSprite(const std::string& name, TextureId texture) {
  // Overwrites an existing entry, including the blank one SpriteFor stores after a failed lookup,
  // so a sprite registered late still shows up.
  sprites_[name] = texture;
}

TextureId SceneRenderer::SpriteFor(std::string_view name) {
  // No name means no sprite was asked for; it is neither logged nor stored.
  if (name.empty()) return {};
  auto found = sprites_.find(std::string(name));
  if (found != sprites_.end()) return found->second;
  // Looked up once: a missing sprite logs one error and draws plain colour.
  TextureId texture;
  // With the folder "ui", the name "heart" becomes "ui/heart.png". Without a folder the path stays
  // empty, and only sprites given through SetSprite are found.
  std::string path = def_.spriteFolder.empty()
                         ? std::string()
                         : def_.spriteFolder + "/" + std::string(name) + ".png";
  if (!path.empty() && std::filesystem::exists(path)) {
    texture = renderer_.LoadTexture(path);
  } else {
    engine_.GetLog().Errorf("render: no sprite named \"{}\"{}; drawing plain colour", name,
                            path.empty() ? "" : " (looked for " + path + ")");
  }
  // Reached after success and failure alike, so neither the disk check nor the error message
  // repeats each frame.
  sprites_.emplace(std::string(name), texture);
  return texture;
}

FrameParams SceneRenderer::BuildFrame() {
  FrameParams params;
  params.viewportSize = viewportSize_;
  const Time& time = engine_.GetTime();
  // The remainder is taken in double before narrowing to float. The value jumps back once an hour,
  // 7325.5 seconds becoming 125.5.
  params.time = float(std::fmod(time.unscaledTime, 3600.0));  // keeps float precision
  params.deltaTime = time.unscaledDeltaTime;

  if (Camera* camera = Camera::Main(engine_)) {
    const Transform& t = camera->GetTransform();
    const glm::quat rotation = t.Rotation();
    // The shake offset is given along the camera's own axes, so it is rotated before being added
    // to the world position.
    params.camera = CameraParams::FromPose(t.Position() + rotation * camera->shakeOffset, rotation);
    // A zoom of 0 or less (never meant) draws unzoomed rather than inside out.
    const float zoom = camera->zoom > 0.0f ? camera->zoom : 1.0f;
    // A zoom of 2 turns a field of view of 60 into 30 and, further down, an orthographic size of 5
    // into 2.5, so both projections follow the same setting.
    params.camera.fieldOfView = camera->fieldOfView / zoom;
    params.camera.nearClip = camera->nearClip;
    params.camera.farClip = camera->farClip;
    params.camera.orthographic = camera->orthographic;
    params.camera.orthographicSize = camera->orthographicSize / zoom;
  } else {
    // The flag is never cleared here, so the warning appears once, even if a camera comes and goes
    // later.
    if (!warnedNoCamera_)
      engine_.GetLog().Warning("render: no enabled Camera in the scenes; drawing a default view");
    warnedNoCamera_ = true;
    params.camera = CameraParams::LookAt({0.0f, 8.0f, -12.0f}, {0.0f, 0.0f, 0.0f});
  }
  // The first enabled light wins and the rest are ignored; with none, the defaults in FrameParams
  // stand. The settings below are chosen in the same way.
  for (Light* light : engine_.FindObjectsOfType<Light>()) {
    if (!light->Enabled()) continue;
    light->Apply(params.light);
    break;
  }
  for (RenderSettings* settings : engine_.FindObjectsOfType<RenderSettings>()) {
    if (!settings->Enabled()) continue;
    // Receives the light parameters too, after the Light component has filled them, so where both
    // write a value this one stands.
    settings->Apply(params.sky, params.light);
    break;
  }
  return params;
}

namespace {

DrawFlags FlagsOf(const MeshRenderer& mr) {
  DrawFlags flags = DrawFlags::None;
  if (mr.castShadows) flags = flags | DrawFlags::CastShadow;
  if (mr.receiveShadows) flags = flags | DrawFlags::ReceiveShadow;
  if (mr.doubleSided) flags = flags | DrawFlags::DoubleSided;
  if (mr.outline) flags = flags | DrawFlags::Outline;
  return flags;
}

// The mesh's pose in the space of `view` (an ancestor): the local transforms
// between them, so the UI's own layout and scale never reach the model.
std::optional<glm::mat4> PoseUnder(const MeshRenderer& mr, const GameObject& view) {
  glm::mat4 pose(1.0f);
  // Climbs from the mesh to the view and puts each parent's matrix on the left: a mesh M in a
  // group G below the view gives G * M. Reaching the root without meeting the view means it is no
  // ancestor, and there is no pose.
  for (const Transform* t = &mr.GetTransform(); t != nullptr; t = t->Parent()) {
    // Tested before multiplying, which leaves the view's own matrix out. A mesh on the view object
    // itself gets the identity.
    if (&t->Owner() == &view) return pose;
    pose = t->LocalMatrix() * pose;
  }
  return std::nullopt;
}

}  // namespace

void SceneRenderer::SubmitMeshes() {
  for (MeshRenderer* mr : engine_.FindObjectsOfType<MeshRenderer>()) {
    if (!mr->Enabled()) continue;
    // Depends on CollectModelViews having run this frame. The test for an empty set saves a lookup
    // per mesh when there are no model views.
    if (!inModelView_.empty() && inModelView_.contains(mr)) continue;  // drawn in its view
    renderer_.DrawMesh(renderer_.GetMesh(mr->Desc()), *mr->SharedMaterial(),
                       mr->GetTransform().LocalToWorld(), FlagsOf(*mr));
  }
}

// Unmarks every known view, marks those still present and drops the rest, so a view keeps its
// framing for as long as it exists. One that vanishes and returns is framed afresh.
void SceneRenderer::CollectModelViews() {
  inModelView_.clear();
  for (auto& [object, state] : modelViews_) state.seen = false;
  for (UiModelView* view : engine_.FindObjectsOfType<UiModelView>()) {
    ModelViewState& state = modelViews_[&view->Owner()];
    state.seen = true;
    // The component lists are rebuilt each frame, so no pointer to a component destroyed since the
    // last frame is kept.
    state.meshes.clear();
    state.particleSystems.clear();
    view->Owner().GetComponentsInChildren(state.meshes);
    view->Owner().GetComponentsInChildren(state.particleSystems);
    // Everything beneath a view is claimed, even if the view yields no draw item this frame, so
    // its models do not show up in the scene instead.
    for (MeshRenderer* mr : state.meshes) inModelView_.insert(mr);
    for (ParticleSystem* system : state.particleSystems) inModelView_.insert(system);
  }
  std::erase_if(modelViews_, [](const auto& entry) { return !entry.second.seen; });
}

void SceneRenderer::SubmitModelView(const UiDrawItem& item) {
  const auto* view = dynamic_cast<const UiModelView*>(item.graphic);
  auto found = modelViews_.find(item.object);
  if (view == nullptr || found == modelViews_.end()) return;
  ModelViewState& state = found->second;
  struct Model {
    MeshId mesh;
    MeshRenderer* renderer;
    glm::mat4 pose;
  };
  // The models are gathered before anything is submitted, because the camera is framed on the
  // bounds of all of them and the view cannot be opened without its camera.
  std::vector<Model> models;
  std::vector<BoundingSphere> spheres;
  for (MeshRenderer* mr : state.meshes) {
    if (!mr->Enabled()) continue;
    std::optional<glm::mat4> pose = PoseUnder(*mr, *item.object);
    MeshId mesh = renderer_.GetMesh(mr->Desc());
    std::optional<BoundingSphere> bounds = renderer_.MeshBounds(mesh);
    // A mesh that has no pose under the view or no bounds is left out of both lists, so it neither
    // draws nor affects the framing.
    if (!pose || !bounds) continue;
    models.push_back({mesh, mr, *pose});
    spheres.push_back(TransformSphere(*bounds, *pose));
  }
  std::optional<BoundingSphere> bounds = EnclosingSphere(spheres);
  // Without a sphere there is nothing to aim the camera at, so the view's particles are not drawn
  // either.
  if (!bounds) return;
  // An animated model keeps one framing: the bounds only grow while the
  // same model is shown, so a celebration does not pump the zoom.
  if (state.framed && state.framedMeshes == models.size()) {
    const BoundingSphere both[] = {*state.framed, *bounds};
    bounds = EnclosingSphere(both);
  }
  state.framed = bounds;
  state.framedMeshes = models.size();

  ModelViewFraming framing;
  framing.fieldOfView = view->fieldOfView;
  framing.padding = view->padding;
  framing.pitch = view->pitch;
  // Unscaled time keeps the model turning while game time is slowed or stopped. Wrapping in double
  // before the cast preserves precision: at speed 30, 100 seconds give 3000, which wraps to 120.
  const double turned = engine_.GetTime().unscaledTime * double(view->turnSpeed);
  framing.yaw = view->yaw + float(std::fmod(turned, 360.0));
  // The lower limit avoids dividing by zero for a rectangle without height.
  const float aspect = item.rect.width / std::max(item.rect.height, 1e-3f);
  UiModelViewDef def;
  def.rect = {item.rect.x, item.rect.y, item.rect.width, item.rect.height};
  def.camera = FrameModelView(*bounds, aspect, framing);
  // The direction is worked out from `def.camera`, so the framing above has to come first.
  def.light.direction = CameraFrameDirection(def.camera, view->lightDirection);
  def.light.intensity = view->lightIntensity;
  def.light.ambientSky = glm::vec3(view->ambient);
  // The ground gets two thirds of the sky's ambient light, 0.4 for 0.6, so undersides stay darker
  // than tops.
  def.light.ambientGround = glm::vec3(view->ambient * (2.0f / 3.0f));

  // The clip is pushed before the view opens and popped after it closes, under the same condition,
  // which keeps the renderer's clip stack balanced.
  if (item.clipped)
    renderer_.PushUiClip({item.clip.x, item.clip.y, item.clip.width, item.clip.height});
  renderer_.BeginUiModelView(def);
  for (const Model& model : models)
    renderer_.DrawMesh(model.mesh, *model.renderer->SharedMaterial(), model.pose,
                       FlagsOf(*model.renderer));
  // Effects simulate in the world; their particles are carried into the view.
  const glm::mat4 toView = item.object->GetTransform().WorldToLocal();
  for (const ParticleSystem* system : state.particleSystems) SubmitParticleSystem(*system, &toView);
  renderer_.EndUiModelView();
  if (item.clipped) renderer_.PopUiClip();
}

void SceneRenderer::SubmitParticles() {
  for (ParticleSystem* system : engine_.FindObjectsOfType<ParticleSystem>()) {
    if (!inModelView_.empty() && inModelView_.contains(system)) continue;  // drawn in its view
    SubmitParticleSystem(*system, nullptr);
  }
}

// `toView`, when given, carries the world positions into a model view's space.
void SceneRenderer::SubmitParticleSystem(const ParticleSystem& system, const glm::mat4* toView) {
  auto live = system.Particles();
  if (live.empty()) return;
  // Holds one system's particles at a time; clearing keeps the memory for the next system.
  particleScratch_.clear();
  for (const LiveParticle& p : live) {
    // Only the position is converted. Size and colour go through unchanged in both cases.
    glm::vec3 position = toView ? glm::vec3(*toView * glm::vec4(p.position, 1.0f)) : p.position;
    particleScratch_.push_back({position, p.size, p.color});
  }
  ParticleStyle style;
  style.blend = system.blending == ParticleBlending::Additive ? ParticleBlend::Additive
                                                              : ParticleBlend::Alpha;
  style.shape =
      system.sprite == ParticleSprite::Square ? ParticleShape::Square : ParticleShape::SoftDisc;
  renderer_.DrawParticles(particleScratch_, style);
}

void SceneRenderer::SubmitLabels() {
  for (TextLabel* label : engine_.FindObjectsOfType<TextLabel>()) {
    if (!label->Enabled() || label->text.empty()) continue;
    LabelDef def;
    def.text = label->text;
    // The offset is added along the world's axes, so it does not turn with the object.
    def.position = label->GetTransform().Position() + label->offset;
    def.size = label->size;
    def.color = label->color;
    def.outlineColor = label->outlineColor;
    def.outlineWidth = label->outlineWidth;
    def.alwaysOnTop = label->alwaysOnTop;
    if (!label->billboard) {
      const glm::quat rotation = label->GetTransform().Rotation();
      // A fixed label takes its right and up axes from the object's rotation. When no plane is
      // set, the renderer uses the camera's axes and the text faces the viewer.
      def.plane = LabelPlane{rotation * glm::vec3(1.0f, 0.0f, 0.0f),
                             rotation * glm::vec3(0.0f, 1.0f, 0.0f)};
    }
    def.fadeStartDistance = label->fadeStartDistance;
    def.fadeEndDistance = label->fadeEndDistance;
    renderer_.DrawLabel(def);
  }
}

void SceneRenderer::SubmitUiItem(const UiDrawItem& item) {
  if (item.kind == UiDrawItem::Kind::ModelView) {
    SubmitModelView(item);
    return;
  }
  // Where the item is on screen, in pixels: its rectangle, or its exact
  // corners when rotated or standing in the world.
  std::optional<UiCorners> corners;
  if (item.space == UiSpace::World) {
    UiCorners projected;
    for (size_t i = 0; i < 4; ++i) {
      auto p = renderer_.WorldToUi(item.corners[i]);
      // One corner without a projection drops the whole item, since the quad needs all four.
      if (!p) return;  // behind the camera
      projected[i] = *p;
    }
    corners = projected;
  } else if (!IsAxisAligned(item.corners, item.rect)) {
    corners = UiCorners{glm::vec2(item.corners[0]), glm::vec2(item.corners[1]),
                        glm::vec2(item.corners[2]), glm::vec2(item.corners[3])};
  }
  // Only screen items carry a clip in screen pixels, so world items are drawn unclipped. The pop
  // at the end repeats this condition, so no return may be added in between.
  if (item.space == UiSpace::Screen && item.clipped)
    renderer_.PushUiClip({item.clip.x, item.clip.y, item.clip.width, item.clip.height});
  UiRect rect{item.rect.x, item.rect.y, item.rect.width, item.rect.height};
  // World items are sized in world units; the projection gives their pixels.
  float toPixels = 1.0f;
  if (corners && item.space == UiSpace::World) {
    // The scale is measured along the edge from corner 0 to corner 1: 2 world units covering 150
    // pixels give 75 pixels per unit, and a font size of 0.2 becomes 15 pixels. An edge without
    // length gives 0 instead of a division by zero.
    float worldWidth = glm::length(item.corners[1] - item.corners[0]);
    toPixels = worldWidth > 1e-6f ? glm::length((*corners)[1] - (*corners)[0]) / worldWidth : 0.0f;
  }
  if (item.kind == UiDrawItem::Kind::Image) {
    UiQuad quad;
    quad.rect = rect;
    quad.corners = corners;
    quad.color = item.color;
    quad.sprite = SpriteFor(item.sprite);
    quad.fill = {FillOf(item.fillMethod), item.fillOrigin, item.fillAmount, item.fillClockwise};
    quad.cornerRadius = item.cornerRadius * toPixels;
    quad.borderWidth = item.borderWidth * toPixels;
    renderer_.DrawUiRect(quad);
  } else {
    TextStyle style;
    style.size = item.fontSize * toPixels;
    style.color = item.color;
    style.outlineColor = item.outlineColor;
    style.outlineWidth = item.outlineWidth;
    style.align = AlignOf(item.alignment);
    style.verticalAlign = VerticalAlignOf(item.alignment);
    style.wrap = item.wrap;
    style.lineSpacing = item.lineSpacing;
    // Corners are set for rotated and world items, whose text has to follow the tilted quad. Other
    // text uses the plain rectangle.
    if (corners) {
      renderer_.DrawUiText(item.text, *corners, style);
    } else {
      renderer_.DrawUiText(item.text, rect, style);
    }
  }
  if (item.space == UiSpace::Screen && item.clipped) renderer_.PopUiClip();
}

void SceneRenderer::SubmitUi() {
  // The event system learns the size before the items are collected, and it is the same size the
  // canvas below uses.
  if (auto* ui = engine_.GetModule<UiEventSystem>()) ui->SetScreenSize(glm::vec2(viewportSize_));
  CollectUiDrawItems(engine_, uiItems_);
  if (uiItems_.empty()) return;
  // The draw list is in pixels already: a canvas of one unit per pixel.
  UiCanvas pixels;
  pixels.referenceResolution = glm::vec2(viewportSize_);
  renderer_.SetUiCanvas(pixels);
  for (const UiDrawItem& item : uiItems_) SubmitUiItem(item);
  uiItems_.clear();  // the items point into widgets that may change
}

// The model views come first because the mesh and particle steps skip what they claimed.
// Submissions have to fall between BeginFrame and EndFrame, as labels and world UI depend on the
// camera that BeginFrame receives.
void SceneRenderer::Render() {
  CollectModelViews();
  renderer_.BeginFrame(BuildFrame());
  SubmitMeshes();
  SubmitParticles();
  SubmitLabels();
  SubmitUi();
  renderer_.EndFrame();
}

}  // namespace engine
