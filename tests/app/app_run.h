#pragma once
// AppRun: the base of the tests that run the application as the shipped game
// assembles it, headless, in a scratch data folder of its own. It records the
// game's event names and captures its log; the bot plays once Play is called.
//
//   class MyGame : public test_app::AppRun {
//    public:
//     MyGame() : AppRun("my-test") {
//       app::AppOptions options;
//       Boot(options);
//     }
//     ~MyGame() { Quit(); }
//   };
#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/bot.h"
#include "app/game_app.h"
#include "engine/base/log.h"
#include "game/flow/main_menu_state.h"
#include "game/ui/ui_manager.h"
#include "tests/support/scratch_dir.h"

namespace test_app {

inline constexpr float kFrame = 1.0f / 60.0f;
// Enough frames for a fresh game to reach its main menu.
inline constexpr int kBootFrames = 900;

class AppRun {
 public:
  engine::Engine& Engine() { return game_->GetEngine(); }
  const std::filesystem::path& DataDir() const { return dir_.Path(); }
  bool Booted() const { return booted_; }
  engine::LogCapture& Log() { return *capture_; }
  void Quit() { game_->Quit(); }
  void Play() { bot_ = std::make_unique<app::Bot>(Engine(), app::BotDef{}); }

  // A frame at a time; the bot, once it plays, moves before each.
  void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) {
      if (bot_) bot_->Update();
      game_->Step(kFrame);
    }
  }
  // Steps until `done` (checked before each frame); false after `frames`.
  bool StepUntil(const std::function<bool()>& done, int frames) {
    for (int i = 0; i < frames; ++i) {
      if (done()) return true;
      Step();
    }
    return done();
  }
  // The main menu of a freshly loaded level, its in-game screen shown.
  bool StepUntilMenu() {
    return StepUntil(
        [] {
          auto* menu = game::MainMenuState::SceneInstance();
          auto* ui = game::UIManager::SceneInstance();
          return menu && menu->Enabled() && ui && ui->IsShowing(game::ScreenType::Game);
        },
        kBootFrames);
  }
  int Count(const std::string& event) const {
    return static_cast<int>(std::count(events_.begin(), events_.end(), event));
  }

 protected:
  explicit AppRun(const std::string& label) : dir_(label) {}

  // Makes the application from `options` in the run's data folder, records
  // its events and boots it; `beforeBoot` sees the application first.
  void Boot(app::AppOptions options,
            const std::function<void(app::GameApp&)>& beforeBoot = nullptr) {
    options.headless = true;
    options.dataDir = dir_.Path().string();
    game_ = std::make_unique<app::GameApp>(options);
    capture_ = std::make_unique<engine::LogCapture>(game_->GetEngine().GetLog());
    if (beforeBoot) beforeBoot(*game_);
    game_->AddEventObserver(
        [this](const std::string& event, const std::string&) { events_.push_back(event); });
    booted_ = game_->Boot();
  }

  test_support::ScratchDir dir_;
  std::unique_ptr<app::GameApp> game_;
  std::unique_ptr<engine::LogCapture> capture_;
  std::unique_ptr<app::Bot> bot_;
  std::vector<std::string> events_;
  bool booted_ = false;
};

}  // namespace test_app
