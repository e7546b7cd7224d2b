/*
 * Checks the migrations that carry old saves over to the new food IDs and language setting. The
 * tests fill an in-memory preference store, run BugFixes either directly through RunMigrations or
 * as a component in a stepped engine, and compare the whole store afterwards. The store, the save
 * manager bound to it and the session event trace are shared through the fixture, so a test that
 * swaps the store must bind the manager again.
 */
#include "game/core/bug_fixes.h"

#include <map>
#include <string>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "game/core/game_events.h"
#include "game/core/save_data_manager.h"

namespace game {
namespace {

using Value = std::variant<int, std::string>;
using Store = std::map<std::string, Value>;

// The alternative held by the variant picks the preference kind, so a test states the kind by the
// literal it writes.
void Fill(engine::PreferenceStore& store, const Store& values) {
  for (const auto& [key, value] : values) {
    if (const int* i = std::get_if<int>(&value))
      store.SetInt(key, *i);
    else
      store.SetString(key, std::get<std::string>(value));
  }
}

// Reads each key by its stored kind. A number saved as text therefore compares unequal to the same
// number saved as an int, and a key left behind or dropped shows up as a difference between the
// maps.
Store Read(const engine::PreferenceStore& store) {
  Store out;
  for (const std::string& key : store.Keys()) {
    if (store.KindOf(key) == engine::PreferenceKind::Int)
      out[key] = store.GetInt(key, 0);
    else
      out[key] = store.GetString(key, "");
  }
  return out;
}

class BugFixesTest : public ::testing::Test {
 protected:
  BugFixesTest()
      : store(engine::PreferenceStore::OpenInMemory(storeLog)),
        e({.logToConsole = false}),
        capture(e.GetLog()) {
    auto& loading = e.Scenes().CreateScene("2_Loading");
    save = &loading.CreateObject("SaveData").AddComponent<SaveDataManager>();
    session = &loading.CreateObject("Session").AddComponent<GameSessionEvents>();
    // No settings: the default current food is 0 here, which no entry matches.
    save->Bind(*store, e.GetLog(), nullptr);
    // The trace keeps only event names, in the order they were raised.
    session->SetTrace(
        [this](const std::string& name, const std::string&) { events.push_back(name); });
  }

  // The store outlives the engine: the manager writes the quit time when its scene goes.
  engine::Log storeLog;
  // Members are destroyed in reverse order, so the engine goes first, then this store, then the
  // log it was opened with.
  std::unique_ptr<engine::PreferenceStore> store;
  engine::Engine e;
  engine::LogCapture capture;
  SaveDataManager* save = nullptr;
  GameSessionEvents* session = nullptr;
  std::vector<std::string> events;
};

TEST_F(BugFixesTest, MigrationsTurnOldStoresIntoNewOnes) {
  // The after store is the complete expected content, not just the changed keys.
  struct Case {
    const char* name;
    Store before;
    Store after;
    std::vector<std::string> sessionEvents;
  };
  // The current ID decides whether foods migrate: 204 is the sixth entry of the table, so it
  // becomes 306, and the flags follow the same table (206 is third, so its 0 moves to 303). With
  // 301 or 210 as the current ID even Food201Unlocked stays. In the interrupted case
  // Food201Unlocked is already gone; treating it as 0 and writing that to 301 would lock the food
  // again. That case also needs the current ID to change after the flags, or a rerun would see a
  // new ID and stop.
  const std::vector<Case> cases = {
      {"current food 204: every old flag moves, 306 becomes current",
       {{"CurrentFoodID", 204},
        {"Food201Unlocked", 1},
        {"Food204Unlocked", 1},
        {"Food206Unlocked", 0},
        {"Food209Unlocked", 1},
        {"NumberOfPlayerCoins", 77}},
       {{"CurrentFoodID", 306},
        {"Food301Unlocked", 1},
        {"Food306Unlocked", 1},
        {"Food303Unlocked", 0},
        {"Food309Unlocked", 1},
        {"NumberOfPlayerCoins", 77}},
       {}},
      {"current food 207 maps to 307",
       {{"CurrentFoodID", 207}, {"Food207Unlocked", 1}, {"Food205Unlocked", 1}},
       {{"CurrentFoodID", 307}, {"Food307Unlocked", 1}, {"Food305Unlocked", 1}},
       {}},
      {"current food already new: nothing happens",
       {{"CurrentFoodID", 301}, {"Food201Unlocked", 1}},
       {{"CurrentFoodID", 301}, {"Food201Unlocked", 1}},
       {}},
      {"current food in no entry: nothing happens",
       {{"CurrentFoodID", 210}, {"Food201Unlocked", 1}},
       {{"CurrentFoodID", 210}, {"Food201Unlocked", 1}},
       {}},
      {"an interrupted run finishes without locking migrated foods",
       // The earlier run moved 201 and 202 and was killed before the rest.
       {{"CurrentFoodID", 203},
        {"Food301Unlocked", 1},
        {"Food302Unlocked", 1},
        {"Food203Unlocked", 1}},
       {{"CurrentFoodID", 304},
        {"Food301Unlocked", 1},
        {"Food302Unlocked", 1},
        {"Food304Unlocked", 1}},
       {}},
      {"the old language setting gives way to English",
       {{"CurrentLanguageID", 3}, {"CurrentLanguageName", std::string("Chinese")}},
       {{"CurrentLanguageName", std::string("English")}},
       {"onLanguageUpdated"}},
      {"without the old language setting the language stays",
       {{"CurrentLanguageName", std::string("Chinese")}},
       {{"CurrentLanguageName", std::string("Chinese")}},
       {}},
      {"a fresh save stays empty", {}, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The assignment frees the store the manager was bound to, so the new Bind has to come before
    // anything else uses the manager.
    store = engine::PreferenceStore::OpenInMemory(storeLog);
    save->Bind(*store, e.GetLog(), nullptr);
    Fill(*store, c.before);
    // Events of the previous case would otherwise count towards this one.
    events.clear();
    BugFixes::RunMigrations(*save);
    EXPECT_EQ(Read(*store), c.after);
    EXPECT_EQ(events, c.sessionEvents);
    // Running again at the next start changes nothing.
    BugFixes::RunMigrations(*save);
    EXPECT_EQ(Read(*store), c.after);
  }
}

// A live GameEvents hub is needed for this to prove anything: with its trace set, a migration that
// announced the food change would leave a name in the list.
TEST_F(BugFixesTest, FoodMigrationRaisesNoFoodEvent) {
  auto& game = e.Scenes().CreateScene("2_Game");
  auto& hub = game.CreateObject("GameEvents").AddComponent<GameEvents>();
  std::vector<std::string> raised;
  hub.SetTrace([&](const std::string& name, const std::string&) { raised.push_back(name); });
  store->SetInt("CurrentFoodID", 202);
  BugFixes::RunMigrations(*save);
  EXPECT_EQ(save->CurrentFoodID(), 302);
  EXPECT_TRUE(raised.empty());
}

// The position in the table gives the new ID, 301 plus the index, and the old IDs are not in
// numeric order. For example 206 is at index 2 and maps to 303, while 203 at index 3 maps to 304.
// Reordering the entries would hand players different foods.
TEST_F(BugFixesTest, TheTableMapsEachOldIdOnce) {
  const auto fixes = BugFixes::FoodIDFixes();
  ASSERT_EQ(fixes.size(), 9u);
  const int expectedOld[] = {201, 202, 206, 203, 205, 204, 207, 208, 209};
  for (std::size_t i = 0; i < fixes.size(); ++i) {
    EXPECT_EQ(fixes[i].IncorrectID(), expectedOld[i]);
    EXPECT_EQ(fixes[i].CorrectID(), 301 + static_cast<int>(i));
  }
}

TEST_F(BugFixesTest, FirstFrameMigratesThenRaisesOnBugsFixed) {
  store->SetInt("CurrentFoodID", 201);
  auto& fixes =
      e.Scenes().SceneByName("2_Loading")->CreateObject("BugFixes").AddComponent<BugFixes>();
  int done = 0;
  fixes.onBugsFixed.AddListener(nullptr, [&] {
    ++done;
    // Checked inside the listener, because after the step the ID would be 301 whichever of the two
    // came first.
    EXPECT_EQ(save->CurrentFoodID(), 301) << "migrated before the event";
  });
  e.Step(0.02f);
  EXPECT_EQ(done, 1);
  // A second frame shows that the work is tied to the first one and the event is not raised again.
  e.Step(0.02f);
  EXPECT_EQ(done, 1);
}

TEST_F(BugFixesTest, WithoutASaveStoreTheGameStillLoads) {
  // The manager is destroyed and a frame is stepped before BugFixes exists, so its first frame
  // finds no manager. It must log one error and still raise the event, or whatever waits for it
  // would never go on.
  e.Destroy(save->Owner());
  e.Step(0.02f);
  auto& fixes =
      e.Scenes().SceneByName("2_Loading")->CreateObject("BugFixes").AddComponent<BugFixes>();
  int done = 0;
  fixes.onBugsFixed.AddListener(nullptr, [&] { ++done; });
  e.Step(0.02f);
  EXPECT_EQ(done, 1);
  ASSERT_EQ(capture.Errors().size(), 1u);
  EXPECT_NE(capture.Errors()[0].find("no SaveDataManager"), std::string::npos);
}

}  // namespace
}  // namespace game
