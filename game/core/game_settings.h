#pragma once
// GameSettings: the one authored record of the game's tuning values, content
// lists, effect and sound templates, level-generation data and developer
// overrides (assets/data/settings.json). The game only reads it, except the
// camera type, which the debug menu changes at run time.
//
// Every field is authored (and required in the file); the C++ defaults are
// zeros. Remote-configurable values are getters: an authored override flag
// and value win, otherwise the remote variable of DVR is used.
//
// Reach it through AssetAccessor::Instance()->GameSettings().
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "engine/assets/assets.h"
#include "engine/haptics/haptic_type.h"

namespace game {

// Content kinds that higher layers define; the settings refer to them by path.
class CharacterLevelsData;
class FoodData;
class LanguageData;
class ProgressionUnlock;
class BonusRV;
class LevelGenerationData;

// How a content kind of a higher layer is loaded and read. The settings live
// below the modules that define characters, foods, languages, levels and
// offers, so each of those modules installs its kind on the engine's assets
// at start (RegisterContentKind<T>). The kind goes with those assets: an
// engine whose wiring did not install it (a unit test's) only checks a
// reference for its file, whatever ran before in the same process.
template <class T>
struct ContentKindHooks {
  // For a kind with several concrete kinds (level-generation data): the name
  // of a loaded record's concrete kind.
  std::string_view (*concreteKind)(const T&) = nullptr;
  // The record's ID (characterID, foodID), for per-ID save keys.
  int (*id)(const T&) = nullptr;
  // The record's name (languageName), for look-ups by name.
  std::string_view (*name)(const T&) = nullptr;
};

template <class T>
struct ContentKind {
  std::string_view kindName = "record";
  const T* (*load)(engine::Assets&, std::string_view path, engine::AssetErrors&) = nullptr;
  ContentKindHooks<T> hooks;

  // The kind installed on `assets`; nullptr when its module has not.
  static const ContentKind* Of(const engine::Assets& assets) {
    return assets.Extension<ContentKind>();
  }
  // Installs (or replaces) the kind on `assets`.
  static ContentKind& Install(engine::Assets& assets, ContentKind kind) {
    return assets.SetExtension<ContentKind>(kind);
  }
};

// Called by the module that defines T (with T complete), before assets load.
template <class T>
void RegisterContentKind(engine::Assets& assets, std::string_view kindName,
                         ContentKindHooks<T> hooks = {}) {
  ContentKind<T> kind;
  kind.kindName = kindName;
  kind.load = [](engine::Assets& a, std::string_view path,
                 engine::AssetErrors& errors) -> const T* { return a.Load<T>(path, errors); };
  kind.hooks = hooks;
  ContentKind<T>::Install(assets, kind);
}

// A reference by asset path to a record of a content kind (see ContentKind).
template <class T>
class ContentRef : public engine::AssetRefBase {
 public:
  ContentRef() = default;
  explicit ContentRef(std::string path) { SetPath(std::move(path)); }

  // The record, or nullptr when empty, missing or its kind's loader is not installed.
  const T* Get() const { return value_; }
  const T* operator->() const { return value_; }
  explicit operator bool() const { return value_ != nullptr; }
  // The concrete kind's name when its module says; "" otherwise.
  std::string_view ConcreteKind() const {
    auto f = kind_ ? kind_->hooks.concreteKind : nullptr;
    return (value_ && f) ? f(*value_) : std::string_view();
  }
  // The record's ID when loaded and its module says how to read it.
  std::optional<int> Id() const {
    auto f = kind_ ? kind_->hooks.id : nullptr;
    if (value_ && f) return f(*value_);
    return std::nullopt;
  }
  // The record's name when loaded and its module says how to read it.
  std::optional<std::string_view> Name() const {
    auto f = kind_ ? kind_->hooks.name : nullptr;
    if (value_ && f) return f(*value_);
    return std::nullopt;
  }

  bool Resolve(engine::Assets& assets, engine::AssetErrors& errors) override {
    kind_ = ContentKind<T>::Of(assets);
    if (kind_ && kind_->load) {
      value_ = kind_->load(assets, path_, errors);
      return value_ != nullptr;
    }
    if (assets.Exists(path_)) return true;
    errors.push_back({engine::Assets::Normalise(path_), "", "no such file"});
    return false;
  }
  std::string_view KindName() const override { return kind_ ? kind_->kindName : "record"; }

 protected:
  void Clear() override {
    value_ = nullptr;
    kind_ = nullptr;
  }

 private:
  const T* value_ = nullptr;
  const ContentKind<T>* kind_ = nullptr;  // owned by the assets it was resolved on
};

// Nested records of the settings.
struct ProgressionUnlockDatum {
  ContentRef<ProgressionUnlock> progressionUnlock;
  int numberOfLevelsToUnlock = 0;

  int NumberOfLevelsToUnlock() const { return numberOfLevelsToUnlock; }
  void SetNumberOfLevelsToUnlock(int levels) { numberOfLevelsToUnlock = levels; }
  void Fields(engine::FieldVisitor& v);
};

struct BonusRVDatum {
  ContentRef<BonusRV> bonusRV;
  float probability = 0.0f;  // a relative weight, not normalised
  void Fields(engine::FieldVisitor& v);
};

struct IslandDatum {
  engine::TemplateRef islandPrefab;
  glm::vec3 offsetFromEndLevelSegmentExit{0.0f};
  void Fields(engine::FieldVisitor& v);
};

// A float curve as authored: keys of time, value and tangents (slopes).
struct CurveKeyDatum {
  float time = 0.0f;
  float value = 0.0f;
  float inTangent = 0.0f;
  float outTangent = 0.0f;
  void Fields(engine::FieldVisitor& v);
};

struct CurveDatum {
  std::vector<CurveKeyDatum> keys;
  void Fields(engine::FieldVisitor& v);
};

// The names of the haptic kinds as authored ("LightImpact"), by value.
std::span<const std::string_view> HapticTypeNames();

// Fields in declaration order within each group: X(type, field, Getter).
// clang-format off
#define CHOMPION_SETTINGS_CONTROLS(X) \
  X(float, characterTurnSensitivity, CharacterTurnSensitivity) \
  X(float, runnerSectionInputSensitivity, RunnerSectionInputSensitivity) \
  X(float, runnerSectionPlayerRunSpeed, RunnerSectionPlayerRunSpeed) \
  X(float, animSpeedLerpBackSpeed, AnimSpeedLerpBackSpeed)

#define CHOMPION_SETTINGS_TRACK(X) \
  X(float, runnerTrackWidth, RunnerTrackWidth)

#define CHOMPION_SETTINGS_CONTENT(X) \
  X(std::vector<ContentRef<CharacterLevelsData>>, commonCharacters, CommonCharacters) \
  X(std::vector<ContentRef<CharacterLevelsData>>, rareCharacters, RareCharacters) \
  X(std::vector<ContentRef<CharacterLevelsData>>, islandCharacters, IslandCharacters) \
  X(std::vector<ContentRef<FoodData>>, foodData, AllFoodData) \
  X(std::vector<ProgressionUnlockDatum>, progressionUnlocks, ProgressionUnlocks) \
  X(std::vector<BonusRVDatum>, bonusRVs, BonusRVData) \
  X(std::vector<ContentRef<LanguageData>>, languagesData, LanguagesData) \
  X(std::vector<ContentRef<FoodData>>, foodDataForUAConsole, FoodDataForUAConsole)

#define CHOMPION_SETTINGS_ECONOMY(X) \
  X(int, unlockRandomCommonCharacterCost, UnlockRandomCommonCharacterCost) \
  X(int, unlockRandomRareCharacterCost, UnlockRandomRareCharacterCost) \
  X(int, unlockFoodCost, UnlockFoodCost) \
  X(int, offlineEarningsMinNumberOfMinutes, OfflineEarningsMinNumberOfMinutes) \
  X(int, offlineCoinsEarnedPerMinute, OfflineCoinsEarnedPerMinute) \
  X(int, maxOfflineEarningsPerSession, MaxOfflineEarningsPerSession)

#define CHOMPION_SETTINGS_BOSS(X) \
  X(glm::vec3, minimumBossLaunchForce, MinimumBossLaunchForce) \
  X(glm::vec3, maximumBossLaunchForce, MaximumBossLaunchForce) \
  X(float, bossLaunchForceDecreasePerSecond, BossLaunchForceDecreasePerSecond) \
  X(float, bossLaunchForceIncreasePerTap, BossLaunchForceIncreasePerTap) \
  X(int, playerAttackComboLength, PlayerAttackComboLength) \
  X(float, bossFallGravity, BossFallGravity) \
  X(int, bossHealth, BossHealth) \
  X(float, playerKnockBackForce, PlayerKnockBackForce) \
  X(float, playerChestKnockBackForce, PlayerChestKnockBackForce) \
  X(float, timeDelayForFinalTap, TimeDelayForFinalTap) \
  X(int, bossBallDamage, BossBallDamageBase) \
  X(float, fightSpeedMultiplierDecreasePerSecond, FightSpeedMultiplierDecreasePerSecond) \
  X(float, fightSpeedMultiplierIncreasePerTap, FightSpeedMultiplierIncreasePerTap) \
  X(float, fightSpeedMultiplierMaxValue, FightSpeedMultiplierMaxValue) \
  X(float, bossBallDestroyDistanceSplineEnd, BossBallDestroyDistanceSplineEnd) \
  X(int, numberOfBossBallLanes, NumberOfBossBallLanes) \
  X(float, bossBallSpeed, BossBallSpeed) \
  X(float, playerSpacingBehindBoss, PlayerSpacingBehindBoss) \
  X(float, playerKickSlowMotionTimeScale, PlayerKickSlowMotionTimeScale) \
  X(std::vector<std::string>, comboTextKeys, ComboTextKeys) \
  X(float, playerAttackComboMessageShowTime, PlayerAttackComboMessageShowTime)

#define CHOMPION_SETTINGS_LEVELS(X) \
  X(float, gameLostUIDelay, GameLostUIDelay) \
  X(float, showInterstitialTimeDelay, ShowInterstitialTimeDelay) \
  X(int, requiredLevelForGateOpen, RequiredLevelForGateOpen) \
  X(ContentRef<LevelGenerationData>, defaultLevelGenerationData, DefaultLevelGenerationData) \
  X(ContentRef<LevelGenerationData>, themeLevelGenerationData, ThemeLevelGenerationData) \
  X(int, numberOfBonusScoreBlocks, NumberOfBonusScoreBlocks) \
  X(std::vector<glm::vec4>, endBonusBlocksColors, EndBonusBlocksColors) \
  X(std::vector<IslandDatum>, islandsData, IslandsData) \
  X(engine::TemplateRef, bonusDistanceBlockPrefab, BonusDistanceBlockPrefab) \
  X(int, targetFramerate, TargetFramerate) \
  X(float, minimumLoadingScreenTime, MinimumLoadingScreenTime)

#define CHOMPION_SETTINGS_PRESENTATION(X) \
  X(float, waitTimeBeforeRareCharacterUnlockUI, WaitTimeBeforeRareCharacterUnlockUI) \
  X(float, gameWonScreenWaitTimeForAllCharsUnlockedNoMultiplier, GameWonScreenWaitTimeForAllCharsUnlockedNoMultiplier) \
  X(float, rareCharacterUnlockUIShowTimeAfterFill, RareCharacterUnlockUIShowTimeAfterFill) \
  X(float, runnerSectionTutorialShowTime, RunnerSectionTutorialShowTime) \
  X(float, characterUnlockFillTime, CharacterUnlockFillTime) \
  X(CurveDatum, characterGrowBounceCurve, CharacterGrowBounceCurve) \
  X(float, characterGrowBounceTime, CharacterGrowBounceTime) \
  X(float, healthBarDamageUIMinShowTime, HealthBarDamageUIMinShowTime) \
  X(float, coinCollectionAnimBurstTime, CoinCollectionAnimBurstTime) \
  X(float, coinCollectionAnimWaitAfterBurstTime, CoinCollectionAnimWaitAfterBurstTime) \
  X(float, coinCollectionAnimFlyUpTime, CoinCollectionAnimFlyUpTime) \
  X(int, coinCollectionAnimMaxCoins, CoinCollectionAnimMaxCoins) \
  X(bool, playEatAnimOnlyOnLevelUp, PlayEatAnimOnlyOnLevelUp) \
  X(float, bonusRVGrantedEffectTime, BonusRVGrantedEffectTime)

#define CHOMPION_SETTINGS_HAPTICS(X) \
  X(engine::HapticType, foodEatenHaptic, FoodEatenHaptic) \
  X(engine::HapticType, playerHitBossHaptic, PlayerHitBossHaptic) \
  X(engine::HapticType, playerKickBossHaptic, PlayerKickBossHaptic) \
  X(engine::HapticType, bossHitWaterHaptic, BossHitWaterHaptic) \
  X(engine::HapticType, hapticsEnabledHaptic, HapticsEnabledHaptic)

#define CHOMPION_SETTINGS_EFFECTS(X) \
  X(engine::TemplateRef, foodPickupUIPrefab, FoodPickupUIPrefab) \
  X(engine::TemplateRef, tooWeakUIPrefab, TooWeakUIPrefab) \
  X(engine::TemplateRef, bossBallHitUI, BossBallHitUI) \
  X(engine::TemplateRef, coinsCollectedUI, CoinsCollectedUI) \
  X(engine::TemplateRef, punchParticleEffect, PunchParticleEffect) \
  X(engine::TemplateRef, punchReceivedParticleEffect, PunchReceivedParticleEffect) \
  X(engine::TemplateRef, finalTapParticleEffect, FinalTapParticleEffect) \
  X(engine::TemplateRef, bossWaterHitParticleEffect, BossWaterHitParticleEffect) \
  X(engine::TemplateRef, characterUnlockedParticleEffect, CharacterUnlockedParticleEffect) \
  X(engine::TemplateRef, characterUnlockedIslandParticleEffect, CharacterUnlockedIslandParticleEffect) \
  X(engine::TemplateRef, coinCollectedParticleEffect, CoinCollectedParticleEffect) \
  X(engine::TemplateRef, characterFootstepParticleEffect, CharacterFootstepParticleEffect) \
  X(engine::TemplateRef, bonusRVGrantedParticleEffect, BonusRVGrantedParticleEffect)

#define CHOMPION_SETTINGS_SOUNDS(X) \
  X(engine::TemplateRef, level1FoodCollectedAudio, Level1FoodCollectedAudio) \
  X(engine::TemplateRef, level2FoodCollectedAudio, Level2FoodCollectedAudio) \
  X(engine::TemplateRef, level3FoodCollectedAudio, Level3FoodCollectedAudio) \
  X(engine::TemplateRef, playerEvolveToLevel2Audio, PlayerEvolveToLevel2Audio) \
  X(engine::TemplateRef, playerEvolveToLevel3Audio, PlayerEvolveToLevel3Audio) \
  X(engine::TemplateRef, playerHitBossAudio, PlayerHitBossAudio) \
  X(engine::TemplateRef, playerKickedBossAudio, PlayerKickedBossAudio) \
  X(engine::TemplateRef, bossHitPlayerAudio, BossHitPlayerAudio) \
  X(engine::TemplateRef, bossHitWaterAudio, BossHitWaterAudio) \
  X(engine::TemplateRef, coinsCollectedAudio, CoinsCollectedAudio) \
  X(engine::TemplateRef, endLevelTargetHitAudio, EndLevelTargetHitAudio) \
  X(engine::TemplateRef, bossIdleAudio, BossIdleAudio) \
  X(engine::TemplateRef, gateOpenedAudio, GateOpenedAudio) \
  X(engine::TemplateRef, finalBossTapAudio, FinalBossTapAudio) \
  X(engine::TemplateRef, bossBallGroundHitAudio, BossBallGroundHitAudio) \
  X(engine::TemplateRef, gameWonScreenActivateAudio, GameWonScreenActivateAudio) \
  X(engine::TemplateRef, coinUICollectionAudio, CoinUICollectionAudio) \
  X(engine::TemplateRef, tooWeakToEatAudio, TooWeakToEatAudio) \
  X(engine::TemplateRef, coinChestOpenAudio, CoinChestOpenAudio) \
  X(engine::TemplateRef, audioEnabledAudio, AudioEnabledAudio) \
  X(engine::TemplateRef, bonusRVRewardedAudio, BonusRVRewardedAudio) \
  X(engine::TemplateRef, gameLostScreenActivateAudio, GameLostScreenActivateAudio) \
  X(engine::TemplateRef, kickSlowMotionAudio, KickSlowMotionAudio) \
  X(engine::TemplateRef, launchTapAudio, LaunchTapAudio)

#define CHOMPION_SETTINGS_DEVELOPER(X) \
  X(bool, virtualCursorEnabled, VirtualCursorEnabled) \
  X(bool, cursorEnabled, CursorEnabled) \
  X(bool, playerRecordingEnabled, PlayerRecordingEnabled) \
  X(bool, FPSCounterEnabled, GetFPSCounterEnabled) \
  X(bool, debugMenuEnabled, DebugMenuEnabled) \
  X(bool, levelOverrideEnabled, LevelOverrideEnabled) \
  X(int, levelOverride, LevelOverride) \
  X(bool, levelGenerationOverrideEnabled, LevelGenerationOverrideEnabled) \
  X(ContentRef<LevelGenerationData>, levelGenerationDataOverride, LevelGenerationDataOverride) \
  X(bool, characterOverrideEnabled, CharacterOverrideEnabled) \
  X(ContentRef<CharacterLevelsData>, characterOverride, CharacterOverride) \
  X(bool, bossOverrideEnabled, BossOverrideEnabled) \
  X(engine::TemplateRef, bossOverride, BossOverride) \
  X(bool, bonusRVOverrideEnabled, BonusRVOverrideEnabled) \
  X(ContentRef<BonusRV>, bonusRVOverride, BonusRVOverride) \
  X(bool, turnOffBossFightDamage, TurnOffBossFightDamage) \
  X(bool, forceBonusRVsEnabled, ForceBonusRVsEnabled) \
  X(bool, forceLevelEndISEnabled, ForceLevelEndISEnabled) \
  X(bool, forceISTriggers, ForceISTriggers) \
  X(bool, forceKickTrigger, ForceKickTrigger) \
  X(bool, forceGameLostTrigger, ForceGameLostTrigger) \
  X(bool, forceChestTrigger, ForceChestTrigger) \
  X(bool, forceEvolutionTrigger, ForceEvolutionTrigger) \
  X(bool, forceBridgeTrigger, ForceBridgeTrigger) \
  X(bool, bossKickForceOverrideEnabled, BossKickForceOverrideEnabled) \
  X(glm::vec3, bossKickForceOverride, BossKickForceOverride) \
  X(bool, endMultiplierScreenEnabledOverrideEnabled, EndMultiplierScreenEnabledOverrideEnabled) \
  X(bool, endMultiplierScreenEnabledOverride, EndMultiplierScreenEnabledOverride) \
  X(bool, endMultiplierScreenIntervalLevelOverrideEnabled, EndMultiplierScreenIntervalLevelOverrideEnabled) \
  X(int, endMultiplierScreenIntervalLevelOverride, EndMultiplierScreenIntervalLevelOverride) \
  X(bool, endMultiplierScreenStartLevelOverrideEnabled, EndMultiplierScreenStartLevelOverrideEnabled) \
  X(int, endMultiplierScreenStartLevelOverride, EndMultiplierScreenStartLevelOverride) \
  X(bool, progressionUnlockAlwaysOverrideEnabled, ProgressionUnlockAlwaysOverrideEnabled) \
  X(bool, progressionUnlockAlwaysOverrideValue, ProgressionUnlockAlwaysOverrideValue) \
  X(bool, progressionUnlockUITypeOverrideEnabled, ProgressionUnlockUITypeOverrideEnabled) \
  X(int, progressionUnlockUITypeOverrideValue, ProgressionUnlockUITypeOverrideValue) \
  X(bool, shopRVCoinValueOverrideEnabled, ShopRVCoinValueOverrideEnabled) \
  X(int, shopRVCoinValueOverrideValue, ShopRVCoinValueOverrideValue) \
  X(bool, ratingLaunchFirstLevelDelayOverrideEnabled, RatingLaunchFirstLevelDelayOverrideEnabled) \
  X(int, ratingLaunchFirstLevelDelayOverride, RatingLaunchFirstLevelDelayOverride) \
  X(bool, ratingSessionFirstLevelDelayOverrideEnabled, RatingSessionFirstLevelDelayOverrideEnabled) \
  X(int, ratingSessionFirstLevelDelayOverride, RatingSessionFirstLevelDelayOverride) \
  X(bool, ratingNextLevelDelayOverrideEnabled, RatingNextLevelDelayOverrideEnabled) \
  X(int, ratingNextLevelDelayOverride, RatingNextLevelDelayOverride) \
  X(bool, unlockIslandsEnabledOverrideEnabled, UnlockIslandsEnabledOverrideEnabled) \
  X(bool, unlockIslandsEnabledOverride, UnlockIslandsEnabledOverride) \
  X(bool, endLevelRandomTargetsOverrideEnabled, EndLevelRandomTargetsOverrideEnabled) \
  X(bool, endLevelRandomTargetsOverride, EndLevelRandomTargetsOverride) \
  X(bool, rVCooldownInterOverrideEnabled, RVCooldownInterOverrideEnabled) \
  X(float, rVCooldownInterOverride, RVCooldownInterOverride) \
  X(bool, ISTriggerDurationOverrideEnabled, GetISTriggerDurationOverrideEnabled) \
  X(float, ISTriggerDurationOverride, GetISTriggerDurationOverride) \
  X(bool, unlockOnlyCharactersThroughProgressionOverrideEnabled, UnlockOnlyCharactersThroughProgressionOverrideEnabled) \
  X(bool, unlockOnlyCharactersThroughProgressionOverride, UnlockOnlyCharactersThroughProgressionOverride)
// clang-format on

#define CHOMPION_SETTINGS_ALL_PLAIN(X) \
  CHOMPION_SETTINGS_CONTROLS(X)        \
  CHOMPION_SETTINGS_TRACK(X)           \
  CHOMPION_SETTINGS_CONTENT(X)         \
  CHOMPION_SETTINGS_ECONOMY(X)         \
  CHOMPION_SETTINGS_BOSS(X)            \
  CHOMPION_SETTINGS_LEVELS(X)          \
  CHOMPION_SETTINGS_PRESENTATION(X)    \
  CHOMPION_SETTINGS_HAPTICS(X)         \
  CHOMPION_SETTINGS_EFFECTS(X)         \
  CHOMPION_SETTINGS_SOUNDS(X)          \
  CHOMPION_SETTINGS_DEVELOPER(X)

class GameSettings {
 public:
  // How the game camera follows the character's levels.
  enum class CameraTypeEnum { ThreeLevel = 0, ContinuousLevels = 1, SingleLevel = 2 };

  // The authored fields (public: a plain record; the game holds it const).
#define CHOMPION_SETTINGS_FIELD(type, field, getter) type field{};
  CHOMPION_SETTINGS_ALL_PLAIN(CHOMPION_SETTINGS_FIELD)
#undef CHOMPION_SETTINGS_FIELD
  // The one value changed at run time (by the debug menu), hence mutable.
  mutable CameraTypeEnum cameraType = CameraTypeEnum::ThreeLevel;

  // One read accessor per field.
#define CHOMPION_SETTINGS_GETTER(type, field, getter) \
  const type& getter() const {                        \
    return field;                                     \
  }
  CHOMPION_SETTINGS_ALL_PLAIN(CHOMPION_SETTINGS_GETTER)
#undef CHOMPION_SETTINGS_GETTER

  CameraTypeEnum CameraType() const {
    return cameraType;
  }
  // Stores the type and raises onGameCameraTypeChanged every time (also when
  // unchanged), when a game scene's hub exists.
  void SetCameraType(CameraTypeEnum type) const;

  // Computed and remote-backed values.
  int BossBallDamage() const;
  glm::vec3 BossKickForce() const;
  bool EndMultiplierScreenEnabled() const;
  int EndMultiplierScreenLevelInterval() const;
  int EndMultiplierScreenStartLevel() const;
  bool ProgressionUnlockAlways() const;
  int ProgressionUnlockUIType() const;
  int ShopRVCoinValue() const;
  int CoinsPerRewardVideo() const {
    return ShopRVCoinValue();
  }
  int RatingLaunchFirstLevelDelay() const;
  int RatingSessionFirstLevelDelay() const;
  int RatingNextLevelDelay() const;
  bool IslandUnlocksEnabled() const;
  bool EndLevelRandomTargetsEnabled() const;
  float RVCooldownInterval() const;  // seconds
  float ISTriggerDuration() const;   // seconds
  bool BonusRVsEnabled() const;
  bool ISTriggersEnabled() const;
  bool KickISTriggerEnabled() const;
  bool GameLostISTriggerEnabled() const;
  bool ChestISTriggerEnabled() const;
  bool EvolutionISTriggerEnabled() const;
  bool RunnerStartISTriggerEnabled() const;
  bool LevelEndISEnabled() const;
  int StartingLevelForRVBonuses() const;
  int StartingLevelForInterstitials() const;
  int LevelIntervalBetweenInterstitials() const;
  bool UnlockOnlyCharactersThroughProgression() const;
  bool ThemeLevelProgressionEnabled() const;

  // The level-generation data in force: the override when enabled, else the
  // theme data when the remote flag asks for it, else the default data.
  const ContentRef<LevelGenerationData>& GetLevelGenerationData() const;
  // The first entry of languagesData whose languageName equals the argument
  // exactly (case-sensitive), or nullptr.
  const LanguageData* GetLanguageDatum(std::string_view languageName) const;

  // Every character ID of the common, rare, island and override entries and
  // every food ID of both food lists, each once, in list order; for tools
  // that walk every per-ID save key. Entries whose ID is unknown are left out.
  std::vector<int> AllCharacterIDs() const;
  std::vector<int> AllFoodIDs() const;
  // The first food's ID (the default current food), when known.
  std::optional<int> FirstFoodID() const;

  void Fields(engine::FieldVisitor& v);
  // Cross-field rules: the lists the game indexes by their first entry.
  void Validate(engine::AssetValidation& v) const;
};

std::span<const std::string_view> EnumNames(GameSettings::CameraTypeEnum);

// The concrete level-generation kind whose override turns on theme progression.
inline constexpr std::string_view kThemeLevelGenerationKind = "ThemeLevelGenerationData";

// The file of the settings record.
inline constexpr std::string_view kGameSettingsPath = "data/settings";

}  // namespace game

namespace engine {
template <>
constexpr std::string_view AssetKindName<game::GameSettings>() {
  return "settings";
}
}  // namespace engine
