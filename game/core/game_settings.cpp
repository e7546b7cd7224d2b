/*
 * Reads, checks and answers for the game's settings record. Fields walks the macro lists of the
 * header to visit each authored field under its own name, and Validate then states the rules that
 * single fields cannot express. The getters settle which value is in force: most take the authored
 * override when its flag is set and otherwise the DVR static, while the force flags are combined
 * with the remote switch. They compute on each call and cache nothing, so before DVR::Fetch has
 * run they answer from the DVR defaults.
 */
#include "game/core/game_settings.h"

#include <algorithm>
#include <array>
#include <cmath>

#include <fmt/format.h>

#include "game/core/dvr.h"
#include "game/core/game_events.h"

namespace game {

namespace {

// Indexed by the integer value of engine::HapticType, so the order must follow that enum:
// LightImpact stands at index 4. With the size fixed at 10, a name too many fails to compile, but
// a name too few leaves an empty entry at the end.
constexpr std::array<std::string_view, 10> kHapticNames = {
    "Selection",    "Success",     "Warning",     "Failure",    "LightImpact",
    "MediumImpact", "HeavyImpact", "RigidImpact", "SoftImpact", "None",
};

// Indexed by the enum's value, ThreeLevel at 0 to SingleLevel at 2; a new camera type needs its
// name at the matching place.
constexpr std::array<std::string_view, 3> kCameraTypeNames = {"ThreeLevel", "ContinuousLevels",
                                                              "SingleLevel"};

// The visitor works on an int, so the value goes out through a copy and is written back
// afterwards. If the visitor leaves the int alone, the haptic keeps its value.
void VisitHaptic(engine::FieldVisitor& v, std::string_view name, engine::HapticType& haptic) {
  int raw = static_cast<int>(haptic);
  v.VisitEnum(name, raw, kHapticNames, engine::kRequired);
  haptic = static_cast<engine::HapticType>(raw);
}

// Appends an ID unless it is unknown or already present. The linear search keeps the order of
// first appearance: with 1 and 3 collected, another 3 changes nothing and a 2 goes to the end.
template <class T>
void AddId(std::vector<int>& ids, const ContentRef<T>& ref) {
  if (auto id = ref.Id(); id && std::find(ids.begin(), ids.end(), *id) == ids.end())
    ids.push_back(*id);
}

}  // namespace

std::span<const std::string_view> HapticTypeNames() {
  return kHapticNames;
}

// The argument's value is ignored; its type alone selects this overload.
std::span<const std::string_view> EnumNames(GameSettings::CameraTypeEnum) {
  return kCameraTypeNames;
}

void ProgressionUnlockDatum::Fields(engine::FieldVisitor& v) {
  v("progressionUnlock", progressionUnlock, engine::kRequired);
  v("numberOfLevelsToUnlock", numberOfLevelsToUnlock, engine::kRequired);
}

void BonusRVDatum::Fields(engine::FieldVisitor& v) {
  v("bonusRV", bonusRV, engine::kRequired);
  v("probability", probability, engine::kRequired);
}

void IslandDatum::Fields(engine::FieldVisitor& v) {
  v("islandPrefab", islandPrefab, engine::kRequired);
  v("offsetFromEndLevelSegmentExit", offsetFromEndLevelSegmentExit, engine::kRequired);
}

void CurveKeyDatum::Fields(engine::FieldVisitor& v) {
  v("time", time, engine::kRequired);
  v("value", value, engine::kRequired);
  // Unlike time and value, the tangents are not marked kRequired; they start at 0, a flat slope.
  v("inTangent", inTangent);
  v("outTangent", outTangent);
}

void CurveDatum::Fields(engine::FieldVisitor& v) {
  v("keys", keys, engine::kRequired);
}

namespace {
// Counts that the level builds objects for are bounded: each score block is
// a segment of its own and each lane a row of balls.
engine::FieldOptions SettingsFieldOptions(std::string_view field) {
  // The field name arrives as the text of the C++ member, so renaming the member without changing
  // this string would silently drop the bound.
  if (field == "numberOfBonusScoreBlocks") return engine::IntRange(1, 200, true);
  if (field == "numberOfBossBallLanes") return engine::IntRange(1, 50, true);
  return engine::kRequired;
}
}  // namespace

void GameSettings::Fields(engine::FieldVisitor& v) {
// The member's own name becomes the key in the file, so renaming a field here also changes the
// authored format.
#define CHOMPION_SETTINGS_VISIT(type, field, getter) v(#field, field, SettingsFieldOptions(#field));
#define CHOMPION_SETTINGS_VISIT_HAPTIC(type, field, getter) VisitHaptic(v, #field, field);
  CHOMPION_SETTINGS_CONTROLS(CHOMPION_SETTINGS_VISIT)
  v("cameraType", cameraType, engine::kRequired);
  // cameraType is visited by hand above because it is in none of the lists, being mutable and of a
  // type nested in the class.
  CHOMPION_SETTINGS_TRACK(CHOMPION_SETTINGS_VISIT)
  CHOMPION_SETTINGS_CONTENT(CHOMPION_SETTINGS_VISIT)
  CHOMPION_SETTINGS_ECONOMY(CHOMPION_SETTINGS_VISIT)
  CHOMPION_SETTINGS_BOSS(CHOMPION_SETTINGS_VISIT)
  CHOMPION_SETTINGS_LEVELS(CHOMPION_SETTINGS_VISIT)
  CHOMPION_SETTINGS_PRESENTATION(CHOMPION_SETTINGS_VISIT)
  CHOMPION_SETTINGS_HAPTICS(CHOMPION_SETTINGS_VISIT_HAPTIC)
  CHOMPION_SETTINGS_EFFECTS(CHOMPION_SETTINGS_VISIT)
  CHOMPION_SETTINGS_SOUNDS(CHOMPION_SETTINGS_VISIT)
  CHOMPION_SETTINGS_DEVELOPER(CHOMPION_SETTINGS_VISIT)
#undef CHOMPION_SETTINGS_VISIT
#undef CHOMPION_SETTINGS_VISIT_HAPTIC
}

// Gathers errors and carries on, so one load reports all the problems instead of the first one
// found.
void GameSettings::Validate(engine::AssetValidation& v) const {
  // The level start, the save data's defaults and the migrations all take
  // the first entry of these two lists.
  if (commonCharacters.empty()) v.Error("commonCharacters", "needs at least one character");
  if (foodData.empty()) v.Error("foodData", "needs at least one food");
  // Names the entry by its index, for example foodData[2]. A list with no entries passes, so lists
  // that must not be empty are checked separately above.
  auto checkEntries = [&](std::string_view list, const auto& refs) {
    for (std::size_t i = 0; i < refs.size(); ++i) {
      if (refs[i].Empty()) v.Error(fmt::format("{}[{}]", list, i), "an empty reference");
    }
  };
  checkEntries("commonCharacters", commonCharacters);
  checkEntries("rareCharacters", rareCharacters);
  checkEntries("islandCharacters", islandCharacters);
  checkEntries("foodData", foodData);
  checkEntries("languagesData", languagesData);
  checkEntries("foodDataForUAConsole", foodDataForUAConsole);

  if (!commonCharacters.empty()) {
    // The ID is known only when the record is loaded and its module supplied an id hook; without
    // it this rule is skipped rather than reported as broken.
    if (auto id = commonCharacters.front().Id(); id && *id != 1) {
      v.Error("commonCharacters[0]",
              fmt::format("the first common character must have ID 1 (the save's default "
                          "character), not {}",
                          *id));
    }
  }
  if (numberOfBonusScoreBlocks < 1) v.Error("numberOfBonusScoreBlocks", "must be at least 1");
  if (endBonusBlocksColors.empty()) v.Error("endBonusBlocksColors", "needs at least one colour");
  if (requiredLevelForGateOpen < 2) v.Error("requiredLevelForGateOpen", "must be at least 2");
  if (numberOfBossBallLanes < 1) v.Error("numberOfBossBallLanes", "must be at least 1");
  if (playerAttackComboLength < 1) v.Error("playerAttackComboLength", "must be at least 1");
  if (comboTextKeys.empty()) v.Error("comboTextKeys", "needs at least one text key");
  // The unlock bar fills by one level of its interval per won level.
  for (std::size_t i = 0; i < progressionUnlocks.size(); ++i)
    if (progressionUnlocks[i].numberOfLevelsToUnlock < 1)
      v.Error(fmt::format("progressionUnlocks[{}].numberOfLevelsToUnlock", i),
              "must be at least 1");
}

// Const although it changes the record, which works because cameraType is mutable. The value is
// stored before the event is raised, so a listener that calls CameraType() sees the new one.
void GameSettings::SetCameraType(CameraTypeEnum type) const {
  cameraType = type;
  // At quit or between scenes there is no hub; the value is kept all the same.
  if (GameEvents* hub = GameEvents::SceneInstance()) hub->onGameCameraTypeChanged.Invoke();
}

// With a multiplier of 0.5, a base damage of 5 gives 2.5 and so 2, while 7 gives 3.5 and so 4. A
// product beyond the int range is held at its end instead of overflowing.
int GameSettings::BossBallDamage() const {
  // Halves round to even, in double precision.
  return SaturatingInt(
      std::nearbyint(static_cast<double>(bossBallDamage) * DVR::BOSS_BALLS_DAMAGE_MULTIPLIER));
}

// DVR declares the three forces as Z, Y, X, but the vector is built as X, Y, Z. The defaults give
// (0, 75, 20).
glm::vec3 GameSettings::BossKickForce() const {
  if (bossKickForceOverrideEnabled) return bossKickForceOverride;
  return {static_cast<float>(DVR::BOSS_KICK_FORCE_X), static_cast<float>(DVR::BOSS_KICK_FORCE_Y),
          static_cast<float>(DVR::BOSS_KICK_FORCE_Z)};
}

// The flag decides and the value follows, so an override can also switch the screen off while the
// remote value is true.
bool GameSettings::EndMultiplierScreenEnabled() const {
  return endMultiplierScreenEnabledOverrideEnabled ? endMultiplierScreenEnabledOverride
                                                   : DVR::COIN_MULTIPLER_SCREEN_ENABLED;
}

// RemoteInt keeps the low 32 bits and does not saturate: a remote 4294967297 would arrive here as
// 1.
int GameSettings::EndMultiplierScreenLevelInterval() const {
  return endMultiplierScreenIntervalLevelOverrideEnabled
             ? endMultiplierScreenIntervalLevelOverride
             : RemoteInt(DVR::COIN_MULTIPLER_SCREEN_INTERVAL);
}

int GameSettings::EndMultiplierScreenStartLevel() const {
  return endMultiplierScreenStartLevelOverrideEnabled ? endMultiplierScreenStartLevelOverride
                                                      : RemoteInt(DVR::COIN_MULTIPLER_SCREEN_START);
}

bool GameSettings::ProgressionUnlockAlways() const {
  return progressionUnlockAlwaysOverrideEnabled ? progressionUnlockAlwaysOverrideValue
                                                : DVR::PROGRESSION_UNLOCK_ALWAYS;
}

int GameSettings::ProgressionUnlockUIType() const {
  return progressionUnlockUITypeOverrideEnabled ? progressionUnlockUITypeOverrideValue
                                                : RemoteInt(DVR::PROGRESSION_UNLOCK_UI_TYPE);
}

int GameSettings::ShopRVCoinValue() const {
  return shopRVCoinValueOverrideEnabled ? shopRVCoinValueOverrideValue
                                        : RemoteInt(DVR::SHOP_RV_COIN_VALUE);
}

int GameSettings::RatingLaunchFirstLevelDelay() const {
  return ratingLaunchFirstLevelDelayOverrideEnabled
             ? ratingLaunchFirstLevelDelayOverride
             : RemoteInt(DVR::RATING_LAUNCH_FIRST_FEVEL_DELAY);
}

int GameSettings::RatingSessionFirstLevelDelay() const {
  return ratingSessionFirstLevelDelayOverrideEnabled
             ? ratingSessionFirstLevelDelayOverride
             : RemoteInt(DVR::RATING_SESSION_FIRST_LEVEL_DELAY);
}

int GameSettings::RatingNextLevelDelay() const {
  return ratingNextLevelDelayOverrideEnabled ? ratingNextLevelDelayOverride
                                             : RemoteInt(DVR::RATING_NEXT_LEVEL_DELAY);
}

bool GameSettings::IslandUnlocksEnabled() const {
  return unlockIslandsEnabledOverrideEnabled ? unlockIslandsEnabledOverride
                                             : DVR::ISLAND_UNLOCKS_ENABLED;
}

bool GameSettings::EndLevelRandomTargetsEnabled() const {
  return endLevelRandomTargetsOverrideEnabled ? endLevelRandomTargetsOverride
                                              : DVR::END_LEVEL_RANDOM_TARGETS;
}

// The remote value is a whole number of seconds, while the override may hold a fraction. The
// conversion goes straight to float without RemoteInt, so large values lose precision but do not
// wrap.
float GameSettings::RVCooldownInterval() const {
  return rVCooldownInterOverrideEnabled ? rVCooldownInterOverride
                                        : static_cast<float>(DVR::RV_COOLDOWN_INTERVAL);
}

float GameSettings::ISTriggerDuration() const {
  return ISTriggerDurationOverrideEnabled ? ISTriggerDurationOverride
                                          : static_cast<float>(DVR::INTERSTITIAL_TIMER_DURATION);
}

// A force flag can only turn a feature on. Left false, it hands the decision to the remote switch,
// so it cannot be used to turn the feature off; the same holds for the getters down to
// LevelEndISEnabled.
bool GameSettings::BonusRVsEnabled() const {
  return forceBonusRVsEnabled || DVR::RV_BONUS_ENABLED;
}
bool GameSettings::ISTriggersEnabled() const {
  return forceISTriggers || DVR::INTERSTITIAL_TIMER_STATUS;
}
bool GameSettings::KickISTriggerEnabled() const {
  return forceKickTrigger || DVR::INTERSTITIAL_TRIGGER_AFTER_KICKS;
}
bool GameSettings::GameLostISTriggerEnabled() const {
  return forceGameLostTrigger || DVR::INTERSTITIAL_TRIGGER_FAIL;
}
bool GameSettings::ChestISTriggerEnabled() const {
  return forceChestTrigger || DVR::INTERSTITIAL_TRIGGER_CHEST;
}
bool GameSettings::EvolutionISTriggerEnabled() const {
  return forceEvolutionTrigger || DVR::INTERSTITIAL_TRIGGER_EVOLUTION;
}
bool GameSettings::RunnerStartISTriggerEnabled() const {
  return forceBridgeTrigger || DVR::INTERSTITIAL_TRIGGER_BRIDGE;
}
// The remote default is already true, so clearing the force flag alone does not stop these.
bool GameSettings::LevelEndISEnabled() const {
  return forceLevelEndISEnabled || DVR::INTERSTITIAL_AFTER_EVERY_LEVEL;
}

// This getter and the next two have no authored override; the remote value or its default is the
// only source.
int GameSettings::StartingLevelForRVBonuses() const {
  return RemoteInt(DVR::RV_BONUS_START);
}
int GameSettings::StartingLevelForInterstitials() const {
  return RemoteInt(DVR::INTERSTITIAL_START_LEVEL);
}
int GameSettings::LevelIntervalBetweenInterstitials() const {
  return RemoteInt(DVR::INTERSTITIAL_INTERVAL_LEVEL);
}

bool GameSettings::UnlockOnlyCharactersThroughProgression() const {
  return unlockOnlyCharactersThroughProgressionOverrideEnabled
             ? unlockOnlyCharactersThroughProgressionOverride
             : DVR::FOOD_UNLOCKED_BY_LEVEL_PROGRESSION;
}

// Has to agree with GetLevelGenerationData, so an enabled override is judged by its concrete kind
// and the remote flag is ignored. An override that is not loaded, or whose module gives no
// concrete kind, yields an empty name and counts as not theme.
bool GameSettings::ThemeLevelProgressionEnabled() const {
  if (levelGenerationOverrideEnabled)
    return levelGenerationDataOverride.ConcreteKind() == kThemeLevelGenerationKind;
  return DVR::NEW_LEVEL_DESIGN_PROGRESSION;
}

// Returns a reference to a member, so it lives as long as the settings do. The reference found may
// be unresolved; callers must test it before use.
const ContentRef<LevelGenerationData>& GameSettings::GetLevelGenerationData() const {
  if (levelGenerationOverrideEnabled) return levelGenerationDataOverride;
  return DVR::NEW_LEVEL_DESIGN_PROGRESSION ? themeLevelGenerationData : defaultLevelGenerationData;
}

const LanguageData* GameSettings::GetLanguageDatum(std::string_view languageName) const {
  for (const auto& ref : languagesData) {
    // An entry that is not loaded has no name and never equals the argument, so it is passed over.
    if (ref.Name() == languageName) return ref.Get();
  }
  return nullptr;
}

std::vector<int> GameSettings::AllCharacterIDs() const {
  std::vector<int> ids;
  for (const auto* list : {&commonCharacters, &rareCharacters, &islandCharacters})
    for (const auto& ref : *list) AddId(ids, ref);
  // The override character is included even when characterOverrideEnabled is false, so its save
  // keys are covered either way.
  AddId(ids, characterOverride);
  return ids;
}

std::vector<int> GameSettings::AllFoodIDs() const {
  std::vector<int> ids;
  for (const auto* list : {&foodData, &foodDataForUAConsole})
    for (const auto& ref : *list) AddId(ids, ref);
  return ids;
}

std::optional<int> GameSettings::FirstFoodID() const {
  if (foodData.empty()) return std::nullopt;
  // Looks at the first entry only: if its ID is unknown the result is empty, and later foods are
  // not tried.
  return foodData.front().Id();
}

}  // namespace game
