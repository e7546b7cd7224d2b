/*
 * Runs the game in a window: it sets up window, game and renderer, boots, then repeats poll,
 * dispatch, step and swap until something ends the loop. Events go to the renderer's overlay first
 * and reach the game or its input module if the overlay does not take them. A screenshot run
 * shares the loop but ignores focus changes, steps a fixed time and stops after its capture.
 */
#include "app/window_front_end.h"

#include <chrono>
#include <iostream>
#include <memory>

#include <fmt/format.h>

#include "app/bot.h"
#include "app/game_app.h"
#include "engine/audio/audio.h"
#include "engine/audio/sdl_mixer_audio_device.h"
#include "engine/input/input.h"
#include "engine/platform/event_pump.h"
#include "engine/platform/window.h"
#include "engine/prefs/preference_store.h"
#include "engine/render/dev_overlay.h"
#include "engine/render/renderer.h"
#include "engine/render/scene_renderer.h"
#include "engine/ui/ui_event_system.h"
#include "game/core/asset_accessor.h"
#include "game/core/game_settings.h"

namespace app {

namespace {
constexpr int kDefaultScreenshotFrames = 60;
constexpr float kLongestFrame = 0.1f;  // a stall (dragging the window) is not game time

}  // namespace

void ApplyCursorSetting(engine::Window& window, const game::GameSettings* settings) {
  // Without settings the boot has failed already; the cursor stays as it is.
  if (settings) window.SetCursorVisible(settings->CursorEnabled());
}

int RunWindowed(const AppOptions& options) {
  // The engine's own log arrives with GameApp, so the window and the audio device report to this
  // one. Declared first, it also outlives them.
  engine::Log startupLog;
  startupLog.SetConsoleEnabled(true);
  engine::WindowDef windowDef;
  if (options.gl == "es") windowDef.profile = engine::GlProfile::Es30;
  auto window = engine::Window::Create(windowDef, startupLog);
  if (!window) return -1;

  GameApp game(options, GameApp::StoreAccess::ReadWrite,
               engine::OpenSdlMixerAudioDevice({}, startupLog));
  engine::Engine& engine = game.GetEngine();
  engine::RendererDef rendererDef;
  if (options.glQuality == "low") {
    rendererDef.msaaSamples = 0;
    rendererDef.shadowMapSize = 0;
  }
  auto renderer = engine::Renderer::Create(rendererDef, engine.GetLog());
  if (!renderer) {
    std::cerr << "app: the renderer could not start; see the log in " << game.DataDir() << "\n";
    return 2;
  }
  auto& scenes = engine::SceneRenderer::Install(engine, *renderer);
  auto* input = engine.GetModule<engine::Input>();
  // Viewport and input take the same drawable size together, so pointer positions and picture
  // agree in pixels. It runs once before Boot, then on each resize.
  auto resize = [&](glm::ivec2 drawable) {
    scenes.SetViewportSize(drawable);
    if (input) input->SetScreenSize(glm::vec2(drawable));
  };
  resize(window->DrawableSize());
  if (!game.Boot()) return 2;
  const game::AssetAccessor* accessor = game::AssetAccessor::Instance();
  ApplyCursorSetting(*window, accessor ? accessor->GameSettings() : nullptr);

  std::unique_ptr<Bot> bot;
  if (options.bot)
    bot = std::make_unique<Bot>(engine, BotDef{options.seed, options.botSkill, options.botRv,
                                               options.botDevcode, options.botShop});
  if (bot) bot->SetTypeText([&game](const std::string& text) { game.TypeText(text); });
  bool screenshot = !options.screenshotPath.empty();
  // A frame count of zero or less falls back to the default here, while in a normal run zero means
  // no frames at all.
  int screenshotFrames = options.frames > 0 ? options.frames : kDefaultScreenshotFrames;

  engine::EventPump pump(*window);
  std::vector<engine::PlatformEvent> events;
  // Started after the boot, so loading time does not count into the first frame.
  auto last = std::chrono::steady_clock::now();
  int exitCode = 0;
  for (int frame = 0;; ++frame) {
    events.clear();
    pump.Poll(events);
    bool quit = false;
    for (const auto& e : events) {
      if (renderer->Overlay().HandleEvent(e)) continue;
      switch (e.type) {
        case engine::PlatformEventType::Quit:
          quit = true;
          break;
        // A screenshot run steps exact frames to its capture: another window
        // taking the focus (tests share one display) must not pause it.
        case engine::PlatformEventType::FocusLost:
          if (screenshot) break;
          game.SetFocus(false);
          if (input) input->PushPlatformEvent(e);  // lets go of the pointer and keys
          break;
        case engine::PlatformEventType::FocusGained:
          if (screenshot) break;
          game.SetFocus(true);
          break;
        case engine::PlatformEventType::Resized:
          resize(e.size);
          break;
        case engine::PlatformEventType::TextInput:
          // Typed text goes to the focused entry (the debug menu's).
          game.TypeText(e.text);
          break;
        default:
          // A key press goes two ways: to the focused entry as an edit, and to the input module
          // like the pointer events.
          if (e.type == engine::PlatformEventType::KeyDown) game.EditEntry(e.key);
          if (input) input->PushPlatformEvent(e);
      }
    }
    if (quit || engine.QuitRequested() || game.ReplayDone()) break;
    // The count starts at 0 and is checked before the step: a limit of 3 steps frames 0, 1 and 2.
    // A negative limit means none.
    if (!screenshot && options.frames >= 0 && frame >= options.frames) break;

    auto now = std::chrono::steady_clock::now();
    float dt = std::chrono::duration<float>(now - last).count();
    last = now;
    // Screenshots step at the fixed headless rate, so the picture is repeatable.
    if (screenshot) dt = 1.0f / 60.0f;
    // After a two-second stall the game moves on by 0.1 seconds.
    if (dt > kLongestFrame) dt = kLongestFrame;
    renderer->Overlay().SetStatusLine(
        fmt::format("frame {}  scene {}", engine.GetTime().frameCount,
                    engine.Scenes().ActiveScene() ? engine.Scenes().ActiveScene()->Name() : "-"));
    // The bot acts before the step, so what it does can count in this same frame.
    if (bot) bot->Update();
    game.Step(dt);
    // With 60 frames asked for, the capture follows the 60th step, when frame is 59. It is taken
    // before the swap because OpenGL leaves the back buffer undefined afterwards. A failed save
    // changes the exit code but still goes through Quit.
    if (screenshot && frame + 1 >= screenshotFrames) {
      if (!renderer->SaveScreenshot(options.screenshotPath)) exitCode = 1;
      window->SwapBuffers();
      break;
    }
    window->SwapBuffers();
  }
  // The quit hooks run before anything is torn down, so nothing stored is lost.
  game.Quit();
  return exitCode;
}

}  // namespace app
