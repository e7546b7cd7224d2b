// Frame cost of the renderer on the machine's GL (Mesa's software renderer
// on a build machine): a level-sized scene of 500 primitives with shadows,
// outlines, labels, particles and a full game screen of UI.
//
// Reported per frame as a fraction of the 16.7 ms budget ("budget"), with
// the draw calls. glFinish ends each frame so the GPU's work is counted.
// Needs a display or Mesa's EGL (SDL's offscreen driver is used when there is
// no display); skips with a message when there is neither.
#include <algorithm>
#include <chrono>
#include <cstdlib>

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include "engine/platform/window.h"
#include "engine/render/demo_scene.h"
#include "engine/render/renderer.h"

namespace {

constexpr double kFrameBudgetSeconds = 1.0 / 60.0;

struct Context {
  engine::Log log;
  std::unique_ptr<engine::Window> window;
  std::unique_ptr<engine::Renderer> renderer;
};

std::unique_ptr<Context> Open(engine::GlProfile profile, const engine::RendererDef& rendererDef) {
  auto context = std::make_unique<Context>();
  context->log.SetConsoleEnabled(false);
  engine::WindowDef def;
  def.hidden = true;
  def.vsync = false;
  def.profile = profile;
  if (std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr)
    def.videoDriver = "offscreen";
  context->window = engine::Window::Create(def, context->log);
  if (!context->window) return nullptr;
  context->renderer = engine::Renderer::Create(rendererDef, context->log);
  if (!context->renderer) return nullptr;
  return context;
}

struct Variant {
  engine::GlProfile profile = engine::GlProfile::Core33;
  int msaaSamples = 4;
  int shadowMapSize = 1024;
};

void RunScene(benchmark::State& state, Variant variant, int objects) {
  engine::RendererDef def;
  def.msaaSamples = variant.msaaSamples;
  def.shadowMapSize = variant.shadowMapSize;
  auto context = Open(variant.profile, def);
  if (!context) {
    state.SkipWithError("no display or GL context");
    return;
  }
  glm::ivec2 size = context->window->DrawableSize();
  float time = 0.0f;
  // Warm up: the first frames compile shaders and build meshes and glyphs.
  for (int i = 0; i < 3; ++i) engine::DrawBenchScene(*context->renderer, size, time, objects);
  glFinish();
  auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    engine::DrawBenchScene(*context->renderer, size, time, objects);
    glFinish();
    time += 1.0f / 60.0f;
  }
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const engine::RenderStats& stats = context->renderer->Stats();
  state.counters["budget"] =
      seconds / double(std::max<int64_t>(state.iterations(), 1)) / kFrameBudgetSeconds;
  state.counters["draw_calls"] = stats.drawCalls;
  state.counters["triangles"] = stats.triangles;
  state.counters["cpu_submit_ms"] = stats.cpuMilliseconds;
}

// The game's settings: desktop core context, 4x multisampling, shadows.
void BM_LevelScene500(benchmark::State& state) {
  RunScene(state, {}, 500);
}
// The phone's shader path.
void BM_LevelScene500Es(benchmark::State& state) {
  RunScene(state, {engine::GlProfile::Es30}, 500);
}
// What multisampling and the shadow map cost, for choosing settings.
void BM_LevelScene500NoMsaa(benchmark::State& state) {
  RunScene(state, {engine::GlProfile::Core33, 0}, 500);
}
void BM_LevelScene500NoShadows(benchmark::State& state) {
  RunScene(state, {engine::GlProfile::Core33, 4, 0}, 500);
}
void BM_LevelScene500NoMsaaNoShadows(benchmark::State& state) {
  RunScene(state, {engine::GlProfile::Core33, 0, 0}, 500);
}

}  // namespace

BENCHMARK(BM_LevelScene500)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LevelScene500Es)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LevelScene500NoMsaa)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LevelScene500NoShadows)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LevelScene500NoMsaaNoShadows)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_MAIN();
