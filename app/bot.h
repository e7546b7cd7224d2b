#pragma once
// The bot: plays through the same input a player gives (pointer press, drag
// and release at screen positions), deciding only from what a player can see:
// where the food, coins and obstacles are, how big the monster is, where the
// island ends. A seed makes it deterministic.
#include <optional>
#include <unordered_set>

#include <glm/glm.hpp>

#include "engine/base/random.h"
#include "engine/core/engine.h"

namespace game {
class PlayerCharacter;
}

namespace app {

struct BotDef {
  int seed = 1;
  float skill = 0.8f;  // 0..1: tap rate and timing
  bool takeRewardedVideos = true;
};

class Bot {
 public:
  Bot(engine::Engine& engine, BotDef def);
  // Decides this frame's input; call before the engine steps the frame.
  void Update();

 private:
  enum class Phase { None, MainMenu, Island, Bridge, Fight, Won, Lost, Other };
  Phase CurrentPhase() const;
  void OnMainMenu();
  void OnIsland();
  void OnBridge();
  void OnFight();
  void OnLevelEnd(bool won);
  // A tap: press this frame, release the next.
  void Tap(glm::vec2 at);
  // Taps the button at `path` when a player could: shown and pressable.
  bool TapButton(const char* path);
  void ReleaseIfHeld();
  glm::vec2 Screen() const;
  // Where the monster should go on the island, on the ground plane.
  std::optional<glm::vec3> IslandTarget(const game::PlayerCharacter& player, const glm::vec3& pos);
  bool GroundAhead(const glm::vec3& from, const glm::vec3& dir, float distance) const;

  engine::Engine& engine_;
  BotDef def_;
  engine::Random random_;
  Phase phase_ = Phase::None;
  int phaseFrames_ = 0;
  bool held_ = false;
  glm::vec2 pointer_{0.0f};
  glm::vec2 stickOrigin_{0.0f};
  int islandFrames_ = 0;
  // Food the bot gave up on (it stood on it and nothing happened).
  std::unordered_set<std::uint64_t> ignoredFood_;
  std::uint64_t targetFood_ = 0;
  int framesNearTarget_ = 0;
  bool tapPending_ = false;  // a press waiting for its release
  int framesSinceTap_ = 1000;
  bool triedVideo_ = false;
};

}  // namespace app
