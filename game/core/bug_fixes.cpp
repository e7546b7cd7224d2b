#include "game/core/bug_fixes.h"

#include <algorithm>
#include <array>

#include "engine/core/engine.h"
#include "game/core/save_data_manager.h"

namespace game {

namespace {

// 207 -> 307 is the seventh entry: it is the one old ID the list would
// otherwise lack, and a player whose current food was 207 would keep it.
constexpr std::array<BugFixes::FoodIDFixDatum, 9> kFoodIDFixes = {{
    {201, 301},
    {202, 302},
    {206, 303},
    {203, 304},
    {205, 305},
    {204, 306},
    {207, 307},
    {208, 308},
    {209, 309},
}};

// The highest old food ID; anything above is already a current ID.
constexpr int kLastOldFoodID = 300;

}  // namespace

std::span<const BugFixes::FoodIDFixDatum> BugFixes::FoodIDFixes() {
  return kFoodIDFixes;
}

void BugFixes::MigrateFoodIDs(SaveDataManager& save) {
  const int current = save.CurrentFoodID();
  if (current > kLastOldFoodID) return;
  const auto found =
      std::find_if(kFoodIDFixes.begin(), kFoodIDFixes.end(),
                   [current](const auto& fix) { return fix.incorrectID == current; });
  if (found == kFoodIDFixes.end()) return;

  engine::PreferenceStore& store = save.Store();
  for (const FoodIDFixDatum& fix : kFoodIDFixes) {
    const std::string oldKey = save_keys::FoodUnlocked(fix.incorrectID);
    // A key that is gone was migrated by an earlier, interrupted run; copying
    // its "false" default would lock the food again.
    if (!store.HasKey(oldKey)) continue;
    save.SetFoodUnlocked(fix.correctID, save.GetFoodUnlocked(fix.incorrectID));
    store.DeleteKey(oldKey);
  }
  // Written last and without onFoodChanged: until this write, a rerun finds
  // the old current food and finishes the job.
  store.SetInt(save_keys::kCurrentFoodID, found->correctID);
}

void BugFixes::MigrateLanguage(SaveDataManager& save) {
  engine::PreferenceStore& store = save.Store();
  if (!store.HasKey(save_keys::kOldCurrentLanguageID)) return;
  store.DeleteKey(save_keys::kOldCurrentLanguageID);
  save.SetCurrentLanguageName("English");
}

void BugFixes::RunMigrations(SaveDataManager& save) {
  MigrateFoodIDs(save);
  MigrateLanguage(save);
}

void BugFixes::OnStart() {
  if (SaveDataManager* save = SaveDataManager::SceneInstance()) {
    RunMigrations(*save);
  } else {
    GetEngine().GetLog().Error("save: no SaveDataManager in the loaded scenes; nothing migrated");
  }
  onBugsFixed.Invoke();
}

}  // namespace game
