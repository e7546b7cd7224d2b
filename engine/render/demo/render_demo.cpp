// Opens a window, draws the known test scene and writes a screenshot.
//
//   render_demo [--frames N] [--out FILE] [--es] [--bench [COUNT]] [--scene]
//               [--shadow-map SIZE] [--msaa SAMPLES] [--overlay] [--interactive]
//
// --scene builds the picture from scene objects and components (MeshRenderer,
// Light, TextLabel, a ParticleSystem, engine/ui canvases) drawn by the
// SceneRenderer: the same path the game's window takes.
//
// With no display (no DISPLAY or WAYLAND_DISPLAY) it uses SDL's offscreen
// driver, so it runs on a build machine too.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/base/log.h"
#include "engine/camera/camera.h"
#include "engine/core/engine.h"
#include "engine/particles/particle_system.h"
#include "engine/particles/particles.h"
#include "engine/platform/event_pump.h"
#include "engine/platform/window.h"
#include "engine/render/demo_scene.h"
#include "engine/render/dev_overlay.h"
#include "engine/render/render_components.h"
#include "engine/render/renderer.h"
#include "engine/render/scene_renderer.h"
#include "engine/ui/ui.h"

namespace {

using engine::GameObject;

// The position is local, so under a parent it is an offset from that parent.
GameObject& Object(engine::Engine& e, const char* name, glm::vec3 position,
                   GameObject* parent = nullptr) {
  GameObject& o = e.CreateGameObject(name, parent);
  o.GetTransform().SetLocalPosition(position);
  return o;
}

// The size goes into the component, not the transform's scale, so it does not stretch other things
// on the object. The returned reference lets the caller set what the parameters leave out, such as
// shading or radius.
engine::MeshRenderer& Mesh(engine::Engine& e, const char* name, glm::vec3 position,
                           engine::MeshKind kind, glm::vec3 size, glm::vec4 color,
                           bool outline = false) {
  auto& r = Object(e, name, position).AddComponent<engine::MeshRenderer>();
  r.mesh = kind;
  r.size = size;
  r.color = color;
  r.outline = outline;
  return r;
}

// Both anchors are the same point of the parent, so the rectangle does not stretch with it and
// sizeDelta is the full size. Position counts from that point with y up: the bar's -110 goes down
// from the top edge, the star's 330 goes up from the bottom.
GameObject& Widget(engine::Engine& e, const char* name, GameObject& parent, glm::vec2 anchor,
                   glm::vec2 position, glm::vec2 size) {
  GameObject& o = e.CreateGameObject(name, &parent);
  auto& rt = o.AddComponent<engine::RectTransform>();
  rt.anchorMin = rt.anchorMax = anchor;
  rt.sizeDelta = size;
  rt.SetAnchoredPosition(position);
  return o;
}

// The text is laid out in the rectangle the object already has, so callers pass the result of
// Widget.
engine::Text& Label(GameObject& o, const char* text, float size, glm::vec4 color) {
  auto& t = o.AddComponent<engine::Text>();
  t.text = text;
  t.fontSize = size;
  t.color = color;
  t.outlineWidth = 0.08f;
  return t;
}

// The demo picture as scene objects; returns the object spun each frame.
GameObject& BuildComponentScene(engine::Engine& e) {
  // The scene is made before any object, since the helpers name no scene when they create one.
  e.Scenes().CreateScene("Demo");
  GameObject& eye = Object(e, "Main Camera", {0.0f, 7.0f, -15.5f});
  // The camera stands at z -15.5 and looks towards +z, so a smaller z is nearer the viewer: the
  // block at -3.2 is in front of the pill at 1.6.
  eye.GetTransform().LookAt({0.0f, 1.6f, 1.0f});
  eye.AddComponent<engine::Camera>();
  GameObject& sun = Object(e, "Sun", {0.0f, 10.0f, 0.0f});
  sun.GetTransform().SetLocalRotation(engine::LookRotation({0.55f, -1.0f, 0.3f}));
  sun.AddComponent<engine::Light>();
  Object(e, "Environment", {}).AddComponent<engine::RenderSettings>();

  auto& sea = Mesh(e, "Sea", {0.0f, -0.35f, 0.0f}, engine::MeshKind::Plane, {600, 0, 600},
                   {0.22f, 0.68f, 0.98f, 1.0f});
  sea.shading = engine::Shading::Water;
  // The sea lies below the tops of the sand and grass, so a shadow cast by it would fall on
  // nothing the camera sees.
  sea.castShadows = false;
  // Heights are centred on the position. The sand spans -0.6 to 0.0 and the grass -0.35 to 0.15,
  // so each layer's top clears the one below. The box, cone and block are placed to rest at 0.15:
  // for the box, 0.9 - 0.75. Changing the grass means moving them too.
  Mesh(e, "Sand", {0.0f, -0.3f, 0.0f}, engine::MeshKind::Cylinder, {11.2f, 0.6f, 11.2f},
       {1.0f, 0.87f, 0.58f, 1.0f});
  Mesh(e, "Grass", {0.0f, -0.1f, 0.0f}, engine::MeshKind::Cylinder, {10.4f, 0.5f, 10.4f},
       {0.42f, 0.84f, 0.30f, 1.0f});
  auto& box = Mesh(e, "Box", {-2.2f, 0.9f, -0.9f}, engine::MeshKind::RoundedBox, glm::vec3(1.5f),
                   {0.96f, 0.22f, 0.24f, 1.0f}, true);
  box.radius = 0.18f;
  Mesh(e, "Ball", {2.2f, 0.95f, -1.0f}, engine::MeshKind::Sphere, glm::vec3(1.5f),
       {1.0f, 0.84f, 0.12f, 1.0f}, true);
  Mesh(e, "Pill", {0.0f, 1.3f, 1.6f}, engine::MeshKind::Capsule, {1.1f, 2.2f, 1.1f},
       {0.66f, 0.36f, 0.98f, 1.0f}, true);
  Mesh(e, "Cone", {-3.0f, 0.95f, 2.2f}, engine::MeshKind::Cone, {1.2f, 1.6f, 1.2f},
       {1.0f, 0.56f, 0.12f, 1.0f});
  auto& block = Mesh(e, "Block", {0.0f, 0.55f, -3.2f}, engine::MeshKind::RoundedBox,
                     {2.2f, 0.8f, 1.2f}, {1.0f, 0.42f, 0.70f, 1.0f}, true);
  auto& label = block.Owner().AddComponent<engine::TextLabel>();
  label.text = "x2";
  label.size = 1.3f;
  // The offset starts at the block's centre: 0.55 + 1.8 puts the label at 2.35, well above the
  // block's top at 0.95.
  label.offset = {0.0f, 1.8f, 0.0f};
  label.outlineColor = {0.35f, 0.10f, 0.30f, 1.0f};
  auto& ring = Mesh(e, "Ring", {3.0f, 1.0f, 2.0f}, engine::MeshKind::Torus, {1.5f, 0.0f, 1.5f},
                    {0.12f, 0.86f, 0.88f, 1.0f});
  ring.radius = 0.22f;

  auto& sparkle = Object(e, "Sparkles", {2.2f, 1.0f, -1.0f}).AddComponent<engine::ParticleSystem>();
  sparkle.startSpeed = {0.6f, 1.2f};
  sparkle.startLifetime = {0.8f, 1.4f};
  sparkle.startSize = {0.15f, 0.3f};
  sparkle.startColor = {1.0f, 0.95f, 0.5f, 0.9f};
  // With lifetimes of 0.8 to 1.4 seconds, 30 a second settles at between 24 and 42 live particles.
  // The default 60 frames cover one second, so that run ends before the longest-lived ones expire.
  sparkle.rateOverTime = 30.0f;
  sparkle.blending = engine::ParticleBlending::Additive;

  // A world-space "+5" over the ball.
  GameObject& floating = Object(e, "Floating", {2.2f, 2.7f, -1.0f});
  // Canvas units become hundredths of a world unit: the 200 by 90 rectangle is 2.0 by 0.9 in the
  // world. Without the scale it would dwarf the island.
  floating.GetTransform().SetLocalScale(glm::vec3(0.01f));
  auto& floatRect = floating.AddComponent<engine::RectTransform>();
  floatRect.sizeDelta = {200.0f, 90.0f};
  floating.AddComponent<engine::Canvas>().renderMode = engine::Canvas::RenderMode::WorldSpace;
  Label(Widget(e, "Amount", floating, {0.5f, 0.5f}, {0, 0}, {200, 90}), "+5", 80.0f,
        {0.3f, 1.0f, 0.4f, 1.0f});

  // The screen: a top bar with the level, a coin pill and a spinning star.
  GameObject& canvas = Object(e, "UI", {});
  canvas.AddComponent<engine::RectTransform>();
  canvas.AddComponent<engine::Canvas>();
  GameObject& bar = Widget(e, "Bar", canvas, {0.5f, 1.0f}, {0, -110}, {1000, 150});
  auto& barImage = bar.AddComponent<engine::Image>();
  barImage.color = {0.10f, 0.12f, 0.25f, 0.55f};
  barImage.cornerRadius = 40.0f;
  Label(Widget(e, "Level", bar, {0.5f, 0.5f}, {-170, 0}, {500, 120}), "LEVEL 3", 72.0f,
        {1, 1, 1, 1});
  // Anchored to the bar's right edge, so the pill keeps its distance from that edge if the bar's
  // width changes.
  GameObject& coins = Widget(e, "Coins", bar, {1.0f, 0.5f}, {-170, 0}, {260, 96});
  auto& coinsImage = coins.AddComponent<engine::Image>();
  coinsImage.color = {1.0f, 0.80f, 0.15f, 1.0f};
  // Half the height of 96, which makes the ends full half circles. The progress track does the
  // same with 30 of 60.
  coinsImage.cornerRadius = 48.0f;
  Label(Widget(e, "Amount", coins, {0.5f, 0.5f}, {0, 0}, {260, 96}), "1,250", 56.0f, {1, 1, 1, 1});
  GameObject& star = Widget(e, "Star", canvas, {0.5f, 0.0f}, {0, 330}, {150, 150});
  auto& starImage = star.AddComponent<engine::Image>();
  starImage.color = {1.0f, 0.55f, 0.15f, 1.0f};
  starImage.cornerRadius = 24.0f;
  GameObject& progress = Widget(e, "Progress", canvas, {0.5f, 0.0f}, {0, 180}, {800, 60});
  auto& track = progress.AddComponent<engine::Image>();
  track.color = {1, 1, 1, 0.9f};
  track.cornerRadius = 30.0f;
  auto& fill =
      Widget(e, "Fill", progress, {0.5f, 0.5f}, {0, 0}, {800, 60}).AddComponent<engine::Image>();
  fill.color = {0.35f, 0.80f, 0.30f, 1.0f};
  fill.cornerRadius = 30.0f;
  fill.fillMethod = engine::Image::FillMethod::Horizontal;
  // The fill has the track's full size and shows only this share of it, 480 of 800 units. Change
  // the amount, not the size, to move the bar.
  fill.fillAmount = 0.6f;
  return star;
}

}  // namespace

int main(int argc, char** argv) {
  int frames = 60;
  std::string out = "render_demo.png";
  bool es = false, interactive = false, overlay = false, scene = false;
  int benchCount = 0;
  engine::RendererDef rendererDef;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    // Takes the following argument as the option's value and steps i past it, so the loop does not
    // read it as an option. The fallback serves only when the option comes last.
    auto next = [&](const char* fallback) { return i + 1 < argc ? argv[++i] : fallback; };
    if (arg == "--frames") {
      frames = std::atoi(next("60"));
    } else if (arg == "--out") {
      out = next(out.c_str());
    } else if (arg == "--es") {
      es = true;
    } else if (arg == "--scene") {
      scene = true;
    } else if (arg == "--interactive") {
      interactive = true;
    } else if (arg == "--shadow-map") {
      rendererDef.shadowMapSize = std::atoi(next("1024"));
    } else if (arg == "--msaa") {
      rendererDef.msaaSamples = std::atoi(next("4"));
    } else if (arg == "--overlay") {
      overlay = true;
    } else if (arg == "--bench") {
      benchCount = 500;
      // The count is optional, so an argument starting with '-' is left for the loop: "--bench
      // 200" gives 200, "--bench --es" keeps 500.
      if (i + 1 < argc && argv[i + 1][0] != '-') benchCount = std::atoi(argv[++i]);
    } else {
      std::fprintf(stderr,
                   "usage: render_demo [--frames N] [--out FILE] [--es] [--bench [COUNT]] "
                   "[--scene] [--shadow-map SIZE] [--msaa SAMPLES] [--overlay] [--interactive]\n");
      // Exit code 2 means a bad command line; failures after this point return 1.
      return 2;
    }
  }

  engine::Log log;
  engine::WindowDef def;
  def.title = "Chompion render demo";
  def.profile = es ? engine::GlProfile::Es30 : engine::GlProfile::Core33;
  // Only an interactive run waits for the display; the others draw as fast as they can.
  def.vsync = interactive;
  if (std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr)
    def.videoDriver = "offscreen";
  auto window = engine::Window::Create(def, log);
  if (!window) return 1;
  auto renderer = engine::Renderer::Create(rendererDef, log);
  if (!renderer) return 1;
  renderer->Overlay().SetVisible(overlay);
  renderer->Overlay().SetStatusLine("phase: demo");

  // --scene: an engine with the demo as scene objects, drawn by the SceneRenderer.
  std::unique_ptr<engine::Engine> world;
  GameObject* spinner = nullptr;
  if (scene) {
    // The world is declared after the window and renderer, so it is destroyed before them; the
    // SceneRenderer installed in it was handed the renderer.
    world = std::make_unique<engine::Engine>();
    // Component types and modules are set up before BuildComponentScene uses them, and the loop's
    // GetModule call relies on the SceneRenderer installed here.
    engine::RegisterUiComponents(world->Registry());
    engine::RegisterRenderComponents(world->Registry());
    engine::UiEventSystem::Install(*world, {.screenSize = glm::vec2(window->DrawableSize())});
    engine::InstallParticles(*world);
    engine::SceneRendererDef sceneDef;
    sceneDef.viewportSize = window->DrawableSize();
    engine::SceneRenderer::Install(*world, *renderer, sceneDef);
    spinner = &BuildComponentScene(*world);
  }

  engine::EventPump pump(*window);
  std::vector<engine::PlatformEvent> events;
  bool running = true;
  // An interactive run ignores the frame count and lasts until Quit or Back; either event also
  // ends a counted run early.
  for (int frame = 0; running && (interactive || frame < frames); ++frame) {
    events.clear();
    pump.Poll(events);
    for (const auto& e : events) {
      // The overlay sees each event first, and one it handles never reaches the quit check.
      if (renderer->Overlay().HandleEvent(e)) continue;
      if (e.type == engine::PlatformEventType::Quit ||
          (e.type == engine::PlatformEventType::KeyDown && e.key == engine::Key::Back))
        running = false;
    }
    // Time comes from the frame number, not a clock, so a given frame has the same time on every
    // machine. Frame 59 is 0.983 seconds, which turns the star to 108.5 degrees.
    float time = float(frame) / 60.0f;
    if (world) {
      // The size is passed again each frame because the window may have changed. This and the
      // star's rotation come before Step so that the frame uses them.
      world->GetModule<engine::SceneRenderer>()->SetViewportSize(window->DrawableSize());
      spinner->GetTransform().SetLocalEuler({0.0f, 0.0f, time * 90.0f + 20.0f});
      world->Step(1.0f / 60.0f);
    } else if (benchCount > 0) {
      engine::DrawBenchScene(*renderer, window->DrawableSize(), time, benchCount);
    } else {
      engine::DrawDemoScene(*renderer, window->DrawableSize(), time);
    }
    // The final frame is drawn but not swapped, because the back buffer's contents are undefined
    // after a swap and the screenshot follows. With 60 frames this stops at frame 59. After Quit
    // or Back, the current frame is still drawn and becomes the picture.
    if (!running || (!interactive && frame + 1 == frames)) break;
    window->SwapBuffers();
  }
  const auto& stats = renderer->Stats();
  log.Infof("render_demo: {} draw calls ({} shadow, {} mesh, {} ui), {} meshes, {:.2f} ms cpu",
            stats.drawCalls, stats.shadowDrawCalls, stats.meshDrawCalls, stats.uiDrawCalls,
            stats.meshesSubmitted, stats.cpuMilliseconds);
  // Interactive runs reach this too, so closing the window also writes the file.
  if (!renderer->SaveScreenshot(out)) return 1;
  log.Infof("render_demo: wrote {}", out);
  return 0;
}
