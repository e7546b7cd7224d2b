#pragma once
// The two progression queries the level start and the level reload keep
// their bookkeeping with, over the settings' progressionUnlocks and the save.
//
// An entry is read through its content kind's hooks: the concrete kind's name
// ("ProgressionCharacterUnlock" or "ProgressionFoodUnlock") and the ID of
// what it unlocks. An entry whose record is not loaded, or whose kind is not
// known, is reported and counts as neither locked nor a character.
#include <optional>
#include <string_view>

namespace engine {
class Log;
}

namespace game {

class GameSettings;
class SaveDataManager;
struct ProgressionUnlockDatum;

inline constexpr std::string_view kProgressionCharacterUnlockKind = "ProgressionCharacterUnlock";
inline constexpr std::string_view kProgressionFoodUnlockKind = "ProgressionFoodUnlock";

// What one entry unlocks, as far as the save data is concerned.
struct ProgressionEntry {
  bool isCharacter = false;
  int id = 0;
};
std::optional<ProgressionEntry> ReadProgressionEntry(const ProgressionUnlockDatum& datum);

// True when no entry is eligible: every entry is unlocked, or (when only
// characters unlock through progression) every character entry is.
bool AreAllProgressionUnlocksDone(const GameSettings& settings, const SaveDataManager& save,
                                  engine::Log* log = nullptr);
// The number of entries; only the character entries when only characters
// unlock through progression.
int GetNumberOfProgressionUnlocks(const GameSettings& settings);

}  // namespace game
