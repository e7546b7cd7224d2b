/*
 * Keeps the player's progress and settings as single keyed values in a preference store and gives
 * typed access to them. A getter reads the store afresh and supplies the default for a missing
 * key, so a default is not written back. Many setters write first and raise a scene event only if
 * the store reports success, so a listener that reads back sees the new value. The store is picked
 * on first use: the one given to Bind, else the running engine's module, else one in memory.
 * DumpSaveData goes through the same getters to turn the whole state into ordered JSON.
 */
#include "game/core/save_data_manager.h"

#include <algorithm>
#include <charconv>
#include <set>

#include <fmt/format.h>

#include "game/core/asset_accessor.h"
#include "game/core/bug_fixes.h"
#include "game/core/game_events.h"
#include "game/core/game_settings.h"
#include "game/core/target_save_data_controller.h"

namespace game {

namespace save_keys {
// The text of a key is the save format: changing it makes values already stored unreachable.
// DumpSaveData also takes IDs back out of these names, so its prefix and suffix pairs must change
// along with these functions.
std::string CharacterUnlocked(int id) {
  return fmt::format("Character{}Unlocked", id);
}
// The ID follows the 4 directly, so character 2 gives "CharacterLevel42Unlocked".
std::string CharacterLevel4Unlocked(int id) {
  return fmt::format("CharacterLevel4{}Unlocked", id);
}
std::string FoodUnlocked(int id) {
  return fmt::format("Food{}Unlocked", id);
}
std::string NumberOfCharacterSkinsUnlocked(int id) {
  return fmt::format("NumberOfCharacterSkinsUnlocked{}", id);
}
std::string CurrentCharacterSkin(int id) {
  return fmt::format("CurrentCharacterSkin{}", id);
}
std::string CurrentArmourID(int id) {
  return fmt::format("CurrentArmourID{}", id);
}
std::string CurrentWeaponID(int id) {
  return fmt::format("CurrentWeaponID{}", id);
}
std::string WingsEnabled(int id) {
  return fmt::format("WingsEnabled{}", id);
}
std::string TargetEnabled(int index) {
  return fmt::format("TargetEnabled{}", index);
}
}  // namespace save_keys

namespace {

// 0001-01-01 00:00 to 1970-01-01 00:00, in seconds.
constexpr std::int64_t kEpochOffsetSeconds = 62135596800;
// One tick is 100 nanoseconds.
constexpr std::int64_t kTicksPerSecond = 10'000'000;
// The last tick of 9999-12-31.
constexpr std::int64_t kMaxTicks = 3155378975999999999;

// Raises an event of the game scene's hub, if there is one.
template <class F>
void Raise(F&& raise) {
  // Without a hub the callback is not run and the event is lost, not queued; the value written
  // before it stays stored.
  if (GameEvents* hub = GameEvents::SceneInstance()) raise(*hub);
}

}  // namespace

// Writes the time as a decimal count of ticks since year 1. For 1970-01-01 00:00, which is 0
// seconds, that is 62135596800 * 10000000, stored as "621355968000000000". Text is used because
// such a count does not fit the store's int values.
std::string EncodeQuitTime(const engine::LocalDateTime& time) {
  return std::to_string((time.ToSeconds() + kEpochOffsetSeconds) * kTicksPerSecond);
}

// Reverses EncodeQuitTime, or gives nullopt for text that is not entirely one number in range. The
// division drops any part of a second.
std::optional<engine::LocalDateTime> DecodeQuitTime(std::string_view text) {
  std::int64_t ticks = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), ticks);
  // from_chars stops at the first character it cannot use, so "12a" would pass as 12 without the
  // check on end. A number too large for 64 bits is reported through ec.
  if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  // A minus sign does parse, so negative counts have to be refused here. The upper bound keeps the
  // result within year 9999: the largest count gives 315537897599 - 62135596800 = 253402300799
  // seconds.
  if (ticks < 0 || ticks > kMaxTicks) return std::nullopt;
  return engine::LocalDateTime::FromSeconds(ticks / kTicksPerSecond - kEpochOffsetSeconds);
}

// ---------------------------------------------------------------------------

void SaveDataManager::Bind(engine::PreferenceStore& store, engine::Log& log,
                           const GameSettings* settings) {
  // Only addresses are kept, so the store, the log and the settings must outlive their use by this
  // object. Null settings are allowed; Settings() then asks the AssetAccessor.
  store_ = &store;
  log_ = &log;
  settings_ = settings;
}

// Tries the bound log, then the current engine's log. The result is not cached, so an engine that
// starts later is still found.
engine::Log& SaveDataManager::GetLogOrDefault() const {
  if (log_) return *log_;
  if (engine::Engine* engine = engine::Engine::Current()) return engine->GetLog();
  static engine::Log orphan;  // only when used outside any engine and unbound
  return orphan;
}

// The first call settles which store is used, because store_ is cached even though the method is
// const. A module that appears after that is not picked up; Bind can still replace the pointer.
engine::PreferenceStore& SaveDataManager::Store() const {
  if (store_) return *store_;
  if (engine::Engine* engine = engine::Engine::Current()) {
    if (auto* module = engine->GetModule<engine::PreferenceStore>()) {
      store_ = module;
      return *store_;
    }
  }
  // Without a store the game still runs; progress just ends with the run.
  GetLogOrDefault().Error("save: no preference store; progress is kept only until quit");
  // fallbackStore_ owns the memory store and store_ merely points at it. Setting store_ also means
  // the error above is logged once and later calls share the same values.
  fallbackStore_ = engine::PreferenceStore::OpenInMemory(GetLogOrDefault());
  store_ = fallbackStore_.get();
  return *store_;
}

// Looked up on each call and may be null, so callers have to test the result.
const GameSettings* SaveDataManager::Settings() const {
  if (settings_) return settings_;
  if (AssetAccessor* accessor = AssetAccessor::Instance()) return accessor->GameSettings();
  return nullptr;
}

// Just a stored 1 counts as true; a stored 0 or 2 reads as false even when the fallback is true.
bool SaveDataManager::ReadFlag(std::string_view key, bool fallback) const {
  return Store().GetInt(key, fallback ? 1 : 0) == 1;
}

// Passes on the store's own result, which the setters use to decide whether to raise their event.
bool SaveDataManager::WriteFlag(std::string_view key, bool value) {
  return Store().SetInt(key, value ? 1 : 0);
}

// Never returns less than 1. A stored -3 is reported once and read as 1, but stays in the store
// until SetCurrentLevel overwrites it.
int SaveDataManager::CurrentLevel() const {
  const int level = Store().GetInt(save_keys::kCurrentLevel, 1);
  if (level >= 1) return level;
  if (!reportedLevel_) {
    reportedLevel_ = true;
    GetLogOrDefault().Errorf("save: stored \"CurrentLevel\" is {}; reading it as 1", level);
  }
  return 1;
}

// The comparison must come before the write, since CurrentLevel() reads the store. Going from 5 to
// 6 clears the RV flag; setting 6 again or going back to 5 leaves it alone. The value is stored as
// given, so a 0 is written and then read back as 1.
void SaveDataManager::SetCurrentLevel(int value) {
  if (CurrentLevel() < value) SetRVWatchedInCurrentLevel(false);
  // A request that works once: when it is 1, the new level is also kept as the skin level and the
  // request is cleared, so later level changes leave the skin level as it is.
  if (IsNeedSetSkintLevel() == 1) {
    SetIsNeedSetSkintLevel(0);
    SetCurrenSkintLevel(value);
  }
  Store().SetInt(save_keys::kCurrentLevel, value);
  // Allows a new report should the value now stored be out of range as well.
  reportedLevel_ = false;
}

// Until a skin level is stored, this follows the current level: at level 4 it gives 4, at level 5
// it gives 5. IsSkinLevelStored tells the two cases apart.
int SaveDataManager::CurrenSkintLevel() const {
  return Store().GetInt(save_keys::kCurrentSkinLevel, CurrentLevel());
}
void SaveDataManager::SetCurrenSkintLevel(int value) {
  Store().SetInt(save_keys::kCurrentSkinLevel, value);
}
bool SaveDataManager::IsSkinLevelStored() const {
  return Store().KindOf(save_keys::kCurrentSkinLevel) == engine::PreferenceKind::Int;
}

// Kept as an int, not a flag; SetCurrentLevel acts on exactly 1.
int SaveDataManager::IsNeedSetSkintLevel() const {
  return Store().GetInt(save_keys::kIsNeedSetSkintLevel, 0);
}
void SaveDataManager::SetIsNeedSetSkintLevel(int value) {
  Store().SetInt(save_keys::kIsNeedSetSkintLevel, value);
}

int SaveDataManager::CurrentCharacterID() const {
  return Store().GetInt(save_keys::kCurrentCharacterID, 1);
}
// Old and new IDs are not compared here, so choosing the same character again raises the event
// whenever the store reports success.
void SaveDataManager::SetCurrentCharacterID(int characterID) {
  if (Store().SetInt(save_keys::kCurrentCharacterID, characterID))
    Raise([](GameEvents& hub) { hub.onCharacterChanged.Invoke(); });
}

bool SaveDataManager::GetCharacterUnlocked(int characterID) const {
  return ReadFlag(save_keys::CharacterUnlocked(characterID), false);
}
// Raises the event for unlocking only; locking again is silent. False means the store did not take
// the value, and then no event is raised.
bool SaveDataManager::SetCharacterUnlocked(int characterID, bool unlocked) {
  if (!WriteFlag(save_keys::CharacterUnlocked(characterID), unlocked)) return false;
  if (unlocked)
    Raise([characterID](GameEvents& hub) { hub.onCharacterUnlocked.Invoke(characterID); });
  return true;
}

bool SaveDataManager::GetCharacterLevel4Unlocked(int characterID) const {
  return ReadFlag(save_keys::CharacterLevel4Unlocked(characterID), false);
}
// Raises the same event as SetCharacterUnlocked. It carries just the ID, so a listener cannot tell
// from it which of the two flags was set.
void SaveDataManager::SetCharacterLevel4Unlocked(int characterID, bool unlocked) {
  if (WriteFlag(save_keys::CharacterLevel4Unlocked(characterID), unlocked) && unlocked)
    Raise([characterID](GameEvents& hub) { hub.onCharacterUnlocked.Invoke(characterID); });
}

// With nothing stored, the answer is the first food of the settings, so it changes if the settings
// do.
int SaveDataManager::CurrentFoodID() const {
  std::optional<int> first;
  if (const GameSettings* settings = Settings()) first = settings->FirstFoodID();
  // A stored food makes the default irrelevant, so the missing first food is reported only when
  // the default would really be used, and only once.
  if (!first && !reportedFood_ && !Store().HasKey(save_keys::kCurrentFoodID)) {
    reportedFood_ = true;
    GetLogOrDefault().Error("save: the settings name no first food; the default current food is 0");
  }
  return Store().GetInt(save_keys::kCurrentFoodID, first.value_or(0));
}
void SaveDataManager::SetCurrentFoodID(int foodID) {
  if (Store().SetInt(save_keys::kCurrentFoodID, foodID))
    Raise([](GameEvents& hub) { hub.onFoodChanged.Invoke(); });
}

bool SaveDataManager::GetFoodUnlocked(int foodID) const {
  return ReadFlag(save_keys::FoodUnlocked(foodID), false);
}
// Raises no event, unlike the character version; the caller learns of success from the result.
bool SaveDataManager::SetFoodUnlocked(int foodID, bool unlocked) {
  return WriteFlag(save_keys::FoodUnlocked(foodID), unlocked);
}

// The default is a count of 1, which goes with index 0, the default of
// GetCurrentCharacterSkinIndex.
int SaveDataManager::GetNumberOfCharacterSkinsUnlocked(int characterID) const {
  return Store().GetInt(save_keys::NumberOfCharacterSkinsUnlocked(characterID), 1);
}
void SaveDataManager::SetNumberOfCharacterSkinsUnlocked(int characterID, int numberOfSkins) {
  if (Store().SetInt(save_keys::NumberOfCharacterSkinsUnlocked(characterID), numberOfSkins))
    Raise([](GameEvents& hub) { hub.onSkinUnlocked.Invoke(); });
}

int SaveDataManager::GetCurrentCharacterSkinIndex(int characterID) const {
  return Store().GetInt(save_keys::CurrentCharacterSkin(characterID), 0);
}
// The index is not checked against the number of unlocked skins; that is left to the caller.
void SaveDataManager::SetCurrentCharacterSkinIndex(int characterID, int skinIndex) {
  if (Store().SetInt(save_keys::CurrentCharacterSkin(characterID), skinIndex))
    Raise([](GameEvents& hub) { hub.onSkinChanged.Invoke(); });
}

// Nothing stored reads as -1, which keeps it apart from a stored ID of 0. Weapons do the same.
int SaveDataManager::GetCurrentArmourID(int characterID) const {
  return Store().GetInt(save_keys::CurrentArmourID(characterID), -1);
}
void SaveDataManager::SetCurrentArmourID(int characterID, int armourId) {
  if (Store().SetInt(save_keys::CurrentArmourID(characterID), armourId))
    Raise([](GameEvents& hub) { hub.onArmourUpdated.Invoke(); });
}

int SaveDataManager::GetCurrentWeaponID(int characterID) const {
  return Store().GetInt(save_keys::CurrentWeaponID(characterID), -1);
}
void SaveDataManager::SetCurrentWeaponID(int characterID, int weaponId) {
  if (Store().SetInt(save_keys::CurrentWeaponID(characterID), weaponId))
    Raise([](GameEvents& hub) { hub.onWeaponUpdated.Invoke(); });
}

bool SaveDataManager::GetWingsEnabled(int characterID) const {
  return ReadFlag(save_keys::WingsEnabled(characterID), false);
}
void SaveDataManager::SetWingsEnabled(int characterID, bool wingsEnabled) {
  if (WriteFlag(save_keys::WingsEnabled(characterID), wingsEnabled))
    Raise([](GameEvents& hub) { hub.onWingsEnabledChanged.Invoke(); });
}

int SaveDataManager::NumberOfPlayerCoins() const {
  return Store().GetInt(save_keys::kNumberOfPlayerCoins, 0);
}
// Takes the new total, not an amount to add, and does not limit it. On false no event is raised.
bool SaveDataManager::SetNumberOfPlayerCoins(int coins) {
  if (!Store().SetInt(save_keys::kNumberOfPlayerCoins, coins)) return false;
  Raise([](GameEvents& hub) { hub.onPlayerCoinsUpdated.Invoke(); });
  return true;
}

std::optional<engine::LocalDateTime> SaveDataManager::LastAppQuitTime() const {
  engine::PreferenceStore& store = Store();
  // A missing key is the normal state before the first quit, so it returns without a log entry.
  // Text that is present but cannot be decoded is reported below, once until the next
  // SetLastAppQuitTime.
  if (store.KindOf(save_keys::kLastAppQuitTime) == engine::PreferenceKind::None)
    return std::nullopt;
  const std::string text = store.GetString(save_keys::kLastAppQuitTime, "");
  auto time = DecodeQuitTime(text);
  if (!time && !reportedQuitTime_) {
    reportedQuitTime_ = true;
    GetLogOrDefault().Errorf(
        "save: stored \"LastAppQuitTimeString\" \"{}\" is not a date-time; reading it as no "
        "earlier quit",
        text);
  }
  return time;
}
void SaveDataManager::SetLastAppQuitTime(const engine::LocalDateTime& time) {
  Store().SetString(save_keys::kLastAppQuitTime, EncodeQuitTime(time));
  reportedQuitTime_ = false;
}

// Takes the clock from the component's own engine; Bind supplies no source of time.
void SaveDataManager::WriteQuitTime() {
  SetLastAppQuitTime(GetEngine().GetTime().Now());
}

// Applies to one level: SetCurrentLevel resets it whenever the level rises.
bool SaveDataManager::RVWatchedInCurrentLevel() const {
  return ReadFlag(save_keys::kRVWatchedInCurrentLevel, false);
}
void SaveDataManager::SetRVWatchedInCurrentLevel(bool watched) {
  WriteFlag(save_keys::kRVWatchedInCurrentLevel, watched);
}

int SaveDataManager::LastProgressionUnlockLevel() const {
  return Store().GetInt(save_keys::kLastProgressionUnlockLevel, 0);
}
void SaveDataManager::SetLastProgressionUnlockLevel(int level) {
  Store().SetInt(save_keys::kLastProgressionUnlockLevel, level);
}

int SaveDataManager::UnlockCharacterStartID() const {
  return Store().GetInt(save_keys::kUnlockCharacterStartID, -1);
}
void SaveDataManager::SetUnlockCharacterStartID(int characterID) {
  Store().SetInt(save_keys::kUnlockCharacterStartID, characterID);
}

// An empty store counts as a first launch, and keeps doing so until false is written.
bool SaveDataManager::IsFirstLaunch() const {
  return ReadFlag(save_keys::kIsFirstLaunch, true);
}
void SaveDataManager::SetIsFirstLaunch(bool firstLaunch) {
  WriteFlag(save_keys::kIsFirstLaunch, firstLaunch);
}

bool SaveDataManager::HasRatingBeenGiven() const {
  return ReadFlag(save_keys::kHasRatingBeenGiven, false);
}
void SaveDataManager::SetHasRatingBeenGiven(bool given) {
  WriteFlag(save_keys::kHasRatingBeenGiven, given);
}

std::string SaveDataManager::CurrentLanguageName() const {
  return Store().GetString(save_keys::kCurrentLanguageName, "English");
}
// The event belongs to GameSessionEvents, so Raise, which looks up the GameEvents hub, cannot be
// used.
void SaveDataManager::SetCurrentLanguageName(std::string_view name) {
  if (!Store().SetString(save_keys::kCurrentLanguageName, name)) return;
  if (GameSessionEvents* hub = GameSessionEvents::SceneInstance()) hub->onLanguageUpdated.Invoke();
}

bool SaveDataManager::AudioEnabled() const {
  return ReadFlag(save_keys::kAudioEnabled, true);
}
void SaveDataManager::SetAudioEnabled(bool enabled) {
  // Has to be read before the write, which replaces the old value. As audio is on by default,
  // enabling it in an empty store writes 1 but raises nothing, while disabling it raises the
  // event.
  const bool before = AudioEnabled();
  if (WriteFlag(save_keys::kAudioEnabled, enabled) && before != enabled)
    Raise([](GameEvents& hub) { hub.onAudioEnabledChanged.Invoke(); });
}

bool SaveDataManager::HapticsEnabled() const {
  return ReadFlag(save_keys::kHapticsEnabled, true);
}
// Unlike the audio setter, this raises its event on every successful write, even if the value is
// unchanged.
void SaveDataManager::SetHapticsEnabled(bool enabled) {
  if (WriteFlag(save_keys::kHapticsEnabled, enabled))
    Raise([](GameEvents& hub) { hub.onHapticsEnabledChanged.Invoke(); });
}

bool SaveDataManager::ReducedMotion() const {
  return Accessibility(AccessibilityOption::ReducedMotion);
}
// Shares the path of the other accessibility options, so a change raises onAccessibilityChanged.
void SaveDataManager::SetReducedMotion(bool reduced) {
  SetAccessibility(AccessibilityOption::ReducedMotion, reduced);
}

bool SaveDataManager::Accessibility(AccessibilityOption option) const {
  return ReadFlag(AccessibilityKey(option), false);
}
void SaveDataManager::SetAccessibility(AccessibilityOption option, bool on) {
  // Read before the write so that the event is raised only for a real change; an option never
  // stored counts as off.
  const bool before = Accessibility(option);
  if (WriteFlag(AccessibilityKey(option), on) && before != on)
    Raise([](GameEvents& hub) { hub.onAccessibilityChanged.Invoke(); });
}

// The default of -1 tells "never stored" from a stored count of 0.
int SaveDataManager::NumberOfProgressionUnlocks() const {
  return Store().GetInt(save_keys::kNumberOfProgressionUnlocks, -1);
}
void SaveDataManager::SetNumberOfProgressionUnlocks(int count) {
  Store().SetInt(save_keys::kNumberOfProgressionUnlocks, count);
}

// Targets are enabled unless stored otherwise, so a target without a key reads as true.
bool SaveDataManager::GetTargetEnabled(int targetIndex) const {
  return ReadFlag(save_keys::TargetEnabled(targetIndex), true);
}
void SaveDataManager::SetTargetEnabled(int targetIndex, bool targetEnabled) {
  WriteFlag(save_keys::TargetEnabled(targetIndex), targetEnabled);
}

int SaveDataManager::TrialCharacterID() const {
  return Store().GetInt(save_keys::kTrialCharacterID, -1);
}
void SaveDataManager::SetTrialCharacterID(int characterID) {
  Store().SetInt(save_keys::kTrialCharacterID, characterID);
}

// ---------------------------------------------------------------------------

namespace {

// The decimal ID inside a stored key "<prefix><id><suffix>", if it is one.
std::optional<int> IdInKey(std::string_view key, std::string_view prefix, std::string_view suffix) {
  // Requires at least one character between prefix and suffix, and keeps the two from overlapping.
  // "CharacterUnlocked" has 17 characters, 9 + 8, so it is refused here; "Character12Unlocked"
  // leaves "12".
  if (key.size() <= prefix.size() + suffix.size() || !key.starts_with(prefix) ||
      !key.ends_with(suffix))
    return std::nullopt;
  std::string_view digits = key.substr(prefix.size(), key.size() - prefix.size() - suffix.size());
  int id = 0;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), id);
  // Refuses a middle part that is not wholly a number, such as the "Level42" left when
  // "CharacterLevel42Unlocked" is tried with the prefix "Character".
  if (ec != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  // Only the form the game writes: no sign, no leading zeros.
  if (std::to_string(id) != digits) return std::nullopt;
  // The ID must rebuild the very key it came from. "Food07Unlocked" is refused above because 7
  // would lead the dump to read "Food7Unlocked", a different key.
  return id;
}

}  // namespace

// Entries appear in the order they are added: single values, then characters, foods and targets.
// Values come from the getters, so defaults and corrected values are shown as the game would see
// them, and the getters may log their one-time reports.
nlohmann::ordered_json DumpSaveData(const SaveDataManager& save, const GameSettings* settings) {
  using nlohmann::ordered_json;
  ordered_json out = ordered_json::object();
  const engine::PreferenceStore& store = save.Store();

  out[std::string(save_keys::kCurrentLevel)] = save.CurrentLevel();
  out[std::string(save_keys::kCurrentSkinLevel)] = save.CurrenSkintLevel();
  out[std::string(save_keys::kIsNeedSetSkintLevel)] = save.IsNeedSetSkintLevel();
  out[std::string(save_keys::kCurrentCharacterID)] = save.CurrentCharacterID();
  out[std::string(save_keys::kCurrentFoodID)] = save.CurrentFoodID();
  out[std::string(save_keys::kNumberOfPlayerCoins)] = save.NumberOfPlayerCoins();
  // Shows the raw text instead of the decoded time, so that text LastAppQuitTime would reject
  // remains visible. Anything not stored as a string becomes null.
  if (store.KindOf(save_keys::kLastAppQuitTime) == engine::PreferenceKind::String)
    out[std::string(save_keys::kLastAppQuitTime)] =
        store.GetString(save_keys::kLastAppQuitTime, "");
  else
    out[std::string(save_keys::kLastAppQuitTime)] = nullptr;
  out[std::string(save_keys::kRVWatchedInCurrentLevel)] = save.RVWatchedInCurrentLevel();
  out[std::string(save_keys::kLastProgressionUnlockLevel)] = save.LastProgressionUnlockLevel();
  out[std::string(save_keys::kUnlockCharacterStartID)] = save.UnlockCharacterStartID();
  out[std::string(save_keys::kIsFirstLaunch)] = save.IsFirstLaunch();
  out[std::string(save_keys::kHasRatingBeenGiven)] = save.HasRatingBeenGiven();
  out[std::string(save_keys::kCurrentLanguageName)] = save.CurrentLanguageName();
  out[std::string(save_keys::kAudioEnabled)] = save.AudioEnabled();
  out[std::string(save_keys::kHapticsEnabled)] = save.HapticsEnabled();
  for (AccessibilityOption option : kAccessibilityOptions)
    out[std::string(AccessibilityKey(option))] = save.Accessibility(option);
  out[std::string(save_keys::kNumberOfProgressionUnlocks)] = save.NumberOfProgressionUnlocks();
  out[std::string(save_keys::kTrialCharacterID)] = save.TrialCharacterID();

  // IDs: those the settings know, then any others the store holds keys for.
  std::vector<int> characters = settings ? settings->AllCharacterIDs() : std::vector<int>{};
  // Null settings leave both lists empty, and the IDs then come from the stored keys alone.
  std::vector<int> foods = settings ? settings->AllFoodIDs() : std::vector<int>{};
  // The settings are not asked for targets, so only those with a stored key are listed, in
  // ascending order.
  std::set<int> targets;
  // Keeps the settings' order, which a set would lose, while adding an ID once:
  // "Character3Unlocked" and "WingsEnabled3" both yield 3.
  auto addOnce = [](std::vector<int>& ids, int id) {
    if (std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
  };
  const std::vector<std::string> keys = store.Keys();
  for (const std::string& key : keys) {
    // Any one of these key forms is enough to list a character. Trying every pair is harmless, as
    // "CharacterLevel42Unlocked" fails as "Character" and gives 2 as "CharacterLevel4".
    for (auto [prefix, suffix] :
         std::initializer_list<std::pair<std::string_view, std::string_view>>{
             {"Character", "Unlocked"},
             {"CharacterLevel4", "Unlocked"},
             {"NumberOfCharacterSkinsUnlocked", ""},
             {"CurrentCharacterSkin", ""},
             {"CurrentArmourID", ""},
             {"CurrentWeaponID", ""},
             {"WingsEnabled", ""}}) {
      if (auto id = IdInKey(key, prefix, suffix)) addOnce(characters, *id);
    }
    if (auto id = IdInKey(key, "Food", "Unlocked")) addOnce(foods, *id);
    if (auto index = IdInKey(key, "TargetEnabled", "")) targets.insert(*index);
  }

  // Each character gets the full set of entries, whatever is stored. If "WingsEnabled9" is the
  // only key for 9, the dump still shows it as locked, with 1 skin and with armour and weapon -1.
  for (int id : characters) {
    out[save_keys::CharacterUnlocked(id)] = save.GetCharacterUnlocked(id);
    out[save_keys::CharacterLevel4Unlocked(id)] = save.GetCharacterLevel4Unlocked(id);
    out[save_keys::NumberOfCharacterSkinsUnlocked(id)] = save.GetNumberOfCharacterSkinsUnlocked(id);
    out[save_keys::CurrentCharacterSkin(id)] = save.GetCurrentCharacterSkinIndex(id);
    out[save_keys::CurrentArmourID(id)] = save.GetCurrentArmourID(id);
    out[save_keys::CurrentWeaponID(id)] = save.GetCurrentWeaponID(id);
    out[save_keys::WingsEnabled(id)] = save.GetWingsEnabled(id);
  }
  for (int id : foods) out[save_keys::FoodUnlocked(id)] = save.GetFoodUnlocked(id);
  for (int index : targets) out[save_keys::TargetEnabled(index)] = save.GetTargetEnabled(index);
  return out;
}

// Dumps a store without needing a live manager. The temporary view starts with its report flags
// unset, so bad values are logged again on each dump.
nlohmann::ordered_json DumpSaveData(engine::PreferenceStore& store, engine::Log& log,
                                    const GameSettings* settings) {
  SaveDataManager view;  // in no scene: no hooks run, nothing is written
  // Must come before the dump, or the view would look for a store in the current engine instead of
  // using the one passed in.
  view.Bind(store, log, settings);
  return DumpSaveData(view, settings);
}

// The strings are separate from the C++ type names, so renaming a class does not rename its entry
// in the registry.
void RegisterSaveDataComponents(engine::ComponentRegistry& registry) {
  registry.Register<SaveDataManager>("SaveDataManager");
  registry.Register<BugFixes>("BugFixes");
  registry.Register<TargetSaveDataController>("TargetSaveDataController");
}

}  // namespace game
