// The accessibility options as the player sees them, drawn by the real
// renderer in a hidden window (skipped where no GL context can be made): the
// settings' panel in both languages, the left-handed island, the score blocks
// in colour-blind colours and the larger text. Set CHOMPION_SHOTS to a folder
// to keep the pictures for a look.
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <glm/glm.hpp>

#include "app/bot.h"
#include "app/game_app.h"
#include "engine/input/input.h"
#include "engine/platform/window.h"
#include "engine/render/bitmap.h"
#include "engine/render/renderer.h"
#include "engine/render/scene_renderer.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_event_system.h"
#include "game/core/save_data_manager.h"
#include "game/flow/main_menu_state.h"
#include "game/ui/ui_manager.h"
#include "tests/support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;

constexpr float kFrame = 1.0f / 60.0f;
constexpr const char* kMenu = "UI/Screens/Game/Menu/";

// One hidden window and renderer for the whole binary's run.
engine::Renderer* SharedRenderer() {
  static engine::Log log;
  static std::unique_ptr<engine::Window> window;
  static std::unique_ptr<engine::Renderer> renderer;
  static bool tried = false;
  if (tried) return renderer.get();
  tried = true;
  log.SetConsoleEnabled(false);
  engine::WindowDef def;
  def.hidden = true;
  def.vsync = false;
  if (!std::getenv("DISPLAY")) def.videoDriver = "offscreen";
  window = engine::Window::Create(def, log);
  if (!window && std::getenv("DISPLAY")) {
    def.videoDriver = "offscreen";
    window = engine::Window::Create(def, log);
  }
  if (window) renderer = engine::Renderer::Create({}, log);
  return renderer.get();
}

class ShownGame {
 public:
  // Drawn from the first frame, or (`drawn` false) only from Draw() on, so a
  // long bot run does not pay for pictures nobody looks at.
  ShownGame(const std::string& name, std::vector<std::string> accessibility,
            engine::Renderer& renderer, bool drawn = true)
      : name_(name), dir_("access-shot-" + name), renderer_(renderer) {
    app::AppOptions options;
    options.headless = true;
    options.dataDir = dir_.Path().string();
    options.accessibility = std::move(accessibility);
    game_ = std::make_unique<app::GameApp>(options);
    if (drawn) Draw();
    game_->AddEventObserver([this](const std::string& event, const std::string&) {
      if (event == "onCharacterKickSlowMotionEndPointReached") kicked_ = true;
    });
    booted_ = game_->Boot();
  }
  ~ShownGame() { game_->Quit(); }

  bool Booted() const { return booted_; }
  void Draw() {
    if (!drawn_) engine::SceneRenderer::Install(game_->GetEngine(), renderer_);
    drawn_ = true;
  }
  void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) {
      if (bot_) bot_->Update();
      game_->Step(kFrame);
    }
  }
  bool StepUntilMenu() {
    for (int i = 0; i < 900; ++i) {
      auto* menu = game::MainMenuState::SceneInstance();
      auto* ui = game::UIManager::SceneInstance();
      if (menu && menu->Enabled() && ui && ui->IsShowing(game::ScreenType::Game)) return true;
      Step();
    }
    return false;
  }
  // The bot plays until the kicked boss has flown a moment over the blocks.
  bool PlayUntilTheBossFlies() {
    bot_ = std::make_unique<app::Bot>(game_->GetEngine(), app::BotDef{});
    for (int i = 0; i < 6000 && !kicked_; ++i) Step();
    bot_.reset();
    Step(40);
    Draw();
    Step(5);
    return kicked_;
  }
  engine::GameObject* Find(const std::string& path) {
    return engine::FindUiObject(game_->GetEngine(), kMenu + path);
  }
  engine::ScreenRect RectOf(const std::string& path) {
    engine::GameObject* object = Find(path);
    return object ? object->GetComponent<engine::RectTransform>()->GetScreenRect()
                  : engine::ScreenRect{};
  }
  // A finger's tap in the middle of the widget.
  void Tap(const std::string& path) {
    engine::GameObject* object = Find(path);
    ASSERT_NE(object, nullptr) << path;
    const glm::vec2 at = object->GetComponent<engine::RectTransform>()->GetScreenRect().Center();
    auto& hand = game_->GetEngine().GetModule<engine::Input>()->Program();
    hand.Press(at);
    Step();
    hand.Release();
    Step(3);
  }
  std::string TextOf(const std::string& path) {
    engine::GameObject* object = Find(path);
    auto* text = object ? object->GetComponent<engine::Text>() : nullptr;
    return text ? text->text : "";
  }
  // The frame just drawn, also kept under CHOMPION_SHOTS when set.
  engine::Bitmap Shot(const std::string& what) {
    Step();
    engine::Bitmap image = renderer_.ReadPixels();
    if (const char* keep = std::getenv("CHOMPION_SHOTS")) {
      fs::create_directories(keep);
      engine::SavePng(image, (fs::path(keep) / (name_ + "_" + what + ".png")).string(),
                      game_->GetEngine().GetLog());
    }
    return image;
  }

 private:
  std::string name_;
  test_support::ScratchDir dir_;
  engine::Renderer& renderer_;
  std::unique_ptr<app::GameApp> game_;
  std::unique_ptr<app::Bot> bot_;
  bool booted_ = false;
  bool drawn_ = false;
  bool kicked_ = false;
};

// How many pixels of the rectangle differ clearly from its top-left pixel:
// a label drawn there leaves glyphs, an empty box leaves none.
int InkIn(const engine::Bitmap& image, const engine::ScreenRect& rect) {
  const glm::vec4 ground = image.At(static_cast<int>(rect.x) + 2, static_cast<int>(rect.y) + 2);
  int ink = 0;
  for (int y = static_cast<int>(rect.y); y < static_cast<int>(rect.y + rect.height); ++y)
    for (int x = static_cast<int>(rect.x); x < static_cast<int>(rect.x + rect.width); ++x)
      if (x >= 0 && y >= 0 && x < image.width && y < image.height &&
          glm::length(glm::vec3(image.At(x, y) - ground)) > 0.3f)
        ++ink;
  return ink;
}

int PixelsThatDiffer(const engine::Bitmap& a, const engine::Bitmap& b) {
  int differ = 0;
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x)
      if (glm::length(glm::vec3(a.At(x, y) - b.At(x, y))) > 0.1f) ++differ;
  return differ;
}

#define REQUIRE_RENDERER(renderer)               \
  engine::Renderer* renderer = SharedRenderer(); \
  if (!renderer) GTEST_SKIP() << "no display and no GL context here"

struct LanguageCase {
  const char* language;  // the language record's languageName
  const char* leftHanded;
  const char* largeText;
};

// The settings' ACCESSIBILITY row opens the panel; every row's label is the
// language's own text and is really drawn inside its row.
TEST(AccessibilityScreens, ThePanelReadsInEnglishAndInChinese) {
  REQUIRE_RENDERER(renderer);
  const LanguageCase cases[] = {{"English", "LEFT-HANDED LAYOUT", "LARGER TEXT"},
                                {"Chinese", "左手布局", "大号文字"}};
  for (const LanguageCase& c : cases) {
    SCOPED_TRACE(c.language);
    ShownGame game(std::string("panel_") + c.language, {}, *renderer);
    ASSERT_TRUE(game.Booted());
    ASSERT_TRUE(game.StepUntilMenu());
    game::SaveDataManager::SceneInstance()->SetCurrentLanguageName(c.language);
    game.Tap("Settings/SettingsButton");
    game.Step(20);
    game.Shot("dropdown");
    game.Tap("Settings/Dropdown/Body/Content/Accessibility");
    ASSERT_TRUE(game.Find("Settings/AccessibilityPanel")->ActiveInHierarchy());
    const std::string rows = "Settings/AccessibilityPanel/";
    EXPECT_EQ(game.TextOf(rows + "LeftHanded/Label"), c.leftHanded);
    EXPECT_EQ(game.TextOf(rows + "LargeText/Label"), c.largeText);
    game.Tap(rows + "LargeText");
    const engine::Bitmap image = game.Shot("accessibility");
    for (const char* row :
         {"LeftHanded", "HoldToPunch", "ReducedMotion", "ColorBlindColors", "LargeText"})
      EXPECT_GT(InkIn(image, game.RectOf(rows + row + "/Label")), 100) << row;
  }
}

// The island's main menu drawn right- and left-handed: the settings button's
// colour turns up at its mirrored place and leaves its own.
TEST(AccessibilityScreens, TheLeftHandedIslandShowsTheSettingsButtonOnTheOtherSide) {
  REQUIRE_RENDERER(renderer);
  engine::ScreenRect button;
  engine::Bitmap before, after;
  {
    ShownGame right("island_right", {}, *renderer);
    ASSERT_TRUE(right.Booted() && right.StepUntilMenu());
    button = right.RectOf("Settings/SettingsButton");
    before = right.Shot("menu");
  }
  {
    ShownGame left("island_left", {"left-handed"}, *renderer);
    ASSERT_TRUE(left.Booted() && left.StepUntilMenu());
    after = left.Shot("menu");
  }
  ASSERT_EQ(after.width, before.width);

  const int x = static_cast<int>(button.Center().x);
  const int y = static_cast<int>(button.Center().y);
  const glm::vec4 colour = before.At(x, y);
  EXPECT_LT(glm::length(glm::vec3(after.At(before.width - 1 - x, y) - colour)), 0.1f);
  EXPECT_GT(glm::length(glm::vec3(after.At(x, y) - colour)), 0.1f);
}

// The kicked boss over the score blocks, with and without colour-blind
// colours; and the main menu with larger text. Each option changes the
// picture (the same run, the same frame).
TEST(AccessibilityScreens, ColourBlindBlocksAndLargerTextChangeThePicture) {
  REQUIRE_RENDERER(renderer);
  engine::Bitmap blocks[2];
  for (int i = 0; i < 2; ++i) {
    ShownGame game(i ? "blocks_colour_blind" : "blocks",
                   i ? std::vector<std::string>{"colour-blind"} : std::vector<std::string>{},
                   *renderer, /*drawn=*/false);
    ASSERT_TRUE(game.Booted());
    ASSERT_TRUE(game.PlayUntilTheBossFlies());
    blocks[i] = game.Shot("flight");
  }
  EXPECT_GT(PixelsThatDiffer(blocks[0], blocks[1]), 2000);

  engine::Bitmap menus[2];
  for (int i = 0; i < 2; ++i) {
    ShownGame game(i ? "text_large" : "text",
                   i ? std::vector<std::string>{"large-text"} : std::vector<std::string>{},
                   *renderer);
    ASSERT_TRUE(game.Booted() && game.StepUntilMenu());
    menus[i] = game.Shot("menu");
  }
  EXPECT_GT(PixelsThatDiffer(menus[0], menus[1]), 500);
}

}  // namespace
