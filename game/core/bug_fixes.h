#pragma once
// BugFixes: migrates save data written by older versions of the game, in
// its first frame, before the game scene is loaded; then raises onBugsFixed
// (the loader loads the game scene on it). A component of the loading scene.
//
// The migrations run at every start and do nothing once the data is new.
// Each step is safe to repeat after an interruption (a kill between two
// writes): an old flag is copied only while its old key still exists.
#include <span>

#include "engine/core/component.h"
#include "engine/core/event_wrapper.h"

namespace game {

class SaveDataManager;

class BugFixes : public engine::Component {
 public:
  struct FoodIDFixDatum {
    int incorrectID = 0;  // the food's ID in older versions
    int correctID = 0;    // its ID now
    int IncorrectID() const { return incorrectID; }
    int CorrectID() const { return correctID; }
  };

  engine::EventWrapper<> onBugsFixed;

  // The old-to-new food IDs, in the order they are migrated.
  static std::span<const FoodIDFixDatum> FoodIDFixes();

  // Runs both migrations on this save, in order (food IDs, then language).
  static void RunMigrations(SaveDataManager& save);
  // Food IDs: when the current food has an old ID, every old unlock flag
  // moves to its new ID and the current food takes its new ID.
  static void MigrateFoodIDs(SaveDataManager& save);
  // Language: the old numeric language setting gives way to "English".
  static void MigrateLanguage(SaveDataManager& save);

  // The first frame: migrate the loading scene's save, then raise onBugsFixed
  // (also when there is no save to migrate, so the game still loads).
  void OnStart() override;
};

}  // namespace game
