// The character and food shops as the main menu shows them: their authored
// panels on the game's canvas, over the game's own content, a save in
// memory and the local ad service.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/assets/templates.h"
#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/services/ad_service.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_event_system.h"
#include "game/character/character_levels_data.h"
#include "game/core/asset_accessor.h"
#include "game/core/game_events.h"
#include "game/core/game_settings.h"
#include "game/core/save_data_manager.h"
#include "game/meta/character_selection_option.h"
#include "game/meta/character_selection_screen_controller.h"
#include "game/meta/food_selection_option.h"
#include "game/meta/food_selection_panel.h"
#include "game/meta/random_character_selection_ui.h"
#include "game/services/ad_manager.h"
#include "game/services/rv_datum.h"
#include "game/ui/coin_collection_anim_ui.h"
#include "game/ui/localization_manager.h"
#include "game/world/food_data.h"
#include "tests/game/meta/meta_scene_test.h"

namespace game {
namespace {

using UnlockType = CharacterSelectionOption::UnlockTypeEnum;

// These prices repeat what the shipped settings hold; a change to the authored content has to be
// made here too.
constexpr int kCommonPrice = 500;
constexpr int kRarePrice = 2000;
constexpr int kFoodPrice = 750;
constexpr int kBlaze = 4;        // rare, only through progression, second in the schedule
constexpr int kFirstFood = 301;  // always unlocked
constexpr int kNextFood = 302;   // first in the schedule

// Drives the shops mostly as a player does, through taps at screen positions, and checks the save,
// the tiles and the traced events.
class ShopsTest : public MetaSceneTest {
 protected:
  ShopsTest() : MetaSceneTest("shops") {}

  // Starts one engine with both shops on the canvas. Table tests call it once per case and shut
  // the engine down in between.
  void Boot() {
    GameDef def = ShippedContentDef();
    engine::AdServiceDef ads;
    // Long enough for a test to act while the video is out, and over well within the 60 frames the
    // payout test steps.
    ads.rewardedVideoSeconds = 0.5f;
    def.adService = ads;
    // Keeps only the event names, in the order raised, which is what the order checks compare.
    def.trace = [this](const std::string& event, const std::string&) { events.push_back(event); };
    ConnectEngine(std::move(def));
    // The input and the UI event system each keep their own screen size; they are given the same
    // one so that tap positions mean the same to both.
    engine->GetModule<engine::Input>()->SetScreenSize({1080.0f, 1920.0f});
    ui = engine->GetModule<engine::UiEventSystem>();
    ui->SetScreenSize({1080.0f, 1920.0f});
    adService = engine->GetModule<engine::AdService>();
    CreateLoadingScene();
    // A failed ASSERT in CreateLoadingScene ends only that function; going on would use settings
    // that did not load.
    if (HasFatalFailure()) return;
    engine::Scene& game = CreateMetaGameScene();
    localization = &game.CreateObject("LocalizationManager").AddComponent<LocalizationManager>();
    // As the level start leaves it: the first character and food unlocked.
    save->SetCharacterUnlocked(1, true);
    save->SetCurrentCharacterID(1);
    save->SetFoodUnlocked(kFirstFood, true);
    // The canvas has to exist before the panels, which are created as its children.
    canvas = templates->Instantiate("templates/ui/game_ui");
    ASSERT_NE(canvas, nullptr);
    characterShop = Panel("templates/ui/character_shop");
    foodShop = Panel("templates/ui/food_shop");
    Frames(2);
  }

  // The parent is given at creation, so the panel is under the canvas from the start and its paths
  // begin with the canvas, as in UI/CharacterShop.
  engine::GameObject* Panel(const char* path) {
    engine::InstantiateOptions options;
    options.parent = canvas;
    return templates->Instantiate(path, options);
  }

  void Frames(int n) { StepFrames(n); }

  // The two frames let the opened panel settle before tiles are read or tapped.
  void OpenCharacterShop() {
    characterShop->SetActive(true);
    Frames(2);
  }
  void OpenFoodShop() {
    foodShop->SetActive(true);
    Frames(2);
  }

  // Dereferences the panel without a check, so it may not be used once a test has destroyed the
  // panel or shut the engine down.
  CharacterSelectionScreenController& Shop() const {
    return *characterShop->GetComponent<CharacterSelectionScreenController>();
  }
  FoodSelectionPanel& Foods() const { return *foodShop->GetComponent<FoodSelectionPanel>(); }

  // Look the tile up again after a reopening instead of keeping the pointer, as PurchaseTable does
  // for each row and price.
  CharacterSelectionOption* Tile(int characterID) const { return Shop().FindOption(characterID); }
  // The placeholder tiles of the common tab.
  std::vector<CharacterSelectionOption*> Placeholders() const {
    std::vector<CharacterSelectionOption*> out;
    for (auto* tile : characterShop->Find("CommonPanel/Grid")
                          ->GetComponentsInChildren<CharacterSelectionOption>(true))
      if (tile->GetCharacterLevelsData()->IsDummy()) out.push_back(tile);
    return out;
  }
  // Null when no tile carries the food; empty references in the list are skipped.
  FoodSelectionOption* FoodTile(int foodID) const {
    for (const auto& ref : Foods().CurentFoodSelectionOptions())
      if (ref && ref->GetFoodData()->foodID == foodID) return ref.Get();
    return nullptr;
  }

  // Shown on its tile, whether or not the tile's tab is open.
  static bool Shown(const engine::Ref<engine::GameObject>& ref) {
    // Climbs from the element to its tile and fails at the first object switched off, the tile
    // included. It stops there, so a closed tab above the tile does not count. An empty reference,
    // or an element with no tile above it, is not shown.
    for (engine::GameObject* o = ref.Get(); o; o = o->Parent()) {
      if (!o->ActiveSelf()) return false;
      if (o->GetComponent<CharacterSelectionOption>() || o->GetComponent<FoodSelectionOption>())
        return true;
    }
    return false;
  }

  // A player's tap on a button's centre; true when the button got it.
  bool Tap(engine::Button* button) {
    if (!button) return false;
    // Brings the event system up to date first, so the hit test sees changes made since the last
    // frame.
    ui->Refresh();
    const glm::vec2 centre =
        button->Owner().GetComponent<engine::RectTransform>()->GetScreenRect().Center();
    // Asked before the tap, because the tap itself may change what lies at this point. The tap is
    // sent even when something else covers the button, as a finger would do.
    const bool reaches = ui->PressReceiverAt(centre) == &button->Owner();
    ui->Tap(centre);
    return reaches;
  }
  // Finds the button by its path and is true only for a real click; a button that is disabled
  // meanwhile gives false.
  bool Tap(const char* path) {
    return engine::PressButton(*ui, path) == engine::PressResult::Clicked;
  }

  // The events of interest since `from`, in order.
  std::vector<std::string> EventsSince(std::size_t from,
                                       const std::vector<std::string>& interesting) const {
    // `from` is the size of `events` taken just before the action under test. Other names are
    // dropped, while repeats stay, so an event raised twice shows up twice.
    std::vector<std::string> out;
    for (std::size_t i = from; i < events.size(); ++i)
      if (std::find(interesting.begin(), interesting.end(), events[i]) != interesting.end())
        out.push_back(events[i]);
    return out;
  }

  // Steps until no coin flies any more.
  void LandCoins() {
    // Gives the coins time to take off; checked at once, the count could still be 0 and the wait
    // would end before the flight began.
    Frames(2);
    StepUntil([] {
      CoinCollectionAnimUI* coins = FindCoinCollectionAnimUI();
      // With no coin animation in the scene there is nothing to wait for.
      return !coins || coins->NumberOfUncollectedCoins() == 0;
    });
    Frames(2);
  }

  // These pointers lead into the running engine: ShutdownEngine leaves them stale until the next
  // Boot sets them again.
  engine::UiEventSystem* ui = nullptr;
  engine::AdService* adService = nullptr;
  LocalizationManager* localization = nullptr;
  engine::GameObject* canvas = nullptr;
  engine::GameObject* characterShop = nullptr;
  engine::GameObject* foodShop = nullptr;
  // Filled by the trace and not emptied by Boot, so tests that count events over several engines
  // clear it themselves.
  std::vector<std::string> events;
};

TEST_F(ShopsTest, TabsHoldTheCharactersWithPlaceholdersAndOneVideoTile) {
  Boot();
  OpenCharacterShop();
  std::vector<int> common, rare;
  for (const auto& ref : Shop().CurrentCommonCharacterSelectionOptions())
    common.push_back(ref->GetCharacterLevelsData()->CharacterID());
  for (const auto& ref : Shop().CurrentRareCharacterSelectionOptions())
    rare.push_back(ref->GetCharacterLevelsData()->CharacterID());
  EXPECT_EQ(common, (std::vector<int>{1, 2, 3}));
  // The island characters 6 and 8 follow all the rare ones, which is why 7 stands before 6.
  EXPECT_EQ(rare, (std::vector<int>{4, 5, 7, 6, 8})) << "rare, then island characters";
  EXPECT_EQ(Placeholders().size(), 3u);
  EXPECT_EQ(Tile(1)->UnlockType(), UnlockType::Coins);
  EXPECT_EQ(Tile(2)->UnlockType(), UnlockType::Coins);
  EXPECT_EQ(Tile(3)->UnlockType(), UnlockType::RV) << "the last purchasable common character";
  EXPECT_EQ(Tile(kBlaze)->UnlockType(), UnlockType::ProgressionOnly);
  EXPECT_EQ(Tile(2)->costTexts[0]->text, "500");
  EXPECT_EQ(Tile(5)->costTexts[0]->text, "2000");
  EXPECT_TRUE(Shop().IsCommonTabOpen());
  EXPECT_TRUE(Shop().commonRandomUnlockButton->Owner().ActiveSelf());
  EXPECT_FALSE(Shop().rareRandomUnlockButton->Owner().ActiveSelf());

  // The shop opens on the tab of the current character.
  characterShop->SetActive(false);
  // The save is changed while the shop is hidden, since the tab is chosen on opening.
  save->SetCharacterUnlocked(6, true);
  save->SetCurrentCharacterID(6);
  OpenCharacterShop();
  EXPECT_FALSE(Shop().IsCommonTabOpen()) << "an island character lives in the rare tab";
  EXPECT_TRUE(Shop().rareRandomUnlockButton->Owner().ActiveSelf());
  EXPECT_FALSE(Shop().commonRandomUnlockButton->Owner().ActiveSelf());
  EXPECT_TRUE(Tap("UI/CharacterShop/CommonTabButton"));
  EXPECT_TRUE(Shop().IsCommonTabOpen());
}

// What each kind of tile shows while locked, and how its coin elements follow the coins.
TEST_F(ShopsTest, LockedTilesShowTheirWayToUnlock) {
  Boot();
  // One coin short of the price, so the shop opens with its coin tile not yet affordable.
  save->SetNumberOfPlayerCoins(kCommonPrice - 1);
  OpenCharacterShop();
  struct Case {
    const char* name;
    CharacterSelectionOption* tile;
    bool coinElement, island, video, progressionOnly, inProgress;
  };
  // The tiles are looked up once and stay valid here, because the shop remains open while the
  // coins change.
  const Case cases[] = {
      {"coins", Tile(2), true, false, false, false, false},
      {"video", Tile(3), false, false, true, false, false},
      {"island", Tile(6), false, true, false, false, false},
      {"progression only", Tile(kBlaze), false, false, false, true, false},
  };
  for (int coins : {kCommonPrice - 1, kCommonPrice}) {
    // No frame follows before the checks, so the tiles have to react within this call. Going from
    // 499 to 500 flips only the coin tile, as the exact price is already enough.
    save->SetNumberOfPlayerCoins(coins);
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + " with " + std::to_string(coins) + " coins");
      const CharacterSelectionOption& t = *c.tile;
      EXPECT_FALSE(Shown(t.unlockedUI));
      EXPECT_EQ(Shown(t.lockedNonIslandCoinAvailableUI), c.coinElement && coins >= kCommonPrice);
      EXPECT_EQ(Shown(t.lockedNonIslandCoinNotAvailableUI), c.coinElement && coins < kCommonPrice);
      EXPECT_EQ(Shown(t.lockedIslandUI), c.island);
      EXPECT_EQ(Shown(t.lockedNonIslandRVAvailableUI), c.video);
      EXPECT_FALSE(Shown(t.lockedNonIslandRVNotAvailableUI));
      EXPECT_EQ(Shown(t.progressionOnlyUI), c.progressionOnly);
      EXPECT_EQ(Shown(t.inProgressUI), c.inProgress);
    }
  }
  for (CharacterSelectionOption* placeholder : Placeholders()) {
    EXPECT_FALSE(Shown(placeholder->lockedUI));
    EXPECT_FALSE(Shown(placeholder->unlockedUI));
  }
  // Once the food before it is in, Blaze is the next unlock: coming, not for sale.
  save->SetFoodUnlocked(kNextFood, true);
  // The food unlock went straight to the save, so the tile is redrawn by hand before it is read.
  Tile(kBlaze)->Redraw();
  EXPECT_TRUE(Shown(Tile(kBlaze)->inProgressUI));
  EXPECT_FALSE(Shown(Tile(kBlaze)->progressionOnlyUI));
  // The selected tile.
  EXPECT_TRUE(Shown(Tile(1)->themeSelectionIcon));
  EXPECT_EQ(Tile(1)->statusLabel->text, "SELECTED") << "in the player's language";
  EXPECT_FALSE(Shown(Tile(2)->themeSelectionIcon));
}

// Coins of price - 1, price and price + 1 on every kind of tile.
TEST_F(ShopsTest, PurchaseTable) {
  Boot();
  struct Case {
    const char* name;
    int characterID;  // 0: a placeholder
    int price;
    bool nextProgression;
    bool buys;
  };
  // The last five rows differ in why they refuse, but share the result: coins, lock and selection
  // stay as they were, even with enough coins.
  const Case cases[] = {
      {"common coins", 2, kCommonPrice, false, true},
      {"rare coins", 5, kRarePrice, false, true},
      {"video", 3, kCommonPrice, false, false},
      {"progression only", kBlaze, kRarePrice, false, false},
      {"next progression", kBlaze, kRarePrice, true, false},
      {"island", 6, kCommonPrice, false, false},
      {"placeholder", 0, kCommonPrice, false, false},
  };
  for (const Case& c : cases) {
    for (int delta : {-1, 0, 1}) {
      SCOPED_TRACE(std::string(c.name) + " with price " + (delta < 0 ? "- 1" : delta ? "+ 1" : ""));
      // Hidden while the save is prepared, so that the opening below starts from the finished
      // state.
      characterShop->SetActive(false);
      // The previous price may have bought this character. Only the row's own character is locked
      // again, so 2 and 5 stay owned in the later rows.
      if (c.characterID) save->SetCharacterUnlocked(c.characterID, false);
      // Decides which entry is next in the schedule: food 302 while it is locked, Blaze once it is
      // unlocked.
      save->SetFoodUnlocked(kNextFood, c.nextProgression);
      // Also makes the shop open on the common tab.
      save->SetCurrentCharacterID(1);
      const int coins = c.price + delta;
      save->SetNumberOfPlayerCoins(coins);
      OpenCharacterShop();
      CharacterSelectionOption* tile = c.characterID ? Tile(c.characterID) : Placeholders()[0];
      ASSERT_NE(tile, nullptr);
      // A rare or island tile sits on the closed tab and could not be hit by a tap; placeholders
      // are on the common tab, which is already open.
      if (tile != Placeholders()[0] && !tile->Owner().ActiveInHierarchy()) {
        // On the other tab: the player opens it first.
        ASSERT_TRUE(Tap("UI/CharacterShop/RareTabButton"));
      }
      // Taken after the opening and the tab change, so only events of the purchase itself are
      // compared.
      const std::size_t from = events.size();
      const int videosBefore = adService->RewardedVideoRequestCount();
      // The tap has to arrive in the refused rows too; otherwise an unchanged save would prove
      // nothing about the refusal.
      EXPECT_TRUE(Tap(tile->Button()));
      const bool bought = c.buys && delta >= 0;
      EXPECT_EQ(save->NumberOfPlayerCoins(), bought ? coins - c.price : coins);
      if (c.characterID) {
        EXPECT_EQ(save->GetCharacterUnlocked(c.characterID), bought);
      }
      EXPECT_EQ(save->CurrentCharacterID(), bought ? c.characterID : 1);
      // The coins go first, then the unlock, then the selection, so listeners of the unlock
      // already see the price paid. A refused tap raises none of the three.
      const std::vector<std::string> order =
          bought ? std::vector<std::string>{"onPlayerCoinsUpdated", "onCharacterUnlocked",
                                            "onCharacterChanged"}
                 : std::vector<std::string>{};
      EXPECT_EQ(
          EventsSince(from, {"onPlayerCoinsUpdated", "onCharacterUnlocked", "onCharacterChanged"}),
          order);
      // Only the video tile asks for a video, and it does so at each coin count, even when the
      // coins would cover the price.
      EXPECT_EQ(adService->RewardedVideoRequestCount() - videosBefore, c.characterID == 3 ? 1 : 0);
      if (c.characterID == 3) {
        // Ends the request without a reward, so the character stays locked and the next coin count
        // can ask for a video again.
        adService->CloseAd();  // the player closes it before the reward
        Frames(2);
      }
    }
  }
}

TEST_F(ShopsTest, TheVideoTileUnlocksOnItsRewardOnly) {
  Boot();
  OpenCharacterShop();
  CharacterSelectionOption* tile = Tile(3);
  ASSERT_TRUE(Tap(tile->Button()));
  EXPECT_TRUE(tile->IsWaitingForVideo());
  EXPECT_FALSE(tile->Button()->interactable) << "no second request while one is out";
  // Another offer's reward grants nothing here.
  RVDatum other{RewardedVideoType::EndCoinsMultiplier, "box_qzrv"};
  // The event is raised while the tile waits, and only its type and placement show that it belongs
  // to someone else.
  AdManager::SceneInstance()->onRewardedVideoAdRewarded.Invoke(&other);
  EXPECT_FALSE(save->GetCharacterUnlocked(3));
  // Steps until the service's own video reaches its reward, with a limit so a missing reward fails
  // instead of hanging.
  ASSERT_TRUE(StepUntil([&] { return save->GetCharacterUnlocked(3); }, 120));
  EXPECT_EQ(save->CurrentCharacterID(), 3);
  // The video replaces the price and pays no coins on top.
  EXPECT_EQ(save->NumberOfPlayerCoins(), 0);
}

TEST_F(ShopsTest, TileTextsFollowThePlayersLanguage) {
  Boot();
  OpenCharacterShop();
  EXPECT_EQ(Tile(1)->nameText->text, "Chompy");
  EXPECT_EQ(Tile(7)->nameText->text, "Zappy");
  EXPECT_EQ(Tile(2)->statusLabel->text, "OWNED");
  save->SetCurrentLanguageName("Chinese");
  // The shop stays open: one frame after the change the texts have to be in the new language
  // without a reopening.
  Frames(1);
  EXPECT_EQ(Tile(1)->nameText->text, "大嘴");
  EXPECT_EQ(Tile(1)->statusLabel->text, "已选择");
  EXPECT_EQ(engine::FindWidget<engine::Text>(*engine, "UI/CharacterShop/Title")->text, "角色");
}

// With 3 skins unlocked the index runs over 0 to 2 and wraps, so four taps from 0 give 1, 2, 0, 1.
TEST_F(ShopsTest, TappingTheSelectedCharacterCyclesItsSkins) {
  Boot();
  save->SetNumberOfCharacterSkinsUnlocked(1, 3);
  OpenCharacterShop();
  EXPECT_TRUE(Shown(Tile(1)->changeSkinIcon));
  std::vector<int> skins;
  for (int i = 0; i < 4; ++i) {
    ASSERT_TRUE(Tap(Tile(1)->Button()));
    skins.push_back(save->GetCurrentCharacterSkinIndex(1));
  }
  EXPECT_EQ(skins, (std::vector<int>{1, 2, 0, 1}));
  // An unlocked, not selected character is selected by a tap.
  save->SetCharacterUnlocked(2, true);
  // The first tap on a character that is not current only selects it; its skin index stays 0.
  ASSERT_TRUE(Tap(Tile(2)->Button()));
  EXPECT_EQ(save->CurrentCharacterID(), 2);
  EXPECT_EQ(save->GetCurrentCharacterSkinIndex(2), 0);
}

// The roulette over the rare tab, with Blaze as the next progression unlock,
// at 60 frames a second.
TEST_F(ShopsTest, RouletteRunsAboutFourSecondsAndNeverPicksTheNextProgressionCharacter) {
  for (unsigned seed : {1u, 2u, 3u, 4u, 5u, 6u}) {
    SCOPED_TRACE(seed);
    events.clear();
    // Has to be set before Boot, which starts the engine that draws from it. Several seeds make it
    // likelier that a wrong pick would show.
    engineDef.randomSeed = seed;
    Boot();
    // With food 302 in, Blaze becomes the next unlock and has to be left out of the draw.
    save->SetFoodUnlocked(kNextFood, true);
    save->SetCurrentCharacterID(5);  // the shop opens on the rare tab
    // Owned already, so 5 is no candidate; what remains to be won is 7, 6 or 8.
    save->SetCharacterUnlocked(5, true);
    // After the price of 2000 there are 2500 left, enough for another unlock, so the refusals
    // below cannot come from a lack of coins.
    save->SetNumberOfPlayerCoins(kRarePrice + 2500);
    OpenCharacterShop();
    ASSERT_FALSE(Shop().IsCommonTabOpen());
    ASSERT_TRUE(Tap("UI/CharacterShop/RandomRareButton"));
    RandomCharacterSelectionUI* roulette = Shop().Roulette();
    ASSERT_NE(roulette, nullptr);
    EXPECT_EQ(save->NumberOfPlayerCoins(), 2500) << "paid before the spin";
    EXPECT_FALSE(Shop().closePanelButton->interactable);
    EXPECT_FALSE(Shop().commonButtons[0]->interactable);
    // While it spins a direct purchase and a second random unlock do nothing.
    Frames(30);
    EXPECT_FALSE(Tap("UI/CharacterShop/RandomRareButton"));
    // Calls the handler directly, past the disabled buttons, so the shop itself has to refuse
    // while the roulette runs.
    Tile(7)->OnClicked();
    EXPECT_EQ(save->NumberOfPlayerCoins(), 2500);
    // The roulette removes itself once it has delivered: watch it through a Ref.
    engine::Ref<RandomCharacterSelectionUI> spinning(roulette);
    // Starts at 30 for the frames already stepped above.
    int frames = 30;
    int switches = roulette->NumberOfSwitches();
    // Ends when the roulette is gone, has delivered or has run for 600 frames, so one that gets
    // stuck fails the limits below instead of hanging.
    while (spinning && !spinning->HasDelivered() && frames < 600) {
      Frames(1);
      ++frames;
      // Copied while the roulette still exists, because it cannot be asked any more once it has
      // removed itself.
      if (spinning) switches = spinning->NumberOfSwitches();
    }
    EXPECT_GE(switches, 16);
    EXPECT_LE(switches, 21);
    // At 60 frames a second 234 to 252 frames are 3.9 to 4.2 seconds.
    EXPECT_GE(frames, 234);
    EXPECT_LE(frames, 252);
    std::vector<int> unlocked;
    for (int id : {kBlaze, 7, 6, 8})
      if (save->GetCharacterUnlocked(id)) unlocked.push_back(id);
    // Exactly one new character: none would mean paid for nothing, two a double delivery.
    ASSERT_EQ(unlocked.size(), 1u);
    EXPECT_NE(unlocked[0], kBlaze);
    EXPECT_EQ(save->CurrentCharacterID(), unlocked[0]);
    EXPECT_EQ(std::count(events.begin(), events.end(), "onCharacterRandomUnlockCompleted"), 1);
    EXPECT_TRUE(Shop().closePanelButton->interactable);
    // The next seed boots a new engine on the same fixture.
    ShutdownEngine();
  }
}

// The price is taken at the start, so whatever cuts the spin short has to hand over one character
// at once, select it and raise the completed event a single time.
TEST_F(ShopsTest, RouletteInterruptedBeforeItsPickDeliversAtOnce) {
  enum class Stop { HidePanel, HidePanelBeforeFirstFrame, DestroyPanel, Quit };
  for (Stop stop :
       {Stop::HidePanel, Stop::HidePanelBeforeFirstFrame, Stop::DestroyPanel, Stop::Quit}) {
    SCOPED_TRACE(static_cast<int>(stop));
    events.clear();
    Boot();
    // Exactly one price, so the final 0 shows that it was taken and not given back.
    save->SetNumberOfPlayerCoins(kCommonPrice);
    OpenCharacterShop();
    Shop().UnlockRandomCommonCharacter();
    ASSERT_TRUE(Shop().IsRandomUnlockRunning());
    // One second into a spin of about four, so the pick is still open; the other case stops it
    // before any frame has run.
    if (stop != Stop::HidePanelBeforeFirstFrame) Frames(60);
    switch (stop) {
      case Stop::HidePanel:
      case Stop::HidePanelBeforeFirstFrame:
        // No frame follows, so the delivery has to happen while the panel is being hidden.
        characterShop->SetActive(false);
        break;
      case Stop::DestroyPanel:
        engine->Destroy(*characterShop);
        // The destruction gets one frame to take effect before the save is checked.
        Frames(1);
        break;
      case Stop::Quit:
        engine->Quit();
        break;
    }
    // Only 2 and 3 are locked in the common tab; the check after this one rules out that both were
    // delivered.
    const int picked = save->GetCharacterUnlocked(2) ? 2 : save->GetCharacterUnlocked(3) ? 3 : 0;
    EXPECT_NE(picked, 0) << "paid, so delivered";
    EXPECT_FALSE(save->GetCharacterUnlocked(2) && save->GetCharacterUnlocked(3));
    EXPECT_EQ(save->CurrentCharacterID(), picked);
    EXPECT_EQ(save->NumberOfPlayerCoins(), 0);
    EXPECT_EQ(std::count(events.begin(), events.end(), "onCharacterRandomUnlockCompleted"), 1);
    // Reopens only where the panel still exists and the engine goes on, to see that the
    // interrupted spin left no button disabled.
    if (stop == Stop::HidePanel) {
      OpenCharacterShop();
      EXPECT_FALSE(Shop().IsRandomUnlockRunning());
      EXPECT_TRUE(Shop().closePanelButton->interactable);
      EXPECT_TRUE(Shop().rewardVideoButton->interactable);
    }
    ShutdownEngine();
  }
}

// First a locked character but one coin too few, then enough coins but nothing left to win:
// neither starts a spin, and the coins stay.
TEST_F(ShopsTest, ARandomUnlockWithNothingLockedOrTooFewCoinsDoesNothing) {
  Boot();
  save->SetNumberOfPlayerCoins(kCommonPrice - 1);
  OpenCharacterShop();
  Shop().UnlockRandomCommonCharacter();
  EXPECT_FALSE(Shop().IsRandomUnlockRunning());
  save->SetCharacterUnlocked(2, true);
  save->SetCharacterUnlocked(3, true);
  save->SetNumberOfPlayerCoins(kCommonPrice);
  Frames(2);
  Shop().UnlockRandomCommonCharacter();
  EXPECT_FALSE(Shop().IsRandomUnlockRunning());
  EXPECT_EQ(save->NumberOfPlayerCoins(), kCommonPrice);
}

// A video that could not be shown, then one watched to its reward: each shop
// pays once.
TEST_F(ShopsTest, AFailedShowThenARewardedOnePaysOnce) {
  // One shop with its video button, the offer type its events carry and which panel to open.
  struct Case {
    const char* name;
    const char* button;
    RewardedVideoType type;
    bool food;
  };
  const Case cases[] = {
      {"character shop", "UI/CharacterShop/VideoButton", RewardedVideoType::CharSelectExtraCoins,
       false},
      {"food shop", "UI/FoodShop/VideoButton", RewardedVideoType::FoodSelectExtraCoins, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Boot();
    if (c.food)
      OpenFoodShop();
    else
      OpenCharacterShop();
    ASSERT_TRUE(Tap(c.button));
    EXPECT_FALSE(Tap(c.button)) << "not pressable while the request is out";
    RVDatum failed{c.type, "shop_qzrv"};
    // Raised by hand while the service still plays the video, so the shop takes the show as
    // failed.
    AdManager::SceneInstance()->onRewardedVideoAdShowFailedEvent.Invoke(&failed);
    // Ends the service's own video as well; left running, it could still reach its reward and blur
    // the count.
    adService->CloseAd();
    Frames(3);
    EXPECT_EQ(save->NumberOfPlayerCoins(), 0);
    ASSERT_TRUE(Tap(c.button)) << "a failed show gives the button back";
    // About a second, twice the length of the video, so the reward is in before the coins are
    // waited for.
    Frames(60);
    LandCoins();
    // Exactly one payout: the failed request must not leave a listener behind that would pay a
    // second time.
    EXPECT_EQ(save->NumberOfPlayerCoins(), settings->CoinsPerRewardVideo());
    ShutdownEngine();
  }
}

TEST_F(ShopsTest, ShowingAndHidingTheShopsAddsNoListeners) {
  Boot();
  OpenCharacterShop();
  OpenFoodShop();
  // Counted after both shops have been open once, so listeners added by the first opening are part
  // of the base.
  const int unlocked = hub->onCharacterUnlocked.ListenerCount();
  const int opened = hub->onCharacterSelectionPanelOpened.ListenerCount();
  const int coins = hub->onPlayerCoinsUpdated.ListenerCount();
  // Ten rounds make even one listener left behind per opening show up as ten too many.
  for (int i = 0; i < 10; ++i) {
    characterShop->SetActive(false);
    foodShop->SetActive(false);
    Frames(1);
    OpenCharacterShop();
    OpenFoodShop();
  }
  EXPECT_EQ(hub->onCharacterUnlocked.ListenerCount(), unlocked);
  EXPECT_EQ(hub->onCharacterSelectionPanelOpened.ListenerCount(), opened);
  EXPECT_EQ(hub->onPlayerCoinsUpdated.ListenerCount(), coins);
  // The nine tiles are replaced, not added to, by each reopening.
  EXPECT_EQ(Foods().CurentFoodSelectionOptions().size(), 9u);
}

TEST_F(ShopsTest, FoodShopSellsAtTheFlatPriceButNotTheNextProgressionFood) {
  Boot();
  // Exactly one food's price, so the first purchase leaves nothing for a second.
  save->SetNumberOfPlayerCoins(kFoodPrice);
  OpenFoodShop();
  ASSERT_EQ(Foods().CurentFoodSelectionOptions().size(), 9u);
  EXPECT_TRUE(Shown(FoodTile(kFirstFood)->themeSelectionIcon));
  FoodSelectionOption* coming = FoodTile(kNextFood);
  EXPECT_TRUE(Shown(coming->inProgressUI));
  EXPECT_FALSE(Shown(coming->lockedUI));
  // The tap reaches the tile and the coins would suffice, so the refusal comes only from its place
  // in the schedule.
  EXPECT_TRUE(Tap(coming->Button()));
  EXPECT_FALSE(save->GetFoodUnlocked(kNextFood)) << "coming with progression, whatever the coins";
  EXPECT_EQ(save->NumberOfPlayerCoins(), kFoodPrice);

  // Food 305 is not in the schedule, so coins can buy it.
  FoodSelectionOption* tile = FoodTile(305);
  EXPECT_TRUE(Shown(tile->lockedCoinAvailableUI));
  EXPECT_EQ(tile->costTexts[0]->text, "750");
  const std::size_t from = events.size();
  ASSERT_TRUE(Tap(tile->Button()));
  EXPECT_TRUE(save->GetFoodUnlocked(305));
  EXPECT_EQ(save->CurrentFoodID(), 305);
  EXPECT_EQ(save->NumberOfPlayerCoins(), 0);
  // The payment comes before the change of food, as in the character shop.
  EXPECT_EQ(EventsSince(from, {"onPlayerCoinsUpdated", "onFoodChanged"}),
            (std::vector<std::string>{"onPlayerCoinsUpdated", "onFoodChanged"}));
  // The purchase has left 0 coins, and the other tiles show it without a reopening.
  EXPECT_TRUE(Shown(FoodTile(306)->lockedCoinNotAvailableUI));
  ASSERT_TRUE(Tap(FoodTile(306)->Button()));
  EXPECT_FALSE(save->GetFoodUnlocked(306));
  // An unlocked food is selected by a tap; reopening rebuilds from the save.
  ASSERT_TRUE(Tap(FoodTile(kFirstFood)->Button()));
  EXPECT_EQ(save->CurrentFoodID(), kFirstFood);
  foodShop->SetActive(false);
  // Written while the shop is hidden, so the tile can only learn of it from the save when the shop
  // opens again.
  save->SetFoodUnlocked(307, true);
  OpenFoodShop();
  EXPECT_TRUE(Shown(FoodTile(307)->unlockedUI));
}

}  // namespace
}  // namespace game
