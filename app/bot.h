#pragma once
// The bot: plays through the same input a player gives (pointer press, drag
// and release at screen positions), deciding only from what a player can see:
// where the food, coins and obstacles are, how big the monster is, where the
// island ends. A seed makes it deterministic.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <glm/glm.hpp>

#include "engine/base/random.h"
#include "engine/core/engine.h"

namespace engine {
class Button;
class GameObject;
}  // namespace engine

namespace game {
class Coins;
class Food;
class Obstacle;
class PlayerCharacter;
enum class ScreenType : std::int32_t;
}  // namespace game

namespace app {

struct BotDef {
  int seed = 1;
  float skill = 0.8f;  // 0..1: tap rate and timing
  bool takeRewardedVideos = true;
  // First opens the debug menu with the developer code and jumps to kDevcodeLevel.
  bool devcode = false;
  // Between levels, on the main menu: buy the cheapest locked character it
  // can afford (which selects it), sometimes a food, then play.
  bool shop = false;
};

// Frames between the bot's taps in the boss fight: while punching (and at
// the final taps), and while the kick's slow motion fills the launch gauge.
// A quicker player (a higher skill) taps more often.
struct BotTapRates {
  int punchFrames = 0;
  int launchFrames = 0;
};
BotTapRates TapRatesForSkill(float skill);

// What the bot bought in the shops over the run.
struct BotPurchases {
  int charactersBought = 0;
  int foodsBought = 0;
  long long coinsSpent = 0;
};

class Bot {
 public:
  Bot(engine::Engine& engine, BotDef def);
  // Where the bot's keyboard types (the focused entry's text); by default
  // straight into the widgets. The app sends it through its recording.
  using TypeTextFunction = std::function<void(const std::string&)>;
  void SetTypeText(TypeTextFunction typeText) { typeText_ = std::move(typeText); }
  // Decides this frame's input; call before the engine steps the frame.
  void Update();
  const BotPurchases& Purchases() const { return purchases_; }

 private:
  enum class Phase { None, MainMenu, Island, Bridge, Fight, Won, Lost, Other };
  Phase CurrentPhase() const;
  void OnMainMenu();
  bool ClaimOfflineEarnings();
  // One step of the between-levels shopping; true while it is not done.
  bool Shop();
  // Takes the main menu's first bonus offer; true while it is busy with it.
  bool TakeBonusOffer();
  // The trial panel of every third level: the video with --bot-rv, else its
  // next button; true while the panel is open.
  bool OnTrialPanel();
  enum class ShopStep { Start, CharacterShop, FoodShop, Done };
  bool CharacterShopStep();
  bool FoodShopStep();
  // Shows a shop panel as the main menu does, or taps its close button.
  // The shop's panel once it shows; until then the bot presses the main menu's
  // button that opens it (nullptr, with `waiting` set while that is on its way).
  engine::GameObject* OpenShop(engine::GameObject* panel, const char* openButton, bool& waiting);
  bool CloseShop(engine::GameObject& panel, const char* closePath);
  void OnIsland();
  void OnBridge();
  void OnFight();
  void OnLevelEnd(bool won);
  void OnWonScreen();
  // The collect buttons of a reached unlock; false when they are not up.
  bool OnCollectButtons();
  void OnLostScreen();
  // A tap: press this frame, release the next.
  void Tap(glm::vec2 at);
  // How a button on a screen looks to a player this frame.
  enum class ButtonState {
    Absent,   // not on the screen (inactive, faded out, off the screen, not found)
    Waiting,  // on the screen, but not yet pressable: mid-switch, covered, moving, greyed
    Ready,    // pressable, and seen long enough for a finger to reach it
  };
  ButtonState LookAtButton(game::ScreenType screen, const char* path);
  ButtonState LookAtButton(game::ScreenType screen, engine::Button* button, const std::string& key);
  bool TapButton(game::ScreenType screen, engine::Button* button, const std::string& key);
  // Taps the button at `path` once it is Ready.
  bool TapButton(game::ScreenType screen, const char* path);
  // Whether to take the video of the panel showing now. Availability is asked
  // once per showing of the panel, when its video button first is Ready.
  bool WantsVideo(game::ScreenType screen, const char* videoButton);
  // --bot-devcode: the developer code, then the debug menu's level jump. True
  // while it has the finger this frame.
  bool OpenDebugMenu();
  void ReleaseIfHeld();
  glm::vec2 Screen() const;
  // Where the monster should go on the island, on the ground plane.
  std::optional<glm::vec3> IslandTarget(const game::PlayerCharacter& player, const glm::vec3& pos);
  // The way to the island's exit: through the middle of its gate.
  glm::vec3 ExitWay(const engine::Transform& exit, const glm::vec3& pos) const;
  bool GroundAhead(const glm::vec3& from, const glm::vec3& dir, float distance) const;
  // `dir`, turned away from the water's edge when no ground lies ahead. The
  // ground is probed again every few frames, or sooner when the way turned or
  // the monster moved on.
  glm::vec3 KeepOnGround(const glm::vec3& pos, const glm::vec3& dir);

  // What the bot sees of the level, read again whenever something in the
  // scenes appeared, went, or was switched on or off (the engine's structure
  // count), so nothing made after a read is missed and nothing gone is kept.
  template <class T>
  struct SceneList {
    std::uint64_t structure = ~std::uint64_t{0};
    std::vector<T*> items;
  };
  template <class T>
  const std::vector<T*>& Seen(SceneList<T>& list);

  engine::Engine& engine_;
  BotDef def_;
  engine::Random random_;
  TypeTextFunction typeText_;
  Phase phase_ = Phase::None;
  int phaseFrames_ = 0;
  bool held_ = false;
  glm::vec2 pointer_{0.0f};
  glm::vec2 stickOrigin_{0.0f};
  int islandFrames_ = 0;
  int trialFrames_ = 0;
  bool trialVideoTaken_ = false;
  // Food the bot gave up on (it stood on it and nothing happened).
  std::unordered_set<std::uint64_t> ignoredFood_;
  std::uint64_t targetFood_ = 0;
  int framesNearTarget_ = 0;
  glm::vec3 progressFrom_{0.0f};  // where the last progress check found the monster
  glm::vec3 sidestep_{0.0f};      // the way a stuck monster steps aside
  int sidestepFrames_ = 0;
  bool tapPending_ = false;  // a press waiting for its release
  int framesSinceTap_ = 1000;
  // Level-end screens: when each button was first seen still and pressable.
  struct SeenButton {
    glm::vec2 centre{0.0f};
    float seconds = 0.0f;  // unscaled: the level end may stop scaled time
    int frame = 0;         // of the last look
  };
  std::unordered_map<std::string, SeenButton> seenButtons_;
  SceneList<game::Food> food_;
  SceneList<game::Obstacle> obstacles_;
  SceneList<game::Coins> coins_;
  // The last ground probe: the way asked about, from where, in which frame, and its answer.
  struct GroundProbe {
    glm::vec3 from{0.0f};
    glm::vec3 dir{0.0f};
    glm::vec3 answer{0.0f};
    std::int64_t frame = -1000;
  };
  GroundProbe ground_;
  // The panel with a video offer on screen now (its video button's path).
  std::string offerPanel_;
  // The main menu's bonus offer: looked for, tapped and granted once per level.
  enum class BonusOfferStep { Look, Granting, Done };
  BonusOfferStep bonusOffer_ = BonusOfferStep::Look;
  int bonusOfferFrames_ = 0;
  static constexpr float kBonusOfferWait = 12.0f;
  static constexpr float kTrialPanelWait = 15.0f;  // then the panel is closed for the player
  std::optional<bool> videoOffered_;               // the one answer of this showing
  int videoTaps_ = 0;                              // taps on this showing's video button
  // --bot-devcode's progress: the code's taps, the panel, the entry, the jump.
  enum class Devcode { Menu, Gesture, Panel, Entry, Jump, Done };
  Devcode devcode_ = Devcode::Menu;
  std::vector<bool> devcodeTaps_;  // true: a tap in the upper half
  std::size_t devcodeNext_ = 0;
  int devcodeFrames_ = 0;
  // Shopping between levels.
  ShopStep shopStep_ = ShopStep::Start;
  int shopFrames_ = 0;  // frames spent in the current shop
  int coinsBeforeTap_ = -1;
  int pendingCharacter_ = 0;  // the character whose tile the bot tapped
  int pendingFrames_ = 0;
  bool wantsFood_ = false;
  BotPurchases purchases_;
};

}  // namespace app
