#include "app/bot.h"

#include <algorithm>
#include <cmath>

#include "engine/assets/assets.h"
#include "engine/input/input.h"
#include "engine/physics/physics_world.h"
#include "engine/render/render_components.h"
#include "engine/services/ad_service.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_event_system.h"
#include "game/boss/boss_fight_state.h"
#include "game/character/character_levels_data.h"
#include "game/character/player_character.h"
#include "game/character/player_runner.h"
#include "game/core/asset_accessor.h"
#include "game/core/save_data_manager.h"
#include "game/devtools/dev_code.h"
#include "game/flow/game_lost_state.h"
#include "game/flow/game_runner_state.h"
#include "game/flow/game_state.h"
#include "game/flow/game_won_state.h"
#include "game/flow/main_menu_state.h"
#include "game/flow/player.h"
#include "game/island/unlock_island.h"
#include "game/level/level_generator.h"
#include "game/level/level_segment.h"
#include "game/level/runner_segment.h"
#include "game/level/start_segment.h"
#include "game/meta/bonus_rv_panel.h"
#include "game/meta/character_collect_buttons_ui.h"
#include "game/meta/character_selection_option.h"
#include "game/meta/character_selection_screen_controller.h"
#include "game/meta/food_selection_option.h"
#include "game/meta/food_selection_panel.h"
#include "game/meta/progression_rules.h"
#include "game/meta/progression_unlock.h"
#include "game/meta/trial_skin_ui.h"
#include "game/services/ad_manager.h"
#include "game/ui/end_coins_multiplier_ui.h"
#include "game/ui/main_menu_panel.h"
#include "game/ui/offline_earnings_ui.h"
#include "game/ui/revive_after_death_ui.h"
#include "game/ui/ui_manager.h"
#include "game/world/coins.h"
#include "game/world/food.h"
#include "game/world/food_data.h"
#include "game/world/obstacle.h"

namespace app {

namespace {

constexpr float kStickTravel = 90.0f;  // pixels the bot moves its finger from the stick's centre
constexpr float kMenuWait = 0.4f;      // seconds a player looks at the menu before tapping
constexpr float kLookAhead = 14.0f;    // metres of bridge the bot reads ahead
constexpr float kMaxIslandSeconds = 35.0f;      // then it heads for the exit whatever its size
constexpr float kButtonReactionSeconds = 0.3f;  // a button at rest until the finger is on it
// Taps on a video button that start nothing before the bot declines the offer.
constexpr int kMaxVideoTaps = 3;
constexpr float kExitApproach = 3.5f;     // metres before the exit where the bot lines up with it
constexpr float kExitLineUp = 1.0f;       // metres off the exit's middle that count as lined up
constexpr int kProgressCheckFrames = 60;  // how often the bot asks itself whether it got anywhere
constexpr float kMinProgress = 0.6f;      // metres walked per check that count as getting somewhere
constexpr int kSidestepFrames = 40;       // how long a stuck bot steps aside
// --bot-devcode: the level it jumps to, frames between the code's taps (well
// inside the code's pause), and how long it waits for the panel to show.
constexpr int kDevcodeLevel = 25;
constexpr int kDevcodeTapFrames = 6;
constexpr int kDevcodePanelFrames = 120;
constexpr const char* kDevcodeFile = "data/devcodes/debug_menu";
constexpr const char* kDebugPanel = "UI/Overlays/DebugMenu/Panel";
constexpr const char* kDebugLevelEntry = "UI/Overlays/DebugMenu/Panel/Level";
constexpr const char* kDebugLoadButton = "UI/Overlays/DebugMenu/Panel/Load";
constexpr int kShopMaxFrames = 600;       // a shop visit the bot gives up on
constexpr int kShopCloseWaitFrames = 12;  // after a close tap, before the bot hides the panel
constexpr float kFoodChance = 0.5f;       // how often the bot visits the food shop

// The settings and the save, as the shops read them.
const game::GameSettings* ShopSettings() {
  auto* accessor = game::AssetAccessor::Instance();
  return accessor ? accessor->GameSettings() : nullptr;
}
// The ground ahead is probed at most this often while the way stays the same.
constexpr int kGroundProbeFrames = 3;
constexpr float kSameWay = 0.995f;         // cosine of a turn that still counts as the same way
constexpr float kGroundProbeMove = 0.25f;  // metres walked that call for a new probe
}  // namespace

Bot::Bot(engine::Engine& engine, BotDef def) : engine_(engine), def_(def), random_(def.seed) {}

template <class T>
const std::vector<T*>& Bot::Seen(SceneList<T>& list) {
  const std::uint64_t structure = engine_.StructureChangeCount();
  if (list.structure != structure) {
    list.items = engine_.FindObjectsOfType<T>();
    list.structure = structure;
  }
  return list.items;
}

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
    seenButtons_.clear();
    offerPanel_.clear();
    if (phase == Phase::MainMenu) {  // a new level
      shopStep_ = ShopStep::Start;
      bonusOffer_ = BonusOfferStep::Look;
      bonusOfferFrames_ = 0;
      islandFrames_ = 0;
      trialFrames_ = 0;
      trialVideoTaken_ = false;
      sidestepFrames_ = 0;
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
  if (def_.devcode && devcode_ != Devcode::Done && OpenDebugMenu()) return;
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
  if (ClaimOfflineEarnings()) return;
  if (def_.shop && Shop()) return;
  if (def_.takeRewardedVideos && TakeBonusOffer()) return;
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

// Coins earned while away: the bot claims them as they are, once the
// claim button is up, and plays on when the panel has gone.
bool Bot::ClaimOfflineEarnings() {
  auto* panel = engine_.FindObjectOfType<game::OfflineEarningsUI>();
  if (!panel || !panel->Owner().ActiveInHierarchy()) return false;
  if (!panel->IsLocked())
    TapButton(game::ScreenType::Game, panel->claimButton.Get(), "OfflineEarnings/Claim");
  return true;
}

bool Bot::TakeBonusOffer() {
  // Once per level: the first offer when its button is up, then wait for
  // the video and the grant; never longer than kBonusOfferWait.
  if (bonusOffer_ == BonusOfferStep::Done) return false;
  auto* panel = engine_.FindObjectOfType<game::BonusRVPanel>();
  game::BonusRVUI* offer = panel ? panel->bonusRVUI1.Get() : nullptr;
  if (!offer) {
    bonusOffer_ = BonusOfferStep::Done;
    return false;
  }
  const float waited =
      static_cast<float>(++bonusOfferFrames_) * engine_.GetTime().unscaledDeltaTime;
  if (waited > kBonusOfferWait) {
    bonusOffer_ = BonusOfferStep::Done;
    return false;
  }
  if (bonusOffer_ == BonusOfferStep::Look) {
    const std::string key = "BonusOffers/Offer1";
    const ButtonState state = LookAtButton(game::ScreenType::Game, offer->button.Get(), key);
    if (state == ButtonState::Absent) {
      bonusOffer_ = BonusOfferStep::Done;
      return false;
    }
    if (TapButton(game::ScreenType::Game, offer->button.Get(), key))
      bonusOffer_ = BonusOfferStep::Granting;
    return true;
  }
  auto* ads = engine_.GetModule<engine::AdService>();
  if ((ads && ads->IsShowingFullScreenAd()) || panel->IsGranting()) return true;
  bonusOffer_ = BonusOfferStep::Done;
  return false;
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

glm::vec3 Bot::KeepOnGround(const glm::vec3& pos, const glm::vec3& dir) {
  const auto frame = static_cast<std::int64_t>(engine_.GetTime().frameCount);
  const glm::vec2 moved(pos.x - ground_.from.x, pos.z - ground_.from.z);
  if (frame - ground_.frame < kGroundProbeFrames && frame >= ground_.frame &&
      glm::dot(dir, ground_.dir) >= kSameWay && glm::length(moved) < kGroundProbeMove)
    return ground_.answer;
  // Keep away from the water's edge: never walk where no ground is ahead.
  glm::vec3 answer = dir;
  if (!GroundAhead(pos, dir, 1.6f)) {
    for (int k = 1; k <= 8; ++k) {
      float a = 0.6f * static_cast<float>((k + 1) / 2) * (k % 2 ? 1.0f : -1.0f);
      glm::vec3 d(dir.x * std::cos(a) - dir.z * std::sin(a), 0.0f,
                  dir.x * std::sin(a) + dir.z * std::cos(a));
      if (GroundAhead(pos, d, 1.6f)) {
        answer = d;
        break;
      }
    }
  }
  ground_ = {pos, dir, answer, frame};
  return answer;
}

glm::vec3 Bot::ExitWay(const engine::Transform& exit, const glm::vec3& pos) const {
  // The gate's posts stand either side of the way out: line up in front of
  // the gate first, then walk straight through its middle.
  glm::vec3 forward = exit.Forward();
  forward.y = 0.0f;
  forward = glm::length(forward) > 0.01f ? glm::normalize(forward) : glm::vec3(0.0f, 0.0f, 1.0f);
  const glm::vec3 right(forward.z, 0.0f, -forward.x);
  const float side = glm::dot(pos - exit.Position(), right);
  if (std::abs(side) <= kExitLineUp) return exit.Position();
  return exit.Position() - forward * kExitApproach;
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
  // A good player fills up before leaving: the kick's force grows with health.
  bool grown = def_.skill >= 0.5f ? player.CurrentHealth() >= player.MaxHealth()
                                  : level >= std::min(wanted, player.NumberOfLevels());
  bool gateOpen = level >= gateLevel;
  if (exit && (grown || (gateOpen && seconds > kMaxIslandSeconds))) return ExitWay(*exit, pos);
  // Food given up on gets another chance now and then.
  if (islandFrames_ % 480 == 0) ignoredFood_.clear();
  // Else the nearest food it can eat, keeping clear of food too big for it.
  const game::Food* best = nullptr;
  float bestScore = 1e9f;
  for (const game::Food* food : Seen(food_)) {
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
  if (gateOpen && exit) return ExitWay(*exit, pos);
  // Nothing to eat in sight and the gate still shut: look around the island.
  float a = static_cast<float>(islandFrames_ / 120) * 2.39996f;  // golden-angle steps
  return pos + glm::vec3(std::cos(a), 0.0f, std::sin(a)) * 6.0f;
}

bool Bot::OnTrialPanel() {
  auto* trial = engine_.FindObjectOfType<game::TrialSkinUI>();
  if (!trial || !trial->Owner().ActiveInHierarchy()) return false;
  ReleaseIfHeld();
  const float waited = static_cast<float>(++trialFrames_) * engine_.GetTime().unscaledDeltaTime;
  auto* ads = engine_.GetModule<engine::AdService>();
  if (trial->VideoPending() || (ads && ads->IsShowingFullScreenAd())) return true;
  if (def_.takeRewardedVideos && !trialVideoTaken_ &&
      TapButton(game::ScreenType::Game, trial->showAd.Get(), "TrialSkin/VideoButton")) {
    trialVideoTaken_ = true;
    return true;
  }
  // Without the video (or once it failed) the next button, when it is up.
  if ((!def_.takeRewardedVideos || trialVideoTaken_ ||
       LookAtButton(game::ScreenType::Game, trial->showAd.Get(), "TrialSkin/VideoButton") ==
           ButtonState::Absent) &&
      TapButton(game::ScreenType::Game, trial->nextBtn.Get(), "TrialSkin/NextButton"))
    return true;
  if (waited > kTrialPanelWait) {
    engine_.GetLog().Warning("bot: the trial panel took no press; closing it");
    trial->ClosePanel();
  }
  return true;
}

void Bot::OnIsland() {
  if (OnTrialPanel()) return;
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
  // Steer around food too big to eat and around obstacles: push away from
  // close ones and slide past them on the side the way goes, so that one
  // standing on the way is walked round rather than stood before.
  const glm::vec3 wanted = dir;
  auto pushAway = [&](const glm::vec3& from, float radius, float strength) {
    glm::vec3 away = pos - from;
    away.y = 0.0f;
    float d = glm::length(away);
    if (d < 0.01f || d >= radius) return;
    away /= d;
    glm::vec3 side(-away.z, 0.0f, away.x);
    if (glm::dot(side, wanted) < 0.0f) side = -side;
    float push = (radius - d) / radius * strength;
    dir += away * push;
    if (glm::dot(-away, wanted) > 0.0f) dir += side * push;  // only when it lies ahead
  };
  for (const game::Food* food : Seen(food_))
    if (!food->Used() && food->RequiredLevel() > player->CurrentLevel())
      pushAway(food->GetTransform().Position(),
               1.4f + 0.8f * static_cast<float>(food->RequiredLevel()), 1.5f);  // bigger, wider
  for (const game::Obstacle* obstacle : Seen(obstacles_))
    pushAway(obstacle->GetTransform().Position(), 2.8f, 2.5f);
  // Walking a whole second without getting anywhere: something is in the
  // way. Give up the food it was after, and step aside for a moment.
  if (islandFrames_ % kProgressCheckFrames == 0) {
    if (glm::length(glm::vec2(pos.x - progressFrom_.x, pos.z - progressFrom_.z)) < kMinProgress) {
      if (targetFood_) ignoredFood_.insert(targetFood_);
      const float turn = random_.Range(0, 2) == 0 ? 1.0f : -1.0f;
      sidestep_ = glm::vec3(-wanted.z * turn, 0.0f, wanted.x * turn) - wanted * 0.5f;
      sidestepFrames_ = kSidestepFrames;
    }
    progressFrom_ = pos;
  }
  if (sidestepFrames_ > 0) {
    --sidestepFrames_;
    dir = sidestep_;
  }
  float len = glm::length(dir);
  if (len < 0.05f) {
    ReleaseIfHeld();
    return;
  }
  dir /= len;
  dir = KeepOnGround(pos, dir);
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

  // What lies on the track, read once for all the lanes.
  struct Thing {
    glm::vec3 p;
    float weight;
    float radius;
  };
  std::vector<Thing> things;
  for (const game::Obstacle* o : Seen(obstacles_))
    things.push_back({o->GetTransform().Position(), -10.0f, 1.4f});
  for (const game::Coins* c : Seen(coins_))
    things.push_back({c->GetTransform().Position(), 1.0f, 0.8f});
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
    for (const Thing& t : things) consider(t.p, t.weight, t.radius);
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

BotTapRates TapRatesForSkill(float skill) {
  // A quick player taps about ten times a second, and as fast as a finger
  // goes while the kick's slow motion fills the launch gauge.
  const float slack = 1.0f - skill;
  return {3 + static_cast<int>(slack * slack * slack * 300.0f),
          2 + static_cast<int>(slack * slack * 20.0f)};
}

void Bot::OnFight() {
  auto* fight = game::BossFightState::SceneInstance();
  if (!fight) return;
  glm::vec2 screen = Screen();
  glm::vec2 centre{screen.x * 0.5f, screen.y * 0.45f};
  const BotTapRates rates = TapRatesForSkill(def_.skill);
  const int punchInterval = rates.punchFrames;
  const int gaugeInterval = rates.launchFrames;
  // A player who has hold-to-punch on keeps the finger down for the whole
  // fight, lifting it only to press the island's collect button.
  if (auto* save = game::SaveDataManager::SceneInstance();
      save && save->Accessibility(game::AccessibilityOption::HoldToPunch)) {
    auto* collect = engine_.FindObjectOfType<game::IslandUnlockCollectPanel>();
    if (collect && collect->Shown() && !collect->Collected()) {
      if (held_) {
        ReleaseIfHeld();
        return;
      }
      TapButton(game::ScreenType::Game, collect->collectButton.Get(),
                "IslandCollect/CollectButton");
      return;
    }
    auto* input = engine_.GetModule<engine::Input>();
    if (!held_ && input) {
      input->Program().Press(centre);
      held_ = true;
    }
    return;
  }
  if (fight->SlowMoStarted() && !fight->SlowMoDone()) {
    if (framesSinceTap_ >= gaugeInterval) Tap(centre);
    return;
  }
  // An island freed its character: collect it once the button is up.
  if (auto* collect = engine_.FindObjectOfType<game::IslandUnlockCollectPanel>();
      collect && collect->Shown() && !collect->Collected()) {
    TapButton(game::ScreenType::Game, collect->collectButton.Get(), "IslandCollect/CollectButton");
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

Bot::ButtonState Bot::LookAtButton(game::ScreenType screen, const char* path) {
  return LookAtButton(screen, engine::FindButton(engine_, path), path);
}

Bot::ButtonState Bot::LookAtButton(game::ScreenType screen, engine::Button* button,
                                   const std::string& path) {
  auto forget = [&](ButtonState state) {
    seenButtons_.erase(path);
    return state;
  };
  auto* rect = button ? button->Owner().GetComponent<engine::RectTransform>() : nullptr;
  if (!button || !rect || !button->IsActiveAndEnabled() ||
      engine::GroupStateOf(button->Owner()).alpha <= 0.0f)
    return forget(ButtonState::Absent);
  auto* ui = engine_.GetModule<engine::UiEventSystem>();
  glm::vec2 screenSize = Screen();
  glm::vec2 centre = rect->GetScreenRect().Center();
  if (!ui || centre.x < 0.0f || centre.y < 0.0f || centre.x > screenSize.x ||
      centre.y > screenSize.y)
    return forget(ButtonState::Absent);
  // Not while its screen is still sliding in, while a full-screen ad plays,
  // while anything lies on top of it, or while it is greyed or half faded.
  auto* screens = game::UIManager::SceneInstance();
  auto* ads = engine_.GetModule<engine::AdService>();
  bool pressable = (!screens || screens->IsShowing(screen)) &&
                   !(ads && ads->IsShowingFullScreenAd()) && button->IsInteractable() &&
                   engine::GroupStateOf(button->Owner()).alpha >= 1.0f &&
                   ui->PressReceiverAt(centre) == &button->Owner();
  if (!pressable) return forget(ButtonState::Waiting);
  // A finger reaches a button a moment after it has come to rest.
  const auto frame = engine_.GetTime().frameCount;
  auto [seen, first] = seenButtons_.try_emplace(path, SeenButton{centre, 0.0f, frame});
  SeenButton& look = seen->second;
  if (!first && glm::length(look.centre - centre) > 1.0f) look = {centre, 0.0f, frame};
  if (look.frame != frame) {  // a second look in the same frame sees nothing new
    look.seconds += engine_.GetTime().unscaledDeltaTime;
    look.frame = frame;
  }
  return look.seconds >= kButtonReactionSeconds ? ButtonState::Ready : ButtonState::Waiting;
}

bool Bot::OpenDebugMenu() {
  engine::Log& log = engine_.GetLog();
  ++devcodeFrames_;
  switch (devcode_) {
    case Devcode::Menu: {
      // Like a tester: on the main menu, once it has been seen a moment.
      auto* ui = game::UIManager::SceneInstance();
      if (phase_ != Phase::MainMenu || (ui && !ui->IsShowing(game::UIManager::ScreenType::Game)))
        return true;
      if (static_cast<float>(phaseFrames_) * engine_.GetTime().unscaledDeltaTime < kMenuWait)
        return true;
      auto* assets = engine_.GetModule<engine::Assets>();
      const game::DevCode* code = assets ? assets->Load<game::DevCode>(kDevcodeFile) : nullptr;
      if (!code) {
        log.Warningf("bot: no developer code at {}; --bot-devcode plays on", kDevcodeFile);
        devcode_ = Devcode::Done;
        return false;
      }
      for (game::CodeKeys key : code->Keys()) devcodeTaps_.push_back(key == game::CodeKeys::Up);
      devcode_ = Devcode::Gesture;
      devcodeFrames_ = kDevcodeTapFrames;
      return true;
    }
    case Devcode::Gesture: {
      if (devcodeFrames_ < kDevcodeTapFrames) return true;
      const glm::vec2 screen = Screen();
      const bool up = devcodeTaps_[devcodeNext_++];
      Tap({screen.x * 0.5f, screen.y * (up ? 0.3f : 0.8f)});  // clear of the menu's buttons
      devcodeFrames_ = 0;
      if (devcodeNext_ == devcodeTaps_.size()) devcode_ = Devcode::Panel;
      return true;
    }
    case Devcode::Panel: {
      engine::GameObject* panel = engine::FindUiObject(engine_, kDebugPanel);
      engine::GameObject* entry = engine::FindUiObject(engine_, kDebugLevelEntry);
      auto* rect = entry ? entry->GetComponent<engine::RectTransform>() : nullptr;
      if (panel && panel->ActiveInHierarchy() && rect) {
        Tap(rect->GetScreenRect().Center());
        devcode_ = Devcode::Entry;
        return true;
      }
      if (devcodeFrames_ > kDevcodePanelFrames) {
        log.Warning("bot: the debug menu did not open after the developer code; playing on");
        devcode_ = Devcode::Done;
        return false;
      }
      return true;
    }
    case Devcode::Entry: {
      // The keyboard types into the entry the tap focused.
      if (typeText_)
        typeText_(std::to_string(kDevcodeLevel));
      else if (auto* ui = engine_.GetModule<engine::UiEventSystem>())
        ui->TypeText(std::to_string(kDevcodeLevel));
      devcode_ = Devcode::Jump;
      devcodeFrames_ = 0;
      return true;
    }
    case Devcode::Jump:
      if (TapButton(game::ScreenType::Game, kDebugLoadButton)) {
        log.Infof("bot: debug menu open; jumping to level {}", kDevcodeLevel);
        devcode_ = Devcode::Done;
      } else if (devcodeFrames_ > kDevcodePanelFrames) {
        log.Warning("bot: the debug menu's load button never became pressable; playing on");
        devcode_ = Devcode::Done;
      }
      return true;
    case Devcode::Done:
      break;
  }
  return false;
}

bool Bot::TapButton(game::ScreenType screen, const char* path) {
  return TapButton(screen, engine::FindButton(engine_, path), path);
}

bool Bot::TapButton(game::ScreenType screen, engine::Button* button, const std::string& key) {
  if (LookAtButton(screen, button, key) != ButtonState::Ready) return false;
  Tap(button->Owner().GetComponent<engine::RectTransform>()->GetScreenRect().Center());
  seenButtons_.erase(key);  // a second tap waits for a fresh look
  return true;
}

// ------------------------------------------------------------- shopping

engine::GameObject* Bot::OpenShop(engine::GameObject* panel, const char* openButton,
                                  bool& waiting) {
  waiting = false;
  if (!panel) return nullptr;
  if (panel->ActiveInHierarchy()) return panel;
  // Like a player: the main menu's button opens the shop.
  auto* menu = engine_.FindObjectOfType<game::MainMenuPanel>();
  engine::GameObject* object = menu ? menu->Owner().Find(openButton) : nullptr;
  auto* button = object ? object->GetComponent<engine::Button>() : nullptr;
  if (!button || ++shopFrames_ > kShopMaxFrames) return nullptr;
  TapButton(game::ScreenType::Game, button, std::string("MainMenu/") + openButton);
  waiting = true;
  return nullptr;
}

bool Bot::CloseShop(engine::GameObject& panel, const char* closePath) {
  if (!panel.ActiveInHierarchy()) return true;
  engine::GameObject* close = panel.Find(closePath);
  auto* button = close ? close->GetComponent<engine::Button>() : nullptr;
  if (coinsBeforeTap_ == -2) {
    // Tapped: the main menu hides the panel; if it does not, the bot says so
    // and hides it, so the level still starts.
    if (++shopFrames_ >= kShopCloseWaitFrames) {
      engine_.GetLog().Warningf("bot: the {} stayed open after its close button", panel.Name());
      panel.SetActive(false);
    }
    return !panel.ActiveInHierarchy();
  }
  if (TapButton(game::ScreenType::Game, button, std::string(panel.Name()) + "/" + closePath)) {
    coinsBeforeTap_ = -2;
    shopFrames_ = 0;
  } else if (++shopFrames_ > kShopMaxFrames) {
    panel.SetActive(false);
    return true;
  }
  return false;
}

bool Bot::Shop() {
  if (shopStep_ == ShopStep::Start) {
    shopStep_ = ShopStep::CharacterShop;
    shopFrames_ = 0;
    coinsBeforeTap_ = -1;
    wantsFood_ = random_.Value() < kFoodChance;
  }
  if (shopStep_ == ShopStep::CharacterShop && !CharacterShopStep()) {
    shopStep_ = wantsFood_ ? ShopStep::FoodShop : ShopStep::Done;
    shopFrames_ = 0;
    coinsBeforeTap_ = -1;
  }
  if (shopStep_ == ShopStep::FoodShop && !FoodShopStep()) {
    shopStep_ = ShopStep::Done;
    coinsBeforeTap_ = -1;
  }
  return shopStep_ != ShopStep::Done;
}

// The cheapest locked character the coins buy (list order breaks ties): a
// coin tile that is neither won on an island, given by progression, nor the
// next progression unlock.
bool Bot::CharacterShopStep() {
  const game::GameSettings* settings = ShopSettings();
  game::SaveDataManager* save = game::SaveDataManager::SceneInstance();
  if (!settings || !save) return false;
  auto* found = engine_.FindObjectOfType<game::CharacterSelectionScreenController>(true);
  if (coinsBeforeTap_ == -2) return found && !CloseShop(found->Owner(), "CloseButton");
  bool waiting = false;
  engine::GameObject* panel =
      OpenShop(found ? &found->Owner() : nullptr, "CharacterButton", waiting);
  if (!panel) return waiting;
  auto* shop = panel->GetComponent<game::CharacterSelectionScreenController>();
  if (coinsBeforeTap_ >= 0) {  // a tile was tapped: the purchase shows in the save
    if (!save->GetCharacterUnlocked(pendingCharacter_)) {
      // A video tile waits for its video; a coin tile answers at once.
      const game::CharacterSelectionOption* tile = shop->FindOption(pendingCharacter_);
      if (tile && tile->IsWaitingForVideo() && ++pendingFrames_ < kShopMaxFrames) return true;
    } else {
      ++purchases_.charactersBought;
      purchases_.coinsSpent += coinsBeforeTap_ - save->NumberOfPlayerCoins();
    }
    coinsBeforeTap_ = -1;
    return !CloseShop(*panel, "CloseButton");
  }
  const int coins = save->NumberOfPlayerCoins();
  const int next = game::GetNextProgressionCharacterID(*settings, *save);
  const auto* ads = game::AdManager::SceneInstance();
  const bool videos = def_.takeRewardedVideos && ads && ads->IsRewardVideoAvailable();
  game::CharacterSelectionOption* best = nullptr;
  int bestPrice = 0;
  bool bestInCommon = true;
  for (bool common : {true, false}) {
    const auto& tiles = common ? shop->CurrentCommonCharacterSelectionOptions()
                               : shop->CurrentRareCharacterSelectionOptions();
    for (const auto& ref : tiles) {
      game::CharacterSelectionOption* tile = ref.Get();
      const game::CharacterLevelsData* data = tile ? tile->GetCharacterLevelsData() : nullptr;
      if (!data || save->GetCharacterUnlocked(data->CharacterID()) || data->CharacterID() == next ||
          game::IsCharacterAnIslandUnlock(*settings, *data))
        continue;
      // The video tile costs a video, when the bot takes them and one is there.
      int price = tile->Price();
      if (tile->UnlockType() == game::CharacterSelectionOption::UnlockTypeEnum::RV) {
        if (!videos) continue;
        price = 0;
      } else if (tile->UnlockType() != game::CharacterSelectionOption::UnlockTypeEnum::Coins ||
                 price > coins) {
        continue;
      }
      if (!best || price < bestPrice) {
        best = tile;
        bestPrice = price;
        bestInCommon = common;
      }
    }
  }
  if (!best) return !CloseShop(*panel, "CloseButton");
  if (bestInCommon != shop->IsCommonTabOpen()) {
    const char* tab = bestInCommon ? "CommonTabButton" : "RareTabButton";
    engine::GameObject* object = panel->Find(tab);
    TapButton(game::ScreenType::Game, object ? object->GetComponent<engine::Button>() : nullptr,
              std::string("CharacterShop/") + tab);
    return true;
  }
  const int id = best->GetCharacterLevelsData()->CharacterID();
  if (TapButton(game::ScreenType::Game, best->Button(),
                "CharacterShop/tile" + std::to_string(id))) {
    coinsBeforeTap_ = coins;
    pendingCharacter_ = id;
    pendingFrames_ = 0;
  }
  if (++shopFrames_ > kShopMaxFrames) return !CloseShop(*panel, "CloseButton");
  return true;
}

// The first locked food the coins buy that is not the next progression unlock.
bool Bot::FoodShopStep() {
  const game::GameSettings* settings = ShopSettings();
  game::SaveDataManager* save = game::SaveDataManager::SceneInstance();
  if (!settings || !save) return false;
  auto* found = engine_.FindObjectOfType<game::FoodSelectionPanel>(true);
  if (coinsBeforeTap_ == -2) return found && !CloseShop(found->Owner(), "CloseButton");
  bool waiting = false;
  engine::GameObject* panel = OpenShop(found ? &found->Owner() : nullptr, "FoodButton", waiting);
  if (!panel) return waiting;
  auto* shop = panel->GetComponent<game::FoodSelectionPanel>();
  if (coinsBeforeTap_ >= 0) {
    const int spent = coinsBeforeTap_ - save->NumberOfPlayerCoins();
    if (spent > 0) {
      ++purchases_.foodsBought;
      purchases_.coinsSpent += spent;
    }
    coinsBeforeTap_ = -1;
    return !CloseShop(*panel, "CloseButton");
  }
  const int coins = save->NumberOfPlayerCoins();
  const game::ProgressionUnlock* next = game::GetNextProgressionUnlock(*settings, *save);
  const int nextFood = next && !next->IsCharacter() ? next->Id() : -1;
  game::FoodSelectionOption* pick = nullptr;
  if (coins >= settings->UnlockFoodCost())
    for (const auto& ref : shop->CurentFoodSelectionOptions()) {
      game::FoodSelectionOption* tile = ref.Get();
      const game::FoodData* food = tile ? tile->GetFoodData() : nullptr;
      if (food && !save->GetFoodUnlocked(food->foodID) && food->foodID != nextFood) {
        pick = tile;
        break;
      }
    }
  if (!pick) return !CloseShop(*panel, "CloseButton");
  const std::string key = "FoodShop/tile" + std::to_string(pick->GetFoodData()->foodID);
  if (TapButton(game::ScreenType::Game, pick->Button(), key)) coinsBeforeTap_ = coins;
  if (++shopFrames_ > kShopMaxFrames) return !CloseShop(*panel, "CloseButton");
  return true;
}

bool Bot::WantsVideo(game::ScreenType screen, const char* videoButton) {
  if (!def_.takeRewardedVideos || videoTaps_ >= kMaxVideoTaps) return false;
  if (offerPanel_ != videoButton) {
    offerPanel_ = videoButton;
    videoOffered_.reset();
    videoTaps_ = 0;
  }
  if (!videoOffered_) {
    if (LookAtButton(screen, videoButton) != ButtonState::Ready) return true;  // keep looking
    auto* ads = game::AdManager::SceneInstance();
    videoOffered_ = ads && ads->IsRewardVideoAvailable();
  }
  return *videoOffered_;
}

void Bot::OnLevelEnd(bool won) {
  // A player reads the screen a moment before pressing.
  if (phaseFrames_ < 40 || framesSinceTap_ < 30) return;
  if (won)
    OnWonScreen();
  else
    OnLostScreen();
}

void Bot::OnWonScreen() {
  constexpr auto kScreen = game::ScreenType::GameWon;
  constexpr const char* kVideo = "UI/Screens/GameWon/Multiplier/VideoButton";
  auto* multiplier = engine_.FindObjectOfType<game::EndCoinsMultiplierUI>();
  if (!multiplier || !multiplier->IsActiveAndEnabled()) {
    if (OnCollectButtons()) return;
    offerPanel_.clear();
    TapButton(kScreen, "UI/Screens/GameWon/ContinueButton");
    return;
  }
  if (multiplier->IsWaitingForVideo() || multiplier->HasPaid()) return;
  if (WantsVideo(kScreen, kVideo)) {
    // The video button, or wait for it while it cannot be pressed yet; once
    // it has gone (no video came) the panel is declined.
    ButtonState state = LookAtButton(kScreen, kVideo);
    if (state == ButtonState::Waiting) return;
    if (state == ButtonState::Ready && TapButton(kScreen, kVideo)) {
      ++videoTaps_;
      return;
    }
  }
  TapButton(kScreen, "UI/Screens/GameWon/Multiplier/NoThanksButton");
}

bool Bot::OnCollectButtons() {
  // A reached unlock: collect it for free or by video; the coins stay banked.
  constexpr auto kScreen = game::ScreenType::GameWon;
  auto* collect = engine_.FindObjectOfType<game::CharacterCollectButtonsUI>();
  if (!collect || !collect->IsActiveAndEnabled()) return false;
  if (collect->PaymentAccepted()) return true;
  static constexpr const char* kSets[] = {"Plain", "CoinOrVideo", "Discount"};
  const int set = collect->ShownSet();
  if (set < 0 || set >= static_cast<int>(std::size(kSets))) return false;
  const std::string root = fmt::format("UI/Screens/GameWon/Collect/{}/", kSets[set]);
  if (set == 0) {
    for (const char* path : {"Only/CollectButton", "WithNoThanks/CollectButton"})
      if (TapButton(kScreen, (root + path).c_str())) return true;
    return true;
  }
  const std::string video = root + "VideoButton";
  if (WantsVideo(kScreen, video.c_str())) {
    ButtonState state = LookAtButton(kScreen, video.c_str());
    if (state == ButtonState::Waiting) return true;
    if (state == ButtonState::Ready && TapButton(kScreen, video.c_str())) {
      ++videoTaps_;
      return true;
    }
  }
  TapButton(kScreen, (root + "NoThanksButton").c_str());
  return true;
}

void Bot::OnLostScreen() {
  constexpr auto kScreen = game::ScreenType::GameLost;
  constexpr const char* kVideo = "UI/Screens/GameLost/Panel/ReviveButton";
  if (auto* revive = engine_.FindObjectOfType<game::ReviveAfterDeathUI>();
      revive && revive->IsWaitingForVideo())
    return;
  if (LookAtButton(kScreen, kVideo) == ButtonState::Absent) {
    offerPanel_.clear();
  } else if (WantsVideo(kScreen, kVideo)) {
    if (TapButton(kScreen, kVideo)) ++videoTaps_;
    return;
  }
  TapButton(kScreen, "UI/Screens/GameLost/Panel/RestartButton");
}

}  // namespace app
