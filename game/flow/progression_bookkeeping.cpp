/*
 * Answers whether anything is left to unlock and how many unlocks are in force. Both queries read
 * entries through ReadProgressionEntry and follow the same characters-only setting, so a level
 * start can compare their results with the save.
 */
#include "game/flow/progression_bookkeeping.h"

#include <fmt/format.h>

#include "engine/base/log.h"
#include "game/core/game_settings.h"
#include "game/core/save_data_manager.h"

namespace game {

std::optional<ProgressionEntry> ReadProgressionEntry(const ProgressionUnlockDatum& datum) {
  const auto& unlock = datum.progressionUnlock;
  const std::optional<int> id = unlock.Id();
  // Without an ID there is nothing to look up in the save, so the kind is not examined.
  if (!id) return std::nullopt;
  const std::string_view kind = unlock.ConcreteKind();
  if (kind == kProgressionCharacterUnlockKind) return ProgressionEntry{true, *id};
  if (kind == kProgressionFoodUnlockKind) return ProgressionEntry{false, *id};
  return std::nullopt;
}

// Stops at the first locked entry that counts. With an unlocked character and a locked food it
// returns true in characters-only mode and false otherwise. An empty list gives true, and a null
// log skips the reports.
bool AreAllProgressionUnlocksDone(const GameSettings& settings, const SaveDataManager& save,
                                  engine::Log* log) {
  const bool charactersOnly = settings.UnlockOnlyCharactersThroughProgression();
  const auto& entries = settings.ProgressionUnlocks();
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const std::optional<ProgressionEntry> entry = ReadProgressionEntry(entries[i]);
    if (!entry) {
      if (log)
        log->Error(
            fmt::format("progression: progressionUnlocks[{}] (\"{}\") is not a loaded "
                        "character or food unlock; it is skipped",
                        i, entries[i].progressionUnlock.Path()));
      continue;
    }
    if (charactersOnly && !entry->isCharacter) continue;
    const bool locked = entry->isCharacter ? !save.GetCharacterUnlocked(entry->id)
                                           : !save.GetFoodUnlocked(entry->id);
    if (locked) return false;
  }
  return true;
}

int GetNumberOfProgressionUnlocks(const GameSettings& settings) {
  const auto& entries = settings.ProgressionUnlocks();
  // This count takes in unreadable entries too: 2 characters, 1 food and 1 unreadable entry give 4
  // here, but 2 in characters-only mode.
  if (!settings.UnlockOnlyCharactersThroughProgression()) return static_cast<int>(entries.size());
  int characters = 0;
  for (const auto& datum : entries) {
    const std::optional<ProgressionEntry> entry = ReadProgressionEntry(datum);
    if (entry && entry->isCharacter) ++characters;
  }
  return characters;
}

}  // namespace game
