#include "app/bot.h"

#include <algorithm>
#include <cmath>

#include "engine/input/input.h"
#include "engine/physics/physics_world.h"
#include "engine/render/render_components.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_event_system.h"
#include "game/boss/boss_fight_state.h"
#include "game/character/player_character.h"
#include "game/character/player_runner.h"
#include "game/core/asset_accessor.h"
#include "game/flow/game_lost_state.h"
#include "game/flow/game_runner_state.h"
#include "game/flow/game_state.h"
#include "game/flow/game_won_state.h"
#include "game/flow/main_menu_state.h"
#include "game/flow/player.h"
#include "game/level/level_generator.h"
#include "game/level/level_segment.h"
#include "game/level/runner_segment.h"
#include "game/level/start_segment.h"
#include "game/services/ad_manager.h"
#include "game/ui/end_coins_multiplier_ui.h"
#include "game/ui/revive_after_death_ui.h"
#include "game/ui/ui_manager.h"
#include "game/world/coins.h"
#include "game/world/food.h"
#include "game/world/obstacle.h"

namespace app {

namespace {
constexpr float kStickTravel = 90.0f;  // pixels the bot moves its finger from the stick's centre
constexpr float kMenuWait = 0.4f;      // seconds a player looks at the menu before tapping
constexpr float kLookAhead = 14.0f;    // metres of bridge the bot reads ahead
constexpr float kMaxIslandSeconds = 35.0f;  // then it heads for the exit whatever its size
}  // namespace

Bot::Bot(engine::Engine& engine, BotDef def) : engine_(engine), def_(def), random_(def.seed) {}

glm::vec2 Bot::Screen() const {
  auto* input = engine_.GetModule<engine::Input>();
  return input ? input->ScreenSize() : glm::vec2(540.0f, 960.0f);
}

Bot::Phase Bot::CurrentPhase() const {
  if (auto* s = game::GameWonState::SceneInstance(); s && s->Enabled()) return Phase::Won;
  if (auto* s = game::GameLostState::SceneInstance(); s && s->Enabled()) return Phase::Lost;
  if (auto* s = game::BossFightState::SceneInstance(); s && s->Enabled()) return Phase::Fight;
  if (auto* s = game::GameRunnerState::SceneInstance(); s && s->Enabled()) return Phase::Bridge;
  if (auto* s = game::GameState::SceneInstance(); s && s->Enabled()) return Phase::Island;
  if (auto* s = game::MainMenuState::SceneInstance(); s && s->Enabled()) return Phase::MainMenu;
  return game::Player::SceneInstance() ? Phase::Other : Phase::None;
}

void Bot::ReleaseIfHeld() {
  auto* input = engine_.GetModule<engine::Input>();
  if (held_ && input) input->Program().Release();
  held_ = false;
}

void Bot::Update() {
  Phase phase = CurrentPhase();
  if (phase != phase_) {
    ReleaseIfHeld();
    phase_ = phase;
    phaseFrames_ = 0;
    tapPending_ = false;
    triedVideo_ = false;
    if (phase == Phase::MainMenu) {  // a new level
      islandFrames_ = 0;
      ignoredFood_.clear();
      targetFood_ = 0;
    }
  }
  ++phaseFrames_;
  ++framesSinceTap_;
  if (tapPending_) {  // finish last frame's tap first
    if (auto* input = engine_.GetModule<engine::Input>()) input->Program().Release();
    tapPending_ = false;
    held_ = false;
    return;
  }
  switch (phase_) {
    case Phase::MainMenu:
      OnMainMenu();
      break;
    case Phase::Island:
      OnIsland();
      break;
    case Phase::Bridge:
      OnBridge();
      break;
    case Phase::Fight:
      OnFight();
      break;
    case Phase::Won:
      OnLevelEnd(true);
      break;
    case Phase::Lost:
      OnLevelEnd(false);
      break;
    default:
      ReleaseIfHeld();
      break;
  }
}

void Bot::OnMainMenu() {
  // A player taps once the in-game screen is up and has been seen a moment.
  auto* ui = game::UIManager::SceneInstance();
  if (ui && !ui->IsShowing(game::UIManager::ScreenType::Game)) return;
  float waited = static_cast<float>(phaseFrames_) * engine_.GetTime().unscaledDeltaTime;
  if (waited < kMenuWait) return;
  auto* input = engine_.GetModule<engine::Input>();
  if (!input) return;
  glm::vec2 screen = Screen();
  if (!held_) {
    input->Program().Press({screen.x * 0.5f, screen.y * 0.7f});
    held_ = true;
  } else {
    input->Program().Release();
    held_ = false;
  }
}

bool Bot::GroundAhead(const glm::vec3& from, const glm::vec3& dir, float distance) const {
  auto* physics = engine_.GetModule<engine::PhysicsWorld>();
  if (!physics) return true;
  glm::vec3 probe = from + dir * distance + glm::vec3(0.0f, 4.0f, 0.0f);
  engine::RaycastHit hit;
  int ground = engine_.Layers().NameToLayer("Ground");
  engine::LayerMask mask = ground >= 0 ? engine::LayerMask(1u << ground) : engine::kAllLayers;
  return physics->Raycast(probe, {0.0f, -1.0f, 0.0f}, 12.0f, mask, hit);
}

std::optional<glm::vec3> Bot::IslandTarget(const game::PlayerCharacter& player,
                                           const glm::vec3& pos) {
  auto* segment = game::StartSegment::SceneInstance();
  engine::Transform* exit =
      segment && segment->GetLevelSegment() ? segment->GetLevelSegment()->Exit() : nullptr;
  int level = player.CurrentLevel();
  float seconds = static_cast<float>(islandFrames_) * engine_.GetTime().deltaTime;
  // The island's gate opens only for a monster of its level: grow to it first.
  const auto* settings =
      game::AssetAccessor::Instance() ? game::AssetAccessor::Instance()->GameSettings() : nullptr;
  int gateLevel = settings ? settings->RequiredLevelForGateOpen() : 2;
  int wanted = std::max(gateLevel, def_.skill >= 0.5f ? 3 : 2);
  bool grown = level >= std::min(wanted, player.NumberOfLevels());
  bool gateOpen = level >= gateLevel;
  if (exit && (grown || (gateOpen && seconds > kMaxIslandSeconds))) return exit->Position();
  // Food given up on gets another chance now and then.
  if (islandFrames_ % 480 == 0) ignoredFood_.clear();
  // Else the nearest food it can eat, keeping clear of food too big for it.
  const game::Food* best = nullptr;
  float bestScore = 1e9f;
  for (const game::Food* food : engine_.FindObjectsOfType<game::Food>()) {
    if (food->Used() || food->RequiredLevel() > level) continue;
    if (ignoredFood_.count(food->InstanceId())) continue;
    glm::vec3 p = food->GetTransform().Position();
    float d = glm::length(glm::vec2(p.x - pos.x, p.z - pos.z));
    // Bigger food is worth a longer walk.
    float score = d / static_cast<float>(food->RequiredLevel());
    if (score < bestScore) {
      bestScore = score;
      best = food;
    }
  }
  if (best) {
    // Standing on a food that is not eaten: give it up after a moment.
    glm::vec3 p = best->GetTransform().Position();
    float d = glm::length(glm::vec2(p.x - pos.x, p.z - pos.z));
    if (best->InstanceId() != targetFood_) {
      targetFood_ = best->InstanceId();
      framesNearTarget_ = 0;
    }
    if (d < 1.2f && ++framesNearTarget_ > 45) ignoredFood_.insert(targetFood_);
    return p;
  }
  if (gateOpen && exit) return exit->Position();
  // Nothing to eat in sight and the gate still shut: look around the island.
  float a = static_cast<float>(islandFrames_ / 120) * 2.39996f;  // golden-angle steps
  return pos + glm::vec3(std::cos(a), 0.0f, std::sin(a)) * 6.0f;
}

void Bot::OnIsland() {
  auto* input = engine_.GetModule<engine::Input>();
  auto* root = game::Player::SceneInstance();
  if (!input || !root) return;
  auto* player = root->Owner().GetComponent<game::PlayerCharacter>();
  if (!player) return;
  ++islandFrames_;
  glm::vec3 pos = root->GetTransform().Position();
  auto target = IslandTarget(*player, pos);
  glm::vec3 dir(0.0f);
  if (target) {
    dir = *target - pos;
    dir.y = 0.0f;
  }
  if (glm::length(dir) > 0.01f) dir = glm::normalize(dir);
  // Steer around food too big to eat and around obstacles: push away from close ones.
  auto pushAway = [&](const glm::vec3& from, float radius, float strength) {
    glm::vec3 away = pos - from;
    away.y = 0.0f;
    float d = glm::length(away);
    if (d > 0.01f && d < radius) dir += away / d * (radius - d) / radius * strength;
  };
  for (const game::Food* food : engine_.FindObjectsOfType<game::Food>())
    if (!food->Used() && food->RequiredLevel() > player->CurrentLevel())
      pushAway(food->GetTransform().Position(), 2.2f, 1.5f);
  for (const game::Obstacle* obstacle : engine_.FindObjectsOfType<game::Obstacle>())
    pushAway(obstacle->GetTransform().Position(), 2.8f, 2.5f);
  float len = glm::length(dir);
  if (len < 0.05f) {
    ReleaseIfHeld();
    return;
  }
  dir /= len;
  // Keep away from the water's edge: never walk where no ground is ahead.
  if (!GroundAhead(pos, dir, 1.6f)) {
    for (int k = 1; k <= 8; ++k) {
      float a = 0.6f * static_cast<float>((k + 1) / 2) * (k % 2 ? 1.0f : -1.0f);
      glm::vec3 d(dir.x * std::cos(a) - dir.z * std::sin(a), 0.0f,
                  dir.x * std::sin(a) + dir.z * std::cos(a));
      if (GroundAhead(pos, d, 1.6f)) {
        dir = d;
        break;
      }
    }
  }
  // Screen right is world +x and screen up is world +z; screen y grows downwards.
  glm::vec2 screen = Screen();
  if (!held_) {
    stickOrigin_ = {screen.x * 0.5f, screen.y * 0.75f};
    input->Program().Press(stickOrigin_);
    held_ = true;
    return;
  }
  // Move only once the press has landed, like a finger that touches before it drags.
  if (!input->GetPointer()) return;
  float reach = kStickTravel * (0.6f + 0.4f * def_.skill);
  pointer_ = stickOrigin_ + glm::vec2(dir.x, -dir.z) * reach;
  input->Program().MoveTo(pointer_);
}

void Bot::OnBridge() {
  auto* input = engine_.GetModule<engine::Input>();
  auto* root = game::Player::SceneInstance();
  auto* runnerSegment = game::RunnerSegment::SceneInstance();
  if (!input || !root || !runnerSegment || !runnerSegment->RunnerPathSpline()) return;
  const engine::SplineComponent& path = *runnerSegment->RunnerPathSpline();
  glm::vec3 pos = root->GetTransform().Position();
  engine::SplineSample here = path.Project(pos);
  float offset = glm::dot(here.right, pos - here.position);
  const auto* settings =
      game::AssetAccessor::Instance() ? game::AssetAccessor::Instance()->GameSettings() : nullptr;
  float width = settings ? settings->RunnerTrackWidth() : 4.0f;
  float half = width * 0.5f * 0.8f;

  // Score lanes across the track by what lies ahead on them.
  auto laneScore = [&](float lane) {
    float score = -std::abs(lane - offset) * 0.05f;  // prefer small moves
    auto consider = [&](const glm::vec3& p, float weight, float radius) {
      glm::vec3 rel = p - pos;
      float ahead = glm::dot(rel, here.forward);
      if (ahead < -0.5f || ahead > kLookAhead) return;
      float side = glm::dot(p - here.position, here.right);
      float gap = std::abs(side - lane);
      if (gap < radius)
        score += weight * (1.0f - gap / radius) * (1.0f - ahead / (kLookAhead * 1.5f));
    };
    for (const game::Obstacle* o : engine_.FindObjectsOfType<game::Obstacle>())
      consider(o->GetTransform().Position(), -10.0f, 1.4f);
    for (const game::Coins* c : engine_.FindObjectsOfType<game::Coins>())
      consider(c->GetTransform().Position(), 1.0f, 0.8f);
    return score;
  };
  float best = offset;
  float bestScore = -1e9f;
  for (int i = 0; i <= 8; ++i) {
    float lane = -half + (2.0f * half) * static_cast<float>(i) / 8.0f;
    float s = laneScore(lane);
    if (s > bestScore) {
      bestScore = s;
      best = lane;
    }
  }
  float error = best - offset;
  glm::vec2 screen = Screen();
  if (!held_ || pointer_.x < screen.x * 0.1f || pointer_.x > screen.x * 0.9f) {
    // Lift and put the finger down again in the middle before running out of screen.
    ReleaseIfHeld();
    pointer_ = {screen.x * 0.5f, screen.y * 0.75f};
    input->Program().Press(pointer_);
    held_ = true;
    return;
  }
  if (!input->GetPointer()) return;
  // A drag of a few pixels a frame, towards the chosen lane; steadier with skill.
  float gain = 6.0f + 10.0f * def_.skill;
  float step = std::clamp(error * gain, -14.0f, 14.0f);
  pointer_.x += step;
  input->Program().MoveTo(pointer_);
}

void Bot::Tap(glm::vec2 at) {
  auto* input = engine_.GetModule<engine::Input>();
  if (!input) return;
  if (held_) input->Program().Release();
  input->Program().Press(at);
  held_ = true;
  tapPending_ = true;
  framesSinceTap_ = 0;
}

void Bot::OnFight() {
  auto* fight = game::BossFightState::SceneInstance();
  if (!fight) return;
  glm::vec2 screen = Screen();
  glm::vec2 centre{screen.x * 0.5f, screen.y * 0.45f};
  // A quick player taps about ten times a second, and as fast as a finger
  // goes while the kick's slow motion fills the launch gauge.
  float slack = 1.0f - def_.skill;
  int punchInterval = 3 + static_cast<int>(slack * slack * slack * 300.0f);
  int gaugeInterval = 2 + static_cast<int>(slack * slack * 20.0f);
  if (fight->SlowMoStarted() && !fight->SlowMoDone()) {
    if (framesSinceTap_ >= gaugeInterval) Tap(centre);
    return;
  }
  if (fight->SlowMoDone()) {
    // The boss flies: the final taps, once the tap hint is up, a second apart.
    if (fight->FinalTapsDone() < game::BossFightState::kMaxFinalTaps &&
        fight->TimeToFinalTap() <= 0.0f && !fight->OpenInterval() && framesSinceTap_ > 8)
      Tap(centre);
    return;
  }
  if (framesSinceTap_ >= punchInterval) Tap(centre);
}

bool Bot::TapButton(const char* path) {
  engine::Button* button = engine::FindButton(engine_, path);
  if (!button || !button->IsActiveAndEnabled() || !button->IsInteractable()) return false;
  auto* rect = button->Owner().GetComponent<engine::RectTransform>();
  if (!rect) return false;
  Tap(rect->GetScreenRect().Center());
  return true;
}

void Bot::OnLevelEnd(bool won) {
  // A player reads the screen a moment before pressing.
  if (phaseFrames_ < 40 || framesSinceTap_ < 30) return;
  auto* ads = game::AdManager::SceneInstance();
  bool video = def_.takeRewardedVideos && ads && ads->IsRewardVideoAvailable();
  if (won) {
    if (auto* multiplier = engine_.FindObjectOfType<game::EndCoinsMultiplierUI>();
        multiplier && multiplier->IsWaitingForVideo())
      return;
    if (video && !triedVideo_ && TapButton("UI/Screens/GameWon/Multiplier/VideoButton")) {
      triedVideo_ = true;
      return;
    }
    if (TapButton("UI/Screens/GameWon/Multiplier/NoThanksButton")) return;
    TapButton("UI/Screens/GameWon/ContinueButton");
    return;
  }
  if (auto* revive = engine_.FindObjectOfType<game::ReviveAfterDeathUI>();
      revive && revive->IsWaitingForVideo())
    return;
  if (video && !triedVideo_ && TapButton("UI/Screens/GameLost/Panel/ReviveButton")) {
    triedVideo_ = true;
    return;
  }
  TapButton("UI/Screens/GameLost/Panel/RestartButton");
}

}  // namespace app
