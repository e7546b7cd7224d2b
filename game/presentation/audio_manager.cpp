/*
 * Turns game events into one-shot sounds copied into the scene. Listeners come in two groups:
 * those added in OnCreate last until OnDestroy and follow the sound option and the progress of the
 * run, while those added by RegisterEvents exist only between enabling and disabling. A handler
 * typically fetches the settings, picks a template, works out a position and passes both to
 * PlaySound. Positions of the boss, the boss ball and the screen manager are asked for through
 * AudioManagerHooks at the moment of the sound, with a fallback when there is no answer.
 */
#include "game/presentation/audio_manager.h"

#include <memory>

#include <glm/gtc/quaternion.hpp>

#include "engine/assets/templates.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/physics/collision.h"
#include "game/character/character_levels_data.h"
#include "game/character/player_character.h"
#include "game/core/asset_accessor.h"
#include "game/core/save_data_manager.h"
#include "game/flow/level_manager.h"
#include "game/world/coin_chest.h"
#include "game/world/coins.h"
#include "game/world/food.h"
#include "game/world/food_collider.h"
#include "game/world/obstacle.h"

namespace game {

AudioManagerHooks& AudioManagerHooks::Of(engine::Engine& engine) {
  if (auto* hooks = engine.GetModule<AudioManagerHooks>()) return *hooks;
  return engine.SetModule(std::make_shared<AudioManagerHooks>());
}

// Example: at level 1 with health 8 of 30 and 10 needed to evolve, food worth 3 gives 11, so the
// bite evolves the character and the result is false. Food worth 1 gives 9 and the result is true.
// The same evolving bite at level 3 also gives true.
bool FoodSoundPlays(int currentLevel, int currentHealth, int maxHealth, int requiredHealthToEvolve,
                    int foodHealth) {
  const bool evolves =
      currentHealth + foodHealth >= requiredHealthToEvolve && currentHealth < maxHealth;
  // These are the levels before the bite: 1 rises to 2 and 2 rises to 3, the two rises
  // HandleCharacterLeveledUp has an evolution sound for.
  const bool risesToASoundedLevel = currentLevel == 1 || currentLevel == 2;
  return !(evolves && risesToASoundedLevel);
}

// --- Lifecycle ---

void AudioManager::OnCreate() {
  if (GameEvents* hub = GameEvents::SceneInstance()) {
    // These three stay registered while the component is disabled. Moved into RegisterEvents, the
    // option's own event would go unheard after switching off, and sound could not be switched on
    // again.
    hub->onAudioEnabledChanged.AddListener(this, &AudioManager::HandleAudioEnabledChanged);
    hub->onRunnerStateEntered.AddListener(this, &AudioManager::HandleRunnerStateEntered);
    hub->onBossFightStarted.AddListener(this, &AudioManager::HandleBossFightStarted);
  } else {
    GetEngine().GetLog().Warning("audio: no GameEvents hub; the game plays no sound effects");
  }
  const SaveDataManager* save = SaveDataManager::SceneInstance();
  // Without save data the sound starts switched on.
  SetEnabled(save ? save->AudioEnabled() : true);
}

void AudioManager::OnEnable() {
  RegisterEvents();
}
void AudioManager::OnDisable() {
  UnregisterEvents();
}

void AudioManager::OnDestroy() {
  // Harmless after OnDisable has already run: eventsRegistered is false by then and the call
  // returns at once.
  UnregisterEvents();
  if (GameEvents* hub = GameEvents::SceneInstance()) {
    hub->onAudioEnabledChanged.RemoveListener(this, &AudioManager::HandleAudioEnabledChanged);
    hub->onRunnerStateEntered.RemoveListener(this, &AudioManager::HandleRunnerStateEntered);
    hub->onBossFightStarted.RemoveListener(this, &AudioManager::HandleBossFightStarted);
  }
}

void AudioManager::HandleAudioEnabledChanged() {
  const SaveDataManager* save = SaveDataManager::SceneInstance();
  const bool on = save && save->AudioEnabled();
  // Enabling comes first, so the listeners are back before the confirming sound plays. PlaySound
  // itself does not check the enabled state.
  SetEnabled(on);
  if (on)
    if (const GameSettings* settings = Settings())
      PlaySound(settings->AudioEnabledAudio(), glm::vec3(0.0f));
}

// --- The listeners of the sound table ---

// The one list of the hub's sound events, walked to add and to remove.
template <class Visit>
void AudioManager::ForEachHubListener(GameEvents& hub, Visit&& visit) {
  // An event listed here is both added and removed; one added elsewhere would need its own
  // removal. Each handler's parameters have to match its event's arguments.
  visit(hub.onFoodAboutToBeEaten, &AudioManager::HandleFoodAboutToBeEaten);
  visit(hub.onBossGotPunched, &AudioManager::HandleBossGotPunched);
  visit(hub.onCharacterGotPunched, &AudioManager::HandleCharacterGotPunched);
  visit(hub.onPlayerHitObstacle, &AudioManager::HandlePlayerHitObstacle);
  visit(hub.onCharacterKickSlowMotionPointReached, &AudioManager::HandleKickSlowMotionPointReached);
  visit(hub.onCharacterKickSlowMotionEndPointReached,
        &AudioManager::HandleKickSlowMotionEndPointReached);
  visit(hub.onLaunchFillChanged, &AudioManager::HandleLaunchFillChanged);
  visit(hub.onBossHitWaterEffectsPlayPointReached,
        &AudioManager::HandleBossHitWaterEffectsPlayPointReached);
  visit(hub.onCoinsCollected, &AudioManager::HandleCoinsCollected);
  visit(hub.onBossIdleAnimStarted, &AudioManager::HandleBossIdleAnimStarted);
  visit(hub.onBossFinalTapReceived, &AudioManager::HandleBossFinalTapReceived);
  visit(hub.onBossBallHitRunnerGround, &AudioManager::HandleBossBallHitRunnerGround);
  visit(hub.onUICoinsSpawnedForCollection, &AudioManager::HandleUICoinsSpawnedForCollection);
  visit(hub.onTooWeakFoodHit, &AudioManager::HandleTooWeakFoodHit);
  visit(hub.onCoinChestOpenStarted, &AudioManager::HandleCoinChestOpenStarted);
  visit(hub.onBonusRVRewarded, &AudioManager::HandleBonusRVRewarded);
  visit(hub.onLowLevelCharacterCollisionEnter,
        &AudioManager::HandleLowLevelCharacterCollisionEnter);
  visit(hub.onTooWeakCoinChestHit, &AudioManager::HandleTooWeakCoinChestHit);
}

void AudioManager::RegisterEvents() {
  // Guards against double registration, which would make each event play its sound twice.
  if (eventsRegistered) return;
  eventsRegistered = true;
  // The lambda takes auto parameters because the events carry different argument types.
  if (GameEvents* hub = GameEvents::SceneInstance())
    ForEachHubListener(*hub, [this](auto& event, auto method) { event.AddListener(this, method); });
  // The player is looked up only at this moment. If there is none yet, level-ups stay silent until
  // the manager is disabled and enabled again.
  if (PlayerCharacter* player = FindPlayerCharacter()) {
    player->onCharacterLeveledUp.AddListener(this, &AudioManager::HandleCharacterLeveledUp);
    subscribedPlayer_.Reset(player);
  }
  const AudioManagerHooks& hooks = AudioManagerHooks::Of(GetEngine());
  // This hook is read at registration, unlike the position hooks, so it has to be filled before
  // the manager is enabled for the screen sounds to be heard.
  if (hooks.addScreenTransitionListener) {
    hooks.addScreenTransitionListener(
        *this, [this](ShownScreen screen) { HandleScreenTransitionComplete(screen); });
    screenListenerAdded_ = true;
  }
}

void AudioManager::UnregisterEvents() {
  if (!eventsRegistered) return;
  eventsRegistered = false;
  // Whatever is gone already took its listeners with it.
  if (GameEvents* hub = GameEvents::SceneInstance())
    ForEachHubListener(*hub,
                       [this](auto& event, auto method) { event.RemoveListener(this, method); });
  // Uses the remembered player instead of a new search, which could return a different character
  // from the one that was subscribed to.
  if (PlayerCharacter* player = subscribedPlayer_.Get())
    player->onCharacterLeveledUp.RemoveListener(this, &AudioManager::HandleCharacterLeveledUp);
  subscribedPlayer_.Reset();
  const AudioManagerHooks& hooks = AudioManagerHooks::Of(GetEngine());
  // The flag limits removal to a listener that was really added, even if the hooks were filled or
  // changed in between.
  if (screenListenerAdded_ && hooks.removeScreenTransitionListener)
    hooks.removeScreenTransitionListener(*this);
  screenListenerAdded_ = false;
}

// --- Playing ---

void AudioManager::PlaySound(const engine::TemplateRef& sound, glm::vec3 position) {
  if (sound.Path().empty()) return;
  engine::InstantiateOptions options;
  options.position = position;
  // glm's quaternion constructor takes w first, so this is the identity rotation.
  options.rotation = glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
  engine::Instantiate(GetEngine(), sound.Path(), options);
}

// Returns nullptr without an asset accessor; the handlers test for that and stay silent.
const GameSettings* AudioManager::Settings() const {
  const AssetAccessor* accessor = AssetAccessor::Instance();
  return accessor ? accessor->GameSettings() : nullptr;
}

glm::vec3 AudioManager::PlayerPosition() const {
  if (const PlayerCharacter* player = FindPlayerCharacter())
    return player->GetTransform().Position();
  return glm::vec3(0.0f);
}

glm::vec3 AudioManager::BossPosition() const {
  const AudioManagerHooks& hooks = AudioManagerHooks::Of(GetEngine());
  // Two cases fall through to the player: the hook is not filled, or it is filled and returns no
  // position.
  if (hooks.bossPosition)
    if (auto position = hooks.bossPosition()) return *position;
  return PlayerPosition();
}

glm::vec3 AudioManager::BossRagdollRootPosition() const {
  const AudioManagerHooks& hooks = AudioManagerHooks::Of(GetEngine());
  if (hooks.bossRagdollRootPosition)
    if (auto position = hooks.bossRagdollRootPosition()) return *position;
  return PlayerPosition();
}

// --- The sound table ---

void AudioManager::HandleFoodAboutToBeEaten(Food* food) {
  const GameSettings* settings = Settings();
  if (!food || !settings) return;
  const PlayerCharacter* player = FindPlayerCharacter();
  const CharacterLevelDatum* level = player ? player->CurrentLevelData() : nullptr;
  // The food sound is held back only when both the player and its level data are known. If either
  // is missing, the evolution cannot be judged and the food sound plays.
  if (player && level &&
      !FoodSoundPlays(player->CurrentLevel(), player->CurrentHealth(), player->MaxHealth(),
                      level->RequiredHealthToEvolve(), food->Health()))
    return;  // the evolution sound plays instead
  // The sound depends on the food's required level, not on the player's level. Food with a
  // required level outside 1 to 3 makes no sound.
  const glm::vec3 at = food->GetTransform().Position();
  switch (food->RequiredLevel()) {
    case 1:
      PlaySound(settings->Level1FoodCollectedAudio(), at);
      break;
    case 2:
      PlaySound(settings->Level2FoodCollectedAudio(), at);
      break;
    case 3:
      PlaySound(settings->Level3FoodCollectedAudio(), at);
      break;
    default:
      break;
  }
}

void AudioManager::HandleBossGotPunched() {
  if (const GameSettings* s = Settings()) PlaySound(s->PlayerHitBossAudio(), BossPosition());
}

void AudioManager::HandleCharacterGotPunched() {
  if (const GameSettings* s = Settings()) PlaySound(s->BossHitPlayerAudio(), PlayerPosition());
}

void AudioManager::HandlePlayerHitObstacle(Obstacle* obstacle) {
  if (obstacle) PlaySound(obstacle->HitAudio(), PlayerPosition());
}

void AudioManager::HandleKickSlowMotionPointReached() {
  if (const GameSettings* s = Settings()) PlaySound(s->KickSlowMotionAudio(), PlayerPosition());
}

void AudioManager::HandleKickSlowMotionEndPointReached() {
  // The kick's slow motion starts with a sound at the player and ends with this one at the boss.
  if (const GameSettings* s = Settings()) PlaySound(s->PlayerKickedBossAudio(), BossPosition());
}

void AudioManager::HandleLaunchFillChanged() {
  if (const GameSettings* s = Settings()) PlaySound(s->LaunchTapAudio(), BossPosition());
}

void AudioManager::HandleBossHitWaterEffectsPlayPointReached() {
  if (const GameSettings* s = Settings())
    PlaySound(s->BossHitWaterAudio(), BossRagdollRootPosition());
}

void AudioManager::HandleCoinsCollected(Coins* coins) {
  const GameSettings* s = Settings();
  if (!coins || !s) return;
  // Coins on the end level target swap the pickup sound for the target's hit sound, so one
  // collection plays one of the two.
  PlaySound(coins->IsOnEndLevelTarget() ? s->EndLevelTargetHitAudio() : s->CoinsCollectedAudio(),
            coins->GetTransform().Position());
}

void AudioManager::HandleBossIdleAnimStarted() {
  // Both flags are set once and not cleared in this class, so a single manager has one such
  // stretch. They are tracked even while sound is off, so switching it on halfway through still
  // gives the right answer.
  if (!runnerStateEntered || hasBossFightStarted) return;
  if (const GameSettings* s = Settings()) PlaySound(s->BossIdleAudio(), BossPosition());
}

void AudioManager::HandleCharacterLeveledUp(int level) {
  const GameSettings* s = Settings();
  if (!s) return;
  const glm::vec3 at = BossRagdollRootPosition();
  // Tested apart from the evolution sounds below: if the gate opens at level 2, reaching level 2
  // plays both the gate sound and the evolution sound. Reaching level 4 plays the gate sound at
  // most.
  if (level == s->RequiredLevelForGateOpen()) PlaySound(s->GateOpenedAudio(), at);
  if (level == 3)
    PlaySound(s->PlayerEvolveToLevel3Audio(), at);
  else if (level == 2)
    PlaySound(s->PlayerEvolveToLevel2Audio(), at);
}

void AudioManager::HandleBossFinalTapReceived() {
  if (const GameSettings* s = Settings())
    PlaySound(s->FinalBossTapAudio(), BossRagdollRootPosition());
}

void AudioManager::HandleBossBallHitRunnerGround(BossBall* ball) {
  const GameSettings* s = Settings();
  if (!ball || !s) return;
  const AudioManagerHooks& hooks = AudioManagerHooks::Of(GetEngine());
  // An empty hook and a ball without a position both end as nullopt, and the sound then plays at
  // the player.
  std::optional<glm::vec3> at =
      hooks.bossBallPosition ? hooks.bossBallPosition(*ball) : std::nullopt;
  PlaySound(s->BossBallGroundHitAudio(), at.value_or(PlayerPosition()));
}

void AudioManager::HandleScreenTransitionComplete(ShownScreen screen) {
  const GameSettings* s = Settings();
  // Other screens are turned away here, so the choice below has only won and lost left to tell
  // apart.
  if (!s || screen == ShownScreen::Other) return;
  const AudioManagerHooks& hooks = AudioManagerHooks::Of(GetEngine());
  std::optional<glm::vec3> at =
      hooks.screenManagerPosition ? hooks.screenManagerPosition() : std::nullopt;
  PlaySound(screen == ShownScreen::GameWon ? s->GameWonScreenActivateAudio()
                                           : s->GameLostScreenActivateAudio(),
            at.value_or(glm::vec3(0.0f)));
}

void AudioManager::HandleUICoinsSpawnedForCollection() {
  const GameSettings* s = Settings();
  if (!s) return;
  const AudioManagerHooks& hooks = AudioManagerHooks::Of(GetEngine());
  std::optional<glm::vec3> at =
      hooks.screenManagerPosition ? hooks.screenManagerPosition() : std::nullopt;
  // Without a screen manager position the sound plays at the world origin, not at the player as
  // the boss sounds do.
  PlaySound(s->CoinUICollectionAudio(), at.value_or(glm::vec3(0.0f)));
}

void AudioManager::HandleTooWeakFoodHit(FoodCollider* collider) {
  const GameSettings* s = Settings();
  if (!collider || !s) return;
  PlaySound(s->TooWeakToEatAudio(), collider->GetTransform().Position());
}

void AudioManager::HandleCoinChestOpenStarted(CoinChest* chest) {
  const GameSettings* s = Settings();
  if (!chest || !s) return;
  PlaySound(s->CoinChestOpenAudio(), chest->GetTransform().Position());
}

void AudioManager::HandleBonusRVRewarded() {
  if (const GameSettings* s = Settings()) PlaySound(s->BonusRVRewardedAudio(), glm::vec3(0.0f));
}

// The collision is not used: the sound is the one for food that is too strong, but it plays at the
// world origin instead of at the point of contact.
void AudioManager::HandleLowLevelCharacterCollisionEnter(const engine::Collision&) {
  if (const GameSettings* s = Settings()) PlaySound(s->TooWeakToEatAudio(), glm::vec3(0.0f));
}

void AudioManager::HandleTooWeakCoinChestHit(CoinChest* chest) {
  const GameSettings* s = Settings();
  if (!chest || !s) return;
  PlaySound(s->TooWeakToEatAudio(), chest->GetTransform().Position());
}

}  // namespace game
