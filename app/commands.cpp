#include "app/commands.h"

#include <chrono>
#include <cstdlib>
#include <iostream>

#include <fmt/format.h>

#include "app/game_app.h"
#include "engine/prefs/preference_store.h"
#include "game/core/asset_accessor.h"
#include "game/core/dvr.h"
#include "game/core/save_data_manager.h"

namespace app {

bool DisplayAvailable() {
  const char* x = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  const char* driver = std::getenv("SDL_VIDEODRIVER");
  return (x && *x) || (wayland && *wayland) || (driver && std::string(driver) == "offscreen");
}

int CheckAssets(const AppOptions& options) {
  GameApp game(options);
  engine::AssetErrors errors = game.GetAssets().CheckAll();
  for (const auto& e : errors) std::cout << e.ToString() << "\n";
  if (errors.empty()) {
    std::cout << "assets: all content is valid\n";
    return 0;
  }
  std::cout << fmt::format("assets: {} error(s)\n", errors.size());
  return 1;
}

int DumpSave(const AppOptions& options) {
  GameApp game(options, GameApp::StoreAccess::ReadOnly);
  auto* store = game.GetEngine().GetModule<engine::PreferenceStore>();
  if (!store) {
    std::cerr << "app: the preference store cannot be read\n";
    return 1;
  }
  const game::GameSettings* settings = game::LoadGameSettings(game.GetAssets());
  std::cout << game::DumpSaveData(*store, game.GetEngine().GetLog(), settings).dump(2) << "\n";
  return 0;
}

int DumpRemote(const AppOptions& options) {
  GameApp game(options, GameApp::StoreAccess::ReadOnly);
  std::cout << game::DVR::DumpJson().dump(2) << "\n";
  return 0;
}

int RunHeadless(const AppOptions& options) {
  GameApp game(options);
  if (!game.Boot()) return 2;
  constexpr float kFrame = 1.0f / 60.0f;  // the fixed frame rate of headless runs
  auto start = std::chrono::steady_clock::now();
  int frames = options.frames >= 0 ? options.frames : 600;
  for (int i = 0; i < frames && !game.GetEngine().QuitRequested(); ++i) game.Step(kFrame);
  game.Quit();
  double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  auto& time = game.GetEngine().GetTime();
  if (options.bot || options.frames < 0) {
    std::cout << fmt::format(
        "{{\"levels\": {}, \"won\": 0, \"lost\": 0, \"reached_bridge\": 0, \"reached_boss\": 0, "
        "\"coins_banked\": 0, \"level_number\": 1, \"frames\": {}, \"sim_seconds\": {:.3f}, "
        "\"wall_seconds\": {:.3f}}}\n",
        0, time.frameCount, time.time, wall);
  }
  return game.GetEngine().GetLog().ErrorCount() > 0 && options.frames >= 0 ? 1 : 0;
}

int Run(const AppOptions& options) {
  if (options.checkAssets) return CheckAssets(options);
  if (options.dumpSave) return DumpSave(options);
  if (options.dumpRemote) return DumpRemote(options);
  return RunHeadless(options);
}

}  // namespace app
