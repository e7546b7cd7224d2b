/*
 * Answers questions about unlocks, prices and character lists by walking the settings' lists and
 * comparing them with the save data. The next unlock, its interval, its level and its character ID
 * all rest on GetNextProgressionUnlockDatum, so they agree for the same save. No position in the
 * schedule is stored: once an entry is unlocked, the next call moves past it. Returned pointers
 * refer to the settings' own entries and records, not to copies.
 */
#include "game/meta/progression_rules.h"

#include "engine/base/log.h"
#include "game/character/character_levels_data.h"
#include "game/core/game_settings.h"
#include "game/core/save_data_manager.h"
#include "game/meta/progression_unlock.h"

namespace game {

namespace {

// Under the characters-only setting a locked food is passed over and does not hold up the entries
// after it. The null test comes first because the later ones call into the record.
bool IsEligible(const GameSettings& settings, const SaveDataManager& save,
                const ProgressionUnlockDatum& datum) {
  const ProgressionUnlock* unlock = datum.progressionUnlock.Get();
  if (!unlock) return false;
  if (settings.UnlockOnlyCharactersThroughProgression() && !unlock->IsCharacter()) return false;
  return unlock->IsLocked(save);
}

// Compares IDs, not addresses, and skips references that did not load.
bool ListHas(const std::vector<ContentRef<CharacterLevelsData>>& list, int characterID) {
  for (const auto& ref : list)
    if (ref && ref->CharacterID() == characterID) return true;
  return false;
}

}  // namespace

const ProgressionUnlockDatum* GetNextProgressionUnlockDatum(const GameSettings& settings,
                                                            const SaveDataManager& save) {
  // List order decides. With character 5 unlocked, food 2 locked and character 7 locked, the
  // result is food 2, or character 7 when only characters unlock through progression.
  for (const ProgressionUnlockDatum& datum : settings.ProgressionUnlocks())
    if (IsEligible(settings, save, datum)) return &datum;
  return nullptr;
}

const ProgressionUnlock* GetNextProgressionUnlock(const GameSettings& settings,
                                                  const SaveDataManager& save) {
  const ProgressionUnlockDatum* datum = GetNextProgressionUnlockDatum(settings, save);
  // An eligible entry has a loaded record, so null here means that no entry is left.
  return datum ? datum->progressionUnlock.Get() : nullptr;
}

int GetNextProgressionUnlockNumberOfLevels(const GameSettings& settings,
                                           const SaveDataManager& save) {
  const ProgressionUnlockDatum* datum = GetNextProgressionUnlockDatum(settings, save);
  // The value -1 keeps "nothing left" apart from an interval of 0.
  return datum ? datum->NumberOfLevelsToUnlock() : -1;
}

int GetPreviousProgressionUnlockLevel(const SaveDataManager& save) {
  return save.LastProgressionUnlockLevel();
}

int GetNextProgressionUnlockLevel(const GameSettings& settings, const SaveDataManager& save) {
  const ProgressionUnlockDatum* datum = GetNextProgressionUnlockDatum(settings, save);
  // The interval counts from the last unlock, not from level 0: a last unlock at level 10 and an
  // interval of 5 give 15.
  return datum ? save.LastProgressionUnlockLevel() + datum->NumberOfLevelsToUnlock() : -1;
}

int GetOpenAdRewardSkinProgress(const GameSettings& settings, const SaveDataManager& save) {
  const ProgressionUnlockDatum* datum = GetNextProgressionUnlockDatum(settings, save);
  // Integer division: an interval of 5 gives 2, and an interval of 1 gives 0.
  return datum ? datum->NumberOfLevelsToUnlock() / 2 : -1;
}

int GetNextProgressionCharacterID(const GameSettings& settings, const SaveDataManager& save) {
  const ProgressionUnlock* next = GetNextProgressionUnlock(settings, save);
  // A food as the next unlock also gives 0; the search does not go on to a later character.
  return next && next->IsCharacter() ? next->Id() : 0;
}

const ProgressionCharacterUnlock* GetTrialCharacter(const GameSettings& settings, int characterId,
                                                    engine::Log* log) {
  for (const ProgressionUnlockDatum& datum : settings.ProgressionUnlocks()) {
    const ProgressionUnlock* unlock = datum.progressionUnlock.Get();
    // The cast relies on IsCharacter() being true only for ProgressionCharacterUnlock. Another
    // class that returns true would have to derive from it.
    if (unlock && unlock->IsCharacter() && unlock->Id() == characterId)
      return static_cast<const ProgressionCharacterUnlock*>(unlock);
  }
  if (log) log->Error("没找到可用的试用皮肤");
  return nullptr;
}

// The common list is searched first, so an ID found in both lists gets the common price. A result
// of 0 means that neither list has the character, as for one found only among the island
// characters.
int GetCharacterCost(const GameSettings& settings, int characterID) {
  if (ListHas(settings.CommonCharacters(), characterID))
    return settings.UnlockRandomCommonCharacterCost();
  if (ListHas(settings.RareCharacters(), characterID))
    return settings.UnlockRandomRareCharacterCost();
  return 0;
}

std::vector<const CharacterLevelsData*> UnlockedCharacters(const GameSettings& settings,
                                                           const SaveDataManager& save) {
  std::vector<const CharacterLevelsData*> out;
  // Walks the lists through their addresses, which avoids copying them. Duplicates are not
  // removed, so a character in both lists would appear twice.
  for (const auto* list : {&settings.CommonCharacters(), &settings.RareCharacters()})
    for (const auto& ref : *list)
      if (ref && save.GetCharacterUnlocked(ref->CharacterID())) out.push_back(ref.Get());
  return out;
}

std::vector<const CharacterLevelsData*> AllCharacters(const GameSettings& settings) {
  std::vector<const CharacterLevelsData*> out;
  for (const auto* list :
       {&settings.CommonCharacters(), &settings.RareCharacters(), &settings.IslandCharacters()})
    for (const auto& ref : *list)
      if (ref) out.push_back(ref.Get());
  return out;
}

bool IsCharacterRare(const GameSettings& settings, const CharacterLevelsData& character) {
  return ListHas(settings.RareCharacters(), character.CharacterID());
}

bool IsCharacterAnIslandUnlock(const GameSettings& settings, const CharacterLevelsData& character) {
  return ListHas(settings.IslandCharacters(), character.CharacterID());
}

// The list order is the order in which island characters are offered: with 11 unlocked and 12 and
// 13 locked, the result is 12. An empty list gives nullptr, as does one with nothing locked.
const CharacterLevelsData* GetNextLockedIslandCharacter(const GameSettings& settings,
                                                        const SaveDataManager& save) {
  for (const auto& ref : settings.IslandCharacters())
    if (ref && !save.GetCharacterUnlocked(ref->CharacterID())) return ref.Get();
  return nullptr;
}

}  // namespace game
