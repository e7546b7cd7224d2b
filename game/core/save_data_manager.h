#pragma once
// SaveDataManager: the typed view of the preference store. Everything that
// outlives the application is read and written here, one accessor pair per
// item, straight to the store (no cache, no explicit save). Many writes
// announce the change on the event hub, always after the value is stored,
// and only while a game scene's hub exists (at quit or between scenes the
// value is still written, just not announced).
//
// A scene singleton of the loading scene, so it exists before the game scene
// and outlives level reloads. It uses the engine's PreferenceStore module;
// tools and tests Bind it to a store of their own instead.
//
// Flags are stored as the integers 1 and 0 and read as true only when 1.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/base/log.h"
#include "engine/base/time.h"
#include "engine/prefs/preference_store.h"
#include "game/core/accessibility_option.h"
#include "game/core/scene_singleton.h"

namespace game {

class GameSettings;
class BonusRV;

// The store's keys. Per-ID keys join the literal parts and the decimal ID
// with no separator ("Character" 7 "Unlocked" -> "Character7Unlocked").
namespace save_keys {
inline constexpr std::string_view kCurrentLevel = "CurrentLevel";
inline constexpr std::string_view kCurrentSkinLevel = "CurrentSkinLevel";
inline constexpr std::string_view kIsNeedSetSkintLevel = "IsNeedSetSkintLevel";
inline constexpr std::string_view kCurrentCharacterID = "CurrentCharacterID";
inline constexpr std::string_view kCurrentFoodID = "CurrentFoodID";
inline constexpr std::string_view kNumberOfPlayerCoins = "NumberOfPlayerCoins";
inline constexpr std::string_view kLastAppQuitTime = "LastAppQuitTimeString";
inline constexpr std::string_view kRVWatchedInCurrentLevel = "RVWatchedInCurrentLevel";
inline constexpr std::string_view kLastProgressionUnlockLevel = "LastProgressionUnlockLevel";
inline constexpr std::string_view kUnlockCharacterStartID = "UnlockCharacterStartID";
inline constexpr std::string_view kIsFirstLaunch = "IsFirstLaunch";
inline constexpr std::string_view kHasRatingBeenGiven = "HasRatingBeenGiven";
inline constexpr std::string_view kCurrentLanguageName = "CurrentLanguageName";
inline constexpr std::string_view kAudioEnabled = "AudioEnabled";
inline constexpr std::string_view kHapticsEnabled = "HapticsEnabled";
inline constexpr std::string_view kReducedMotion = "ReducedMotion";
inline constexpr std::string_view kNumberOfProgressionUnlocks = "NumberOfProgressionUnlocks";
inline constexpr std::string_view kTrialCharacterID = "TrialCharacterID";
// Written by older versions; only the migrations touch it.
inline constexpr std::string_view kOldCurrentLanguageID = "CurrentLanguageID";

std::string CharacterUnlocked(int characterID);
std::string CharacterLevel4Unlocked(int characterID);
std::string FoodUnlocked(int foodID);
std::string NumberOfCharacterSkinsUnlocked(int characterID);
std::string CurrentCharacterSkin(int characterID);
std::string CurrentArmourID(int characterID);
std::string CurrentWeaponID(int characterID);
std::string WingsEnabled(int characterID);
std::string TargetEnabled(int targetIndex);
}  // namespace save_keys

// The stored text form of a date-time: the decimal text of a 64-bit count of
// 100-nanosecond ticks since 0001-01-01 00:00 local time.
std::string EncodeQuitTime(const engine::LocalDateTime& time);
// The inverse; nothing for text that is not such a count.
std::optional<engine::LocalDateTime> DecodeQuitTime(std::string_view text);

class SaveDataManager : public SceneSingleton<SaveDataManager> {
 public:
  // Tools and tests: use this store and log, and these settings for the
  // default current food (otherwise they come from AssetAccessor).
  void Bind(engine::PreferenceStore& store, engine::Log& log, const GameSettings* settings);

  // The level number, from 1. A stored level below 1 is reported and read as 1.
  int CurrentLevel() const;
  // Clears RVWatchedInCurrentLevel when the level rises, applies a pending
  // skin level, then stores the level.
  void SetCurrentLevel(int value);
  // Follows the level number until written.
  int CurrenSkintLevel() const;
  void SetCurrenSkintLevel(int value);
  // Whether a skin level is stored (it follows the level number until then).
  bool IsSkinLevelStored() const;
  // Read as stored: 1 means a skin level is waiting to be applied.
  int IsNeedSetSkintLevel() const;
  void SetIsNeedSetSkintLevel(int value);

  int CurrentCharacterID() const;
  void SetCurrentCharacterID(int characterID);  // raises onCharacterChanged, also when unchanged
  bool GetCharacterUnlocked(int characterID) const;
  // True when stored; true raises onCharacterUnlocked.
  bool SetCharacterUnlocked(int characterID, bool unlocked);
  bool GetCharacterLevel4Unlocked(int characterID) const;
  void SetCharacterLevel4Unlocked(int characterID, bool unlocked);

  // Defaults to the first food of the settings.
  int CurrentFoodID() const;
  void SetCurrentFoodID(int foodID);  // raises onFoodChanged
  bool GetFoodUnlocked(int foodID) const;
  bool SetFoodUnlocked(int foodID, bool unlocked);  // true when stored

  int GetNumberOfCharacterSkinsUnlocked(int characterID) const;
  void SetNumberOfCharacterSkinsUnlocked(int characterID, int numberOfSkins);  // onSkinUnlocked
  int GetCurrentCharacterSkinIndex(int characterID) const;
  void SetCurrentCharacterSkinIndex(int characterID, int skinIndex);  // onSkinChanged
  int GetCurrentArmourID(int characterID) const;                      // -1: none
  void SetCurrentArmourID(int characterID, int armourId);             // onArmourUpdated
  int GetCurrentWeaponID(int characterID) const;                      // -1: none
  void SetCurrentWeaponID(int characterID, int weaponId);             // onWeaponUpdated
  bool GetWingsEnabled(int characterID) const;
  void SetWingsEnabled(int characterID, bool wingsEnabled);  // onWingsEnabledChanged

  int NumberOfPlayerCoins() const;
  // True when stored (then raises onPlayerCoinsUpdated).
  bool SetNumberOfPlayerCoins(int coins);

  // When the app last quit; nothing when it never did or the stored text is
  // not a date-time (reported once).
  std::optional<engine::LocalDateTime> LastAppQuitTime() const;
  void SetLastAppQuitTime(const engine::LocalDateTime& time);

  bool RVWatchedInCurrentLevel() const;
  void SetRVWatchedInCurrentLevel(bool watched);
  int LastProgressionUnlockLevel() const;
  void SetLastProgressionUnlockLevel(int level);
  int UnlockCharacterStartID() const;
  void SetUnlockCharacterStartID(int characterID);
  bool IsFirstLaunch() const;
  void SetIsFirstLaunch(bool firstLaunch);
  bool HasRatingBeenGiven() const;
  void SetHasRatingBeenGiven(bool given);
  std::string CurrentLanguageName() const;
  void SetCurrentLanguageName(std::string_view name);  // GameSessionEvents.onLanguageUpdated
  bool AudioEnabled() const;
  void SetAudioEnabled(bool enabled);  // onAudioEnabledChanged only when the flag changes
  bool HapticsEnabled() const;
  void SetHapticsEnabled(bool enabled);  // onHapticsEnabledChanged on every write
  // The accessibility option: no camera shake, no hit-stop and no flashes.
  // Off until the player turns it on; effects read it when they start.
  bool ReducedMotion() const;
  void SetReducedMotion(bool reduced);
  // Every accessibility option (ReducedMotion among them): off until turned
  // on. A write that changes the flag raises onAccessibilityChanged.
  bool Accessibility(AccessibilityOption option) const;
  void SetAccessibility(AccessibilityOption option, bool on);
  int NumberOfProgressionUnlocks() const;
  void SetNumberOfProgressionUnlocks(int count);
  bool GetTargetEnabled(int targetIndex) const;
  void SetTargetEnabled(int targetIndex, bool targetEnabled);
  // The trial character on show (-1 for none), so a killed app still
  // restores the player's own character.
  int TrialCharacterID() const;
  void SetTrialCharacterID(int characterID);

  // Held only in memory, for as long as this component lives.
  int RandomUseCharacterID() const { return randomUseCharacterID_; }
  void SetRandomUseCharacterID(int characterID) { randomUseCharacterID_ = characterID; }
  const BonusRV* CurrentBonusRv() const { return currentBonusRv_; }
  void SetCurrentBonusRv(const BonusRV* bonus) { currentBonusRv_ = bonus; }
  bool ForbidMove() const { return forbidMove_; }
  void SetForbidMove(bool forbid) { forbidMove_ = forbid; }

  // The store itself, for the migrations and tools.
  engine::PreferenceStore& Store() const;

  // The quit time is written whenever the store component goes away.
  void OnDisable() override { WriteQuitTime(); }
  void OnDestroy() override { WriteQuitTime(); }
  void OnApplicationQuit() override { WriteQuitTime(); }

 private:
  engine::Log& GetLogOrDefault() const;
  const GameSettings* Settings() const;
  bool ReadFlag(std::string_view key, bool fallback) const;
  bool WriteFlag(std::string_view key, bool value);
  void WriteQuitTime();

  mutable engine::PreferenceStore* store_ = nullptr;
  mutable std::unique_ptr<engine::PreferenceStore> fallbackStore_;
  engine::Log* log_ = nullptr;
  const GameSettings* settings_ = nullptr;
  mutable bool reportedLevel_ = false;
  mutable bool reportedQuitTime_ = false;
  mutable bool reportedFood_ = false;

  int randomUseCharacterID_ = 0;
  const BonusRV* currentBonusRv_ = nullptr;
  bool forbidMove_ = false;
};

// The save as one JSON object keyed by the store keys (for --dump-save): every
// single item, the per-ID items of every character and food ID the settings
// know or the store holds, and the stored targets; each with its value as the
// game reads it, or its default where absent. Flags read as booleans, the quit
// time as its stored text (null when absent). Never writes.
nlohmann::ordered_json DumpSaveData(const SaveDataManager& save, const GameSettings* settings);
// The same for a store opened by a tool (open it read-only to be sure it stays as it is).
nlohmann::ordered_json DumpSaveData(engine::PreferenceStore& store, engine::Log& log,
                                    const GameSettings* settings);

// Registers SaveDataManager, BugFixes and TargetSaveDataController for templates.
void RegisterSaveDataComponents(engine::ComponentRegistry& registry);

}  // namespace game
