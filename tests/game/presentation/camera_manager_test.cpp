/*
 * Drives the camera manager through game events, player events and settings changes, then checks
 * which virtual cameras are live and which transitions were reported complete. The fixture's Start
 * boots the scene, attaches a log to the completion event and runs one frame, after which a test
 * raises events and steps frames before looking. Most tests cut between cameras, so the choice of
 * camera is checked apart from timing; the blend tests use half a second to observe the time in
 * between. Table tests that need a fresh phase boot and shut down the engine for each case.
 */
#include "game/presentation/camera_manager.h"

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/island/unlock_island.h"
#include "tests/game/presentation/presentation_fixture.h"

namespace game::testing {
namespace {

using ::testing::ElementsAre;

// A cut has no duration, so two frames are enough for the tests that check which camera was
// chosen.
constexpr engine::CameraBlendDefinition kCut{engine::CameraBlendStyle::Cut, 0.0f};
// Long enough to catch both cameras live partway through a blend.
constexpr engine::CameraBlendDefinition kHalfSecond{engine::CameraBlendStyle::Linear, 0.5f};

// Records onTransitionComplete by camera name.
struct TransitionLog : engine::Component {
  // Names in order of completion, which lets a test detect a missing, repeated or misplaced
  // report.
  std::vector<std::string> completed;
  // The listener captures this component, so the log has to stay alive while the manager can still
  // raise the event.
  void Watch(CameraManager& manager) {
    manager.onTransitionComplete.AddListener(this, [this](engine::VirtualCamera* camera) {
      completed.push_back(camera ? camera->Owner().Name() : "null");
    });
  }
};

class CameraManagerTest : public PresentationScene {
 protected:
  // The log is attached before the first step, so a completion raised in that frame is recorded
  // too. The log object belongs to the engine: after Shutdown the pointer must not be used until
  // another Start replaces it.
  void Start(const engine::CameraBlendDefinition& blend = kCut) {
    Boot(blend);
    transitions = &engine->CreateGameObject("TransitionLog").AddComponent<TransitionLog>();
    transitions->Watch(*manager);
    Step();
  }

  // An empty name stands for no active camera, so a comparison fails with a readable message
  // instead of a null dereference.
  std::string Active() const {
    engine::VirtualCamera* current = manager->CurrentlyActiveCamera();
    return current ? current->Owner().Name() : "";
  }

  TransitionLog* transitions = nullptr;
};

// Uses Boot directly, without the extra frame of Start, so the state checked is the one left by
// creation.
TEST_F(CameraManagerTest, OnCreationOnlyTheSkyCameraIsOnAndEveryCameraBelowIsReset) {
  Boot(kCut);
  EXPECT_TRUE(skyCamera->Owner().ActiveSelf());
  EXPECT_FALSE(plainCamera->Owner().ActiveSelf());
  for (const std::string& name : CameraNames()) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(cameras[name]->Owner().ActiveSelf());
    EXPECT_EQ(cameras[name]->Priority(), 10);
  }
  // The loop above checks the expected names; the equal count also catches surplus cameras
  // collected by the manager.
  EXPECT_EQ(manager->Cameras().size(), CameraNames().size());
  EXPECT_EQ(manager->MainCamera(), skyCamera);
}

// Builds its own engine because the cameras must be arranged before the manager starts. One camera
// goes from priority 3 to the reset value 10 and is switched off; the one already inactive is
// passed over and keeps 7.
TEST_F(CameraManagerTest, ACameraAuthoredInactiveKeepsItsPriority) {
  engine::EngineDef def;
  def.logToConsole = false;
  engine::Engine e(def);
  engine::InstallCameras(e);
  e.Scenes().SetActiveScene(e.Scenes().CreateScene("2_Game"));
  engine::GameObject& rig = e.CreateGameObject("Cameras");
  // The rig stays inactive while it is filled, so the manager, though added first, finds both
  // cameras when the rig is activated.
  rig.SetActive(false);
  rig.AddComponent<CameraManager>();
  auto& on = e.CreateGameObject("On", &rig).AddComponent<engine::VirtualCamera>();
  on.SetPriority(3);
  auto& off = e.CreateGameObject("Off", &rig).AddComponent<engine::VirtualCamera>();
  off.SetPriority(7);
  off.Owner().SetActive(false);
  rig.SetActive(true);
  EXPECT_FALSE(on.Owner().ActiveSelf());
  EXPECT_EQ(on.Priority(), 10);
  EXPECT_EQ(off.Priority(), 7);
}

// No event is raised and no frame is run between the toggle and the check, so the answer has to
// reflect the active states at the time of the call.
TEST_F(CameraManagerTest, MainCameraFollowsWhichRealCameraIsActive) {
  Start();
  EXPECT_EQ(manager->MainCamera(), skyCamera);
  // The debug menu's water-and-sky toggle swaps the two.
  skyCamera->Owner().SetActive(false);
  plainCamera->Owner().SetActive(true);
  EXPECT_EQ(manager->MainCamera(), plainCamera);
}

struct PhaseStep {
  const char* name;
  std::function<void()> raise;
  const char* live;
};

// The steps build on each other and their order matters. The health change, for example, leads to
// gameLevel2 because the first touch has already moved the game out of the menu.
TEST_F(CameraManagerTest, EachPhaseEventMakesItsCameraLive) {
  Start();
  engine::GameObject& ragdoll = engine->CreateGameObject("BossRagdoll");
  engine::GameObject& islandObject = engine->CreateGameObject("UnlockIsland");
  auto& island = islandObject.AddComponent<UnlockIsland>();
  engine::GameObject& islandTarget = engine->CreateGameObject("CameraTarget", &islandObject);
  CameraManagerHooks& hooks = CameraManagerHooks::Of(*engine);
  // The hooks supply the objects to follow for the boss fall and the island unlock, and must be
  // set before those steps run.
  hooks.bossRagdollRoot = [&ragdoll] { return &ragdoll; };
  hooks.islandCameraTarget = [&islandTarget](UnlockIsland&) { return &islandTarget; };
  const std::vector<PhaseStep> steps = {
      {"generation complete", [&] { hub->onLevelGenerationComplete.Invoke(); }, "mainMenu"},
      {"shop opened at level 1", [&] { hub->onCharacterSelectionPanelOpened.Invoke(); },
       "characterSelection"},
      {"shop closed at level 1", [&] { hub->onCharacterSelectionPanelClosed.Invoke(); },
       "mainMenu"},
      {"bonus granted", [&] { hub->onBonusRVGrantedFlowStarted.Invoke(); }, "bonusRVApplication"},
      {"first touch at level 1", [&] { hub->onMainMenuFirstTouchReceived.Invoke(); }, "gameLevel1"},
      {"evolving to level 2 on the island", [&] { player->SetCurrentHealth(12); }, "gameLevel2"},
      {"bridge", [&] { hub->onRunnerStateEntered.Invoke(); }, "gameRunner"},
      {"boss fight", [&] { hub->onBossFightStarted.Invoke(); }, "bossFight"},
      {"boss kicked away", [&] { hub->onBossPushedBack.Invoke(); }, "bossFall"},
      {"island unlock", [&] { hub->onIslandUnlockTimeToUnlock.Invoke(&island); }, "islandUnlock"},
      {"won", [&] { hub->onGameWonStateEntered.Invoke(); }, "won"},
      {"lost", [&] { hub->onGameLostStateEntered.Invoke(); }, "lost"},
  };
  for (const PhaseStep& step : steps) {
    SCOPED_TRACE(step.name);
    step.raise();
    Step(2);
    EXPECT_EQ(Active(), step.live);
    // The previous camera must have stopped being live as well, which the active camera's name
    // alone would not show.
    EXPECT_THAT(LiveCameras(), ElementsAre(step.live));
    // Earlier steps leave their names in the log, so the last entry is the one to compare.
    EXPECT_EQ(transitions->completed.back(), step.live);
    EXPECT_FALSE(manager->IsTransitioning());
  }
  EXPECT_EQ(cameras["bossFall"]->Follow(), &ragdoll);
  EXPECT_EQ(cameras["bossFall"]->LookAt(), &ragdoll);
  EXPECT_EQ(cameras["islandUnlock"]->Follow(), &islandTarget);
  EXPECT_EQ(cameras["islandUnlock"]->LookAt(), &islandTarget);
}

struct ReviveCase {
  const char* name;
  // Raised in order between the first touch and the loss. The table is built before the first
  // Start and each case boots anew, so the hub of the current run is passed in.
  std::vector<std::function<void(GameEvents&)>> phases;
  const char* live;
};

// The latest phase entered before the loss decides: bridge followed by boss fight returns to
// bossFight. With neither entered, the revive switches nothing.
TEST_F(CameraManagerTest, AReviveReturnsToTheCameraOfThePhaseItDiedIn) {
  const std::vector<ReviveCase> cases = {
      {"died on the island: the lost camera stays", {}, "lost"},
      {"died on the bridge",
       {[](GameEvents& h) { h.onRunnerStateEntered.Invoke(); }},
       "gameRunner"},
      {"died in the boss fight",
       {[](GameEvents& h) { h.onRunnerStateEntered.Invoke(); },
        [](GameEvents& h) { h.onBossFightStarted.Invoke(); }},
       "bossFight"},
  };
  for (const ReviveCase& c : cases) {
    SCOPED_TRACE(c.name);
    Start();
    hub->onLevelGenerationComplete.Invoke();
    hub->onMainMenuFirstTouchReceived.Invoke();
    for (const auto& phase : c.phases) phase(*hub);
    hub->onGameLostStateEntered.Invoke();
    Step(2);
    // Fatal, since a revive that does not start from the lost camera would prove nothing.
    ASSERT_EQ(Active(), "lost");
    player->onCharacterRevived.Invoke();
    Step(2);
    EXPECT_EQ(Active(), c.live);
    EXPECT_THAT(LiveCameras(), ElementsAre(c.live));
    Shutdown();
  }
}

struct LevelUpCase {
  const char* name;
  bool firstTouch;
  bool shopOpen;
  GameSettings::CameraTypeEnum type;
  int level;
  const char* live;  // expected after the level-up
};

// Before the first touch the menu or the open shop decides the camera; afterwards the camera type
// does. Three-level mode has no switch for level 4, so gameLevel1 stays, while the continuous and
// single types lead to one camera whatever level is listed here.
TEST_F(CameraManagerTest, LevelUpsPickTheCameraForThePhaseAndCameraType) {
  using Type = GameSettings::CameraTypeEnum;
  const std::vector<LevelUpCase> cases = {
      {"menu, level 2", false, false, Type::ThreeLevel, 2, "mainMenuLevel2"},
      {"shop open, level 2", false, true, Type::ThreeLevel, 2, "characterSelectionLevel2"},
      {"menu, level 1 changes nothing", false, false, Type::ThreeLevel, 1, "mainMenu"},
      {"playing, level 3", true, false, Type::ThreeLevel, 3, "gameLevel3"},
      {"playing, level 4 keeps the current camera", true, false, Type::ThreeLevel, 4, "gameLevel1"},
      {"playing, continuous levels", true, false, Type::ContinuousLevels, 3, "game"},
      {"playing, single level", true, false, Type::SingleLevel, 2, "gameSingle"},
  };
  for (const LevelUpCase& c : cases) {
    SCOPED_TRACE(c.name);
    Start();
    hub->onLevelGenerationComplete.Invoke();
    if (c.firstTouch) hub->onMainMenuFirstTouchReceived.Invoke();
    if (c.shopOpen) hub->onCharacterSelectionPanelOpened.Invoke();
    Step(2);
    // Assigned directly because SetCameraType can switch the camera by itself, as the next test
    // shows; here the level-up must cause the switch.
    accessor->GameSettings()->cameraType = c.type;
    player->onCharacterLeveledUp.Invoke(c.level);
    Step(2);
    EXPECT_EQ(Active(), c.live);
    EXPECT_THAT(LiveCameras(), ElementsAre(c.live));
    Shutdown();
  }
}

// A change made in the menu is not lost: the first touch then picks game instead of gameLevel1.
// After that, each change switches the camera without a further event.
TEST_F(CameraManagerTest, ACameraTypeChangeTakesEffectOnlyAfterTheFirstTouch) {
  Start();
  hub->onLevelGenerationComplete.Invoke();
  Step(2);
  accessor->GameSettings()->SetCameraType(GameSettings::CameraTypeEnum::ContinuousLevels);
  Step(2);
  EXPECT_EQ(Active(), "mainMenu");

  hub->onMainMenuFirstTouchReceived.Invoke();
  Step(2);
  EXPECT_EQ(Active(), "game");
  accessor->GameSettings()->SetCameraType(GameSettings::CameraTypeEnum::SingleLevel);
  Step(2);
  EXPECT_EQ(Active(), "gameSingle");
  accessor->GameSettings()->SetCameraType(GameSettings::CameraTypeEnum::ThreeLevel);
  Step(2);
  EXPECT_EQ(Active(), "gameLevel1");
}

// Eight frames make an eighth of a second, so the blend needs 32. The first check falls inside it,
// with both cameras live, and the 40 further frames run well past its end.
TEST_F(CameraManagerTest, ABlendCompletesOnceWhenItsSourceStopsBeingLive) {
  Start(kHalfSecond);
  // From no camera at all: nothing to wait for.
  hub->onLevelGenerationComplete.Invoke();
  Step();
  EXPECT_THAT(transitions->completed, ElementsAre("mainMenu"));

  hub->onMainMenuFirstTouchReceived.Invoke();
  Step(8);  // an eighth of a second into the blend
  EXPECT_TRUE(manager->IsTransitioning());
  EXPECT_THAT(LiveCameras(), ElementsAre("mainMenu", "gameLevel1"));
  EXPECT_EQ(transitions->completed.size(), 1u);

  Step(40);
  EXPECT_FALSE(manager->IsTransitioning());
  // Comparing the whole log proves that the finished blend was reported once, not again in the
  // frames that followed.
  EXPECT_THAT(transitions->completed, ElementsAre("mainMenu", "gameLevel1"));
  EXPECT_THAT(LiveCameras(), ElementsAre("gameLevel1"));
}

// A transition completes when its source stops being live. Here source and target are the same
// camera, so the manager still counts as transitioning after 40 frames, longer than a full blend.
// The next switch ends that state and adds a single completion, for the new camera.
TEST_F(CameraManagerTest, SwitchingToTheActiveCameraCompletesOnlyWithTheNextSwitch) {
  Start(kHalfSecond);
  hub->onLevelGenerationComplete.Invoke();
  Step(40);
  ASSERT_THAT(transitions->completed, ElementsAre("mainMenu"));

  // Already active: no blend, and no completion while it stays live.
  hub->onLevelGenerationComplete.Invoke();
  Step(40);
  EXPECT_TRUE(manager->IsTransitioning());
  EXPECT_THAT(transitions->completed, ElementsAre("mainMenu"));

  hub->onCharacterSelectionPanelOpened.Invoke();
  Step(40);
  EXPECT_THAT(transitions->completed, ElementsAre("mainMenu", "characterSelection"));
  EXPECT_FALSE(manager->IsTransitioning());
}

TEST_F(CameraManagerTest, AnUnauthoredCameraIsReportedAndTheShotStays) {
  Start();
  hub->onLevelGenerationComplete.Invoke();
  Step(2);
  // Emptied after boot, so the reference is missing at the moment the won event asks for it.
  manager->cameraData.won.Reset();
  // Cleared so that the message found below must come from the won event.
  capture->Clear();
  hub->onGameWonStateEntered.Invoke();
  Step(2);
  EXPECT_EQ(Active(), "mainMenu");
  EXPECT_TRUE(capture->Contains("cameras: a camera of the set is not authored"));
}

}  // namespace
}  // namespace game::testing
