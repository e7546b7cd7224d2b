// Sounds and haptics of a level, in the shipped game's own wiring: the game
// boots headless as the binary does, and the tests raise the game's events.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "app/game_app.h"
#include "engine/audio/audio.h"
#include "engine/core/engine.h"
#include "engine/haptics/haptics.h"
#include "engine/physics/collision.h"
#include "game/boss/boss.h"
#include "game/character/player_character.h"
#include "game/core/game_events.h"
#include "game/core/save_data_manager.h"
#include "game/flow/level_manager.h"
#include "game/presentation/audio_manager.h"
#include "game/presentation/haptics_manager.h"
#include "game/presentation/one_shot_audio_source.h"
#include "game/ui/ui_manager.h"
#include "game/world/obstacle.h"

namespace {

namespace fs = std::filesystem;

// Boots the real application headless in a temporary folder, raises events on the game's hub and
// compares the recorded clip names or haptic types with those expected. Boot has to run first,
// because the other helpers look their objects up in the running engine and hold no pointers of
// their own. Heard wraps one action between clearing and reading the recorder, so an expectation
// sees that action's clips alone. TearDown ends the game before its folder goes, and a test may
// call it itself to boot again.
class LevelSounds : public ::testing::Test {
 protected:
  // A failed ASSERT in here returns from Boot only, not from the test that called it, so tests
  // still check the pointers they go on to use.
  void Boot(bool hapticsSupported = true) {
    // The process id keeps test processes running side by side apart. A second Boot in one process
    // gets the same path, so the folder is emptied first and no save carries over.
    dir = fs::temp_directory_path() / ("chompion-sounds-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    app::AppOptions options;
    options.headless = true;
    options.dataDir = dir.string();
    game = std::make_unique<app::GameApp>(options);
    // Support is set between construction and Boot: the module already exists, and the game's
    // start-up then finds the right answer.
    game->GetEngine().GetModule<engine::Haptics>()->SetSupported(hapticsSupported);
    ASSERT_TRUE(game->Boot());
    // Waits at most 600 frames, ten seconds of game time, and stops once the audio manager exists.
    // If it never appears, the loop just ends and the ASSERT below reports it.
    for (int i = 0; i < 600 && !Manager(); ++i) Step();
    Step(60);  // the level is laid out, the main menu waits
    ASSERT_NE(Manager(), nullptr);
    ASSERT_NE(Hub(), nullptr);
  }
  void TearDown() override {
    // The game goes first, while its data folder still exists. Calling this twice does nothing
    // more: the pointer is already null and the folder already gone.
    game.reset();
    fs::remove_all(dir);
  }
  void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) game->Step(1.0f / 60.0f);
  }
  engine::Engine& Engine() { return game->GetEngine(); }
  game::GameEvents* Hub() { return game::GameEvents::SceneInstance(); }
  game::AudioManager* Manager() { return Engine().FindObjectOfType<game::AudioManager>(); }
  game::SaveDataManager* Save() { return game::SaveDataManager::SceneInstance(); }
  game::PlayerCharacter* Player() { return game::FindPlayerCharacter(); }
  engine::RecordingAudioDevice& Recorder() {
    return *Engine().GetModule<engine::Audio>()->Recorder();
  }
  engine::Haptics& Haptics() { return *Engine().GetModule<engine::Haptics>(); }
  // The clips played by `raise`, in order.
  std::vector<std::string> Heard(const std::function<void()>& raise) {
    // Without this, clips from booting or from an earlier check would be counted too. No frame is
    // stepped before the list is read, so a sound has to be played within `raise` itself.
    Recorder().ClearRecords();
    raise();
    return Recorder().PlayedClips();
  }
  game::Obstacle* AnObstacle() {
    // Not every level need hold an obstacle, so a rock is made when none is found. The result is
    // null if that fails too; callers assert on it.
    if (auto* o = Engine().FindObjectOfType<game::Obstacle>(true)) return o;
    engine::GameObject* rock = engine::Instantiate(Engine(), "templates/world/obstacles/rock");
    return rock ? rock->GetComponent<game::Obstacle>() : nullptr;
  }

  fs::path dir;
  std::unique_ptr<app::GameApp> game;
};

using Strings = std::vector<std::string>;

TEST_F(LevelSounds, EachEventPlaysItsSoundWithSoundOnAndNothingWithSoundOff) {
  Boot();
  game::Obstacle* obstacle = AnObstacle();
  ASSERT_NE(obstacle, nullptr);
  // An empty `sound` means the event stays silent even with sound on.
  struct Case {
    const char* event;
    std::function<void(game::GameEvents&)> raise;
    Strings sound;
  };
  const engine::Collision collision{};
  const std::vector<Case> cases = {
      {"punch", [](auto& h) { h.onBossGotPunched.Invoke(); }, {"punch"}},
      {"boss punch", [](auto& h) { h.onCharacterGotPunched.Invoke(); }, {"player_hurt"}},
      {"obstacle", [&](auto& h) { h.onPlayerHitObstacle.Invoke(obstacle); }, {"hit"}},
      {"slow motion",
       [](auto& h) { h.onCharacterKickSlowMotionPointReached.Invoke(); },
       {"whoosh"}},
      {"kick", [](auto& h) { h.onCharacterKickSlowMotionEndPointReached.Invoke(); }, {"kick"}},
      {"launch tap", [](auto& h) { h.onLaunchFillChanged.Invoke(); }, {"jab"}},
      {"splash", [](auto& h) { h.onBossHitWaterEffectsPlayPointReached.Invoke(); }, {"splash"}},
      {"final tap", [](auto& h) { h.onBossFinalTapReceived.Invoke(); }, {"final_tap"}},
      {"won coins", [](auto& h) { h.onUICoinsSpawnedForCollection.Invoke(); }, {"coin_shower"}},
      {"bonus", [](auto& h) { h.onBonusRVRewarded.Invoke(); }, {"bonus"}},
      {"door",
       [&](auto& h) { h.onLowLevelCharacterCollisionEnter.Invoke(collision); },
       {"too_weak"}},
      // Only while on the bridge, before the fight.
      {"boss idle on the island", [](auto& h) { h.onBossIdleAnimStarted.Invoke(); }, {}},
  };
  // Sound on comes first. The step after the switch lies outside Heard, so anything the switch
  // itself plays is not charged to the first case.
  for (bool on : {true, false}) {
    Save()->SetAudioEnabled(on);
    Step();
    for (const Case& c : cases)
      EXPECT_EQ(Heard([&] { c.raise(*Hub()); }), on ? c.sound : Strings{})
          << c.event << (on ? " with sound on" : " with sound off");
  }
  // The loop above ended with sound off.
  Save()->SetAudioEnabled(true);
  Hub()->onRunnerStateEntered.Invoke();
  // The event that was silent in the table growls now, because the runner state has been entered;
  // the start of the fight silences it again.
  EXPECT_EQ(Heard([&] { Hub()->onBossIdleAnimStarted.Invoke(); }), Strings{"boss_growl"});
  Hub()->onBossFightStarted.Invoke();
  EXPECT_EQ(Heard([&] { Hub()->onBossIdleAnimStarted.Invoke(); }), Strings{});
}

TEST_F(LevelSounds, TogglingSoundLeavesOneListenerPerEventAndGreetsEachTurnOn) {
  Boot();
  // Looks everything up afresh at each call. The -1 for a missing UI manager keeps the lists the
  // same length, so they still compare.
  auto counts = [&] {
    game::UIManager* ui = game::UIManager::SceneInstance();
    return std::vector<int>{Hub()->onBossGotPunched.ListenerCount(),
                            Hub()->onFoodAboutToBeEaten.ListenerCount(),
                            Hub()->onAudioEnabledChanged.ListenerCount(),
                            Player()->onCharacterLeveledUp.ListenerCount(),
                            ui ? ui->onTransitionComplete.ListenerCount() : -1};
  };
  const std::vector<int> before = counts();
  // If each turn-on left an extra listener behind, five rounds would make 1 + 5 = 6, and one punch
  // would sound six times.
  for (int i = 0; i < 5; ++i) {
    Save()->SetAudioEnabled(false);
    EXPECT_FALSE(Manager()->Enabled());
    EXPECT_EQ(Heard([&] { Save()->SetAudioEnabled(true); }), Strings{"pop"}) << "turn " << i;
    EXPECT_EQ(Heard([&] { Save()->SetAudioEnabled(true); }), Strings{}) << "no change, no pop";
  }
  EXPECT_EQ(counts(), before);
  EXPECT_EQ(Heard([&] { Hub()->onBossGotPunched.Invoke(); }), Strings{"punch"}) << "once, not six";
  // With no UI manager nothing is raised, and the empty list then fails against "win".
  EXPECT_EQ(Heard([&] {
              if (auto* ui = game::UIManager::SceneInstance())
                ui->onTransitionComplete.Invoke(game::UIManager::ScreenType::GameWon);
            }),
            Strings{"win"});
}

TEST_F(LevelSounds, EvolvingAndRevivingPlayTheGateAndEvolveSoundsWithOrWithoutABoss) {
  Boot();
  game::PlayerCharacter* player = Player();
  ASSERT_NE(player, nullptr);
  // With no boss at all the sounds still play, at the player.
  for (game::Boss* boss : Engine().FindObjectsOfType<game::Boss>()) Engine().Destroy(boss->Owner());
  // Gives the destroyed bosses a frame to go before the search below must come back empty.
  Step();
  ASSERT_TRUE(Engine().FindObjectsOfType<game::Boss>().empty());
  // Level 2 plays two clips and their order matters; level 3 plays one and level 4 none.
  EXPECT_EQ(Heard([&] { player->onCharacterLeveledUp.Invoke(2); }),
            (Strings{"gate_open", "evolve2"}));
  EXPECT_EQ(Heard([&] { player->onCharacterLeveledUp.Invoke(3); }), Strings{"evolve3"});
  EXPECT_EQ(Heard([&] { player->onCharacterLeveledUp.Invoke(4); }), Strings{});
  EXPECT_EQ(Heard([&] { Hub()->onBossFinalTapReceived.Invoke(); }), Strings{"final_tap"});
  // A revive rebuilds the character through levels 2 and 3: their sounds again.
  EXPECT_EQ(Heard([&] { player->ReviveCharacter(); }),
            (Strings{"gate_open", "evolve2", "evolve3"}));
}

TEST(FoodSound, PlaysUnlessTheBiteEvolvesToLevelTwoOrThree) {
  struct Case {
    const char* what;
    int level, health, maxHealth, threshold, food;
    bool plays;
  };
  // Compare health plus food with the threshold: 2 + 3 = 5 stays under 8, so the bite sounds; 6 +
  // 3 = 9 passes 8 and 28 + 5 = 33 passes 30, so the evolve sound takes its place. The last three
  // pass or meet their threshold and still sound, each for the reason in its name.
  const Case cases[] = {
      {"a bite within level 1", 1, 2, 60, 8, 3, true},
      {"1 -> 2: the evolve sound instead", 1, 6, 60, 8, 3, false},
      {"2 -> 3: the evolve sound instead", 2, 28, 60, 30, 5, false},
      {"at level 3, the top, nothing evolves", 3, 58, 60, 60, 5, true},
      {"3 -> 4 has no evolve sound", 3, 58, 100, 60, 5, true},
      {"at full health the bite is a coin", 1, 60, 60, 8, 3, true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(game::FoodSoundPlays(c.level, c.health, c.maxHealth, c.threshold, c.food), c.plays)
        << c.what;
}

TEST_F(LevelSounds, HapticsFollowSupportAndTheVibrationOption) {
  // Support is fixed at boot here, so each value gets a game of its own.
  for (bool supported : {true, false}) {
    Boot(supported);
    game::Obstacle* obstacle = AnObstacle();
    ASSERT_NE(obstacle, nullptr);
    for (bool enabled : {true, false}) {
      Save()->SetHapticsEnabled(enabled);
      // Cleared after the option changes, since turning vibration on plays a haptic of its own.
      Haptics().ClearRecord();
      Hub()->onBossGotPunched.Invoke();
      Hub()->onCharacterKickSlowMotionEndPointReached.Invoke();
      Hub()->onBossHitWater.Invoke();
      Hub()->onPlayerHitObstacle.Invoke(obstacle);
      Hub()->onHapticTriggered.Invoke(engine::HapticType::Warning);
      // In the order the events are raised. The obstacle supplies its own type, and the last event
      // passes on the one it was given.
      const auto expected =
          supported && enabled
              ? std::vector<engine::HapticType>{engine::HapticType::MediumImpact,
                                                engine::HapticType::HeavyImpact,
                                                engine::HapticType::SoftImpact,
                                                obstacle->HitHaptic(), engine::HapticType::Warning}
              : std::vector<engine::HapticType>{};
      EXPECT_EQ(Haptics().PlayedTypes(), expected)
          << "supported " << supported << ", enabled " << enabled;
    }
    // Turning vibration on greets with one haptic, and toggling adds no listener.
    Save()->SetHapticsEnabled(true);
    // Counted with vibration on, the state the loop below also ends in, so the two counts are
    // comparable.
    const int listeners = Hub()->onBossGotPunched.ListenerCount();
    Haptics().ClearRecord();
    for (int i = 0; i < 4; ++i) {
      Save()->SetHapticsEnabled(false);
      Save()->SetHapticsEnabled(true);
    }
    EXPECT_EQ(Haptics().PlayedTypes().size(), supported ? 4u : 0u);
    EXPECT_EQ(Hub()->onBossGotPunched.ListenerCount(), listeners);
    // The next turn boots again, so this game must end here; the framework calls TearDown once
    // more after the test.
    TearDown();
  }
}

TEST_F(LevelSounds, ASoundWithoutAClipIsGoneTheNextFrame) {
  Boot();
  engine::GameObject& object = Engine().CreateGameObject("Silent");
  // Kept inactive until both components are on and playOnAwake is off, so that the object wakes
  // complete.
  object.SetActive(false);
  object.AddComponent<engine::AudioSource>().playOnAwake = false;
  object.AddComponent<game::OneShotAudioSource>();
  object.SetActive(true);
  // Turns false when the object is destroyed, where a plain pointer would dangle.
  engine::Ref<engine::GameObject> ref(&object);
  Step();
  EXPECT_FALSE(ref) << "removed once it was found silent";
  // A real sound stays for its clip's length.
  Manager()->PlaySound(engine::TemplateRef("templates/sounds/kick"), glm::vec3(0.0f));
  // The same single frame that removed the silent object must leave this one playing.
  Step();
  EXPECT_EQ(Recorder().PlayingCount() > 0, true);
}

}  // namespace
