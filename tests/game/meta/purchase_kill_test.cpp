// A shop purchase killed with SIGKILL at any moment: the store never holds a
// character unlocked without its coins paid, and at most the one purchase
// in flight has paid without its unlock.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "engine/base/log.h"
#include "engine/base/random.h"
#include "engine/prefs/preference_store.h"
#include "game/core/save_data_manager.h"
#include "game/meta/shop_purchase.h"
#include "tests/support/scratch_dir.h"

namespace game {
namespace {

constexpr int kStartCoins = 1000000;
constexpr int kPrice = 10;

// The child: buys characters 1, 2, 3, ... one after another, forever, one
// purchase a frame (the store writes a frame's saves when the frame ends).
[[noreturn]] void RunBuyer(const std::string& path) {
  engine::Log log;
  log.SetConsoleEnabled(false);
  auto store = engine::PreferenceStore::Open(path, log);
  SaveDataManager save;
  save.Bind(*store, log, nullptr);
  for (int id = 1;; ++id) {
    if (save.GetCharacterUnlocked(id)) continue;
    if (BuyCharacter(save, id, kPrice) != SpendResult::Spent) _exit(2);
    store->EndFrame();
  }
}

TEST(PurchaseKillTest, AKilledPurchaseNeverUnlocksWithoutPaying) {
  test_support::ScratchDir dir("purchase-kill");
  const std::string path = (dir.Path() / "prefs.db").string();
  engine::Random random(20261226);
  engine::Log log;
  log.SetConsoleEnabled(false);
  {
    // The starting coins are on disk before the first buyer runs, so a kill
    // can never land before them.
    auto store = engine::PreferenceStore::Open(path, log);
    SaveDataManager save;
    save.Bind(*store, log, nullptr);
    save.SetNumberOfPlayerCoins(kStartCoins);
    ASSERT_TRUE(store->Flush());
  }
  int boughtBefore = 0;
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE("kill " + std::to_string(round));
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) RunBuyer(path);
    std::this_thread::sleep_for(std::chrono::microseconds(random.Range(2000, 60000)));
    ASSERT_EQ(kill(child, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the buyer stopped by itself: " << WEXITSTATUS(status);

    auto store = engine::PreferenceStore::Open(path, log);
    SaveDataManager save;
    save.Bind(*store, log, nullptr);
    // The unlocked characters are 1 .. n with no gap, and the coins paid for
    // n of them or for one more (paid, killed before its unlock).
    int unlocked = 0;
    while (save.GetCharacterUnlocked(unlocked + 1)) ++unlocked;
    for (int id = unlocked + 2; id < unlocked + 10; ++id)
      EXPECT_FALSE(save.GetCharacterUnlocked(id));
    const int paidFor = (kStartCoins - save.NumberOfPlayerCoins()) / kPrice;
    EXPECT_EQ((kStartCoins - save.NumberOfPlayerCoins()) % kPrice, 0);
    EXPECT_GE(paidFor, unlocked) << "a character unlocked without its coins";
    EXPECT_LE(paidFor, unlocked + 1 + (round > 0 ? round : 0))
        << "more than the purchase in flight lost its unlock";
    EXPECT_GE(unlocked, boughtBefore);
    boughtBefore = unlocked;
  }
  EXPECT_GT(boughtBefore, 0) << "the buyer hardly ever got to buy";
}

}  // namespace
}  // namespace game
