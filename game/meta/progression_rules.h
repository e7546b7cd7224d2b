#pragma once
// The queries of the meta game over the settings' content lists and the save
// data: the progression schedule, prices, and the character look-ups the
// shops and level-end screens use. Pure functions; nothing is cached.
//
// An eligible progression entry is one whose unlock is still locked and,
// when only characters unlock through progression, that unlocks a character.
// Entries are examined in list order; an entry whose record did not load is
// skipped.
#include <vector>

namespace engine {
class Log;
}

namespace game {

class GameSettings;
class SaveDataManager;
class CharacterLevelsData;
class FoodData;
class ProgressionUnlock;
class ProgressionCharacterUnlock;
struct ProgressionUnlockDatum;

// --- The progression schedule ---
// The first eligible entry, or nullptr.
const ProgressionUnlockDatum* GetNextProgressionUnlockDatum(const GameSettings& settings,
                                                            const SaveDataManager& save);
const ProgressionUnlock* GetNextProgressionUnlock(const GameSettings& settings,
                                                  const SaveDataManager& save);
// numberOfLevelsToUnlock of the first eligible entry; -1 when none.
int GetNextProgressionUnlockNumberOfLevels(const GameSettings& settings,
                                           const SaveDataManager& save);
int GetPreviousProgressionUnlockLevel(const SaveDataManager& save);
// LastProgressionUnlockLevel plus the next entry's interval; -1 when none.
int GetNextProgressionUnlockLevel(const GameSettings& settings, const SaveDataManager& save);
// Half the next entry's interval, rounded towards zero; -1 when none.
int GetOpenAdRewardSkinProgress(const GameSettings& settings, const SaveDataManager& save);
// The character ID of the next progression unlock when it is a character; 0 otherwise.
int GetNextProgressionCharacterID(const GameSettings& settings, const SaveDataManager& save);
// The first character entry (locked or not) for that character; nullptr, with
// "没找到可用的试用皮肤" in `log`, when none.
const ProgressionCharacterUnlock* GetTrialCharacter(const GameSettings& settings, int characterId,
                                                    engine::Log* log);

// --- Prices ---
// The common price for a common character, the rare price for a rare one, else 0.
int GetCharacterCost(const GameSettings& settings, int characterID);

// --- Characters ---
// Unlocked common then unlocked rare characters; island characters never.
std::vector<const CharacterLevelsData*> UnlockedCharacters(const GameSettings& settings,
                                                           const SaveDataManager& save);
// Common, then rare, then island characters.
std::vector<const CharacterLevelsData*> AllCharacters(const GameSettings& settings);
bool IsCharacterRare(const GameSettings& settings, const CharacterLevelsData& character);
bool IsCharacterAnIslandUnlock(const GameSettings& settings, const CharacterLevelsData& character);
// The first island character not unlocked; nullptr when all are.
const CharacterLevelsData* GetNextLockedIslandCharacter(const GameSettings& settings,
                                                        const SaveDataManager& save);

}  // namespace game
