/*
 * Builds a UIManager in code, steps an engine frame by frame and checks which screens are active,
 * how they are scaled and which switches were reported as complete. A test starts a switch either
 * by calling the manager or by invoking an event of the hub or the player that the fixture holds.
 * Building the UI already starts a first switch to Loading, so a test that gives it a duration has
 * to finish it before asking for another. The back key tests add input, a channel service and an
 * exit panel, and watch the time scale and the quit request.
 */
#include "game/ui/ui_manager.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/audio/audio_source.h"
#include "engine/camera/camera.h"
#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/prefs/preference_store.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "game/character/player_character.h"
#include "game/core/asset_accessor.h"
#include "game/core/game_events.h"
#include "game/core/save_data_manager.h"
#include "game/services/exit_game_panel.h"
#include "game/services/sdk_manager.h"

namespace game {
namespace {

using Type = ScreenType;
// ActiveScreens reports in this order and the repaired screen list is compared with it entry by
// entry, so the order matters as much as the contents.
constexpr Type kScreens[] = {Type::Loading, Type::Game, Type::GameLost, Type::GameWon};
// An exact binary fraction, so transition times add up without rounding.
constexpr float kFrame = 1.0f / 16.0f;

// One leg of a transition. Alpha and ease keep their defaults; a test that needs them sets them on
// the returned value.
ScreenTransitionData Move(float time, float startScale, float endScale) {
  ScreenTransitionData data;
  data.time = time;
  data.startScale = glm::vec3(startScale);
  data.endScale = glm::vec3(endScale);
  return data;
}

// The first leg moves the screen being left and the second the one being entered; with
// simultaneous false the second waits for the first.
ScreenPairTransitionDataWithScreens Pair(Type from, Type to, ScreenTransitionData out,
                                         ScreenTransitionData in, bool simultaneous) {
  return {from, to, {out, in, simultaneous}};
}

// A loading scene with the save data and settings accessor, and a game scene
// with its hub, a (never created) player character and a screen manager
// built in code: one plain element per screen.
class ScreenManagerTest : public ::testing::Test {
 protected:
  // What the manager works with is in place before MakeUi runs, and a test can still change it in
  // between, as the audio test does with the saved option.
  ScreenManagerTest() : e({.logToConsole = false}), capture(e.GetLog()) {
    storeLog.SetConsoleEnabled(false);
    store = engine::PreferenceStore::OpenInMemory(storeLog);
    auto& loading = e.Scenes().CreateScene("2_Loading");
    save = &loading.CreateObject("SaveData").AddComponent<SaveDataManager>();
    save->Bind(*store, e.GetLog(), nullptr);
    loading.CreateObject("Resources").AddComponent<AssetAccessor>();  // no settings: all off
    game = &e.Scenes().CreateScene("2_Game");
    e.Scenes().SetActiveScene(*game);
    hub = &game->CreateObject("GameEvents").AddComponent<GameEvents>();
    auto& playerObject = game->CreateObject("Player");
    // Made inactive before the component is added, which keeps the character from being created.
    // Its events can be invoked all the same, and the tests need no more of it.
    playerObject.SetActive(false);
    player = &playerObject.AddComponent<PlayerCharacter>();
  }

  // Builds the UI under a new root and lets the manager start. On return the first switch to
  // Loading has begun; with the default transition, which takes no time, it is already over. The
  // fixture's pointers then refer to the new UI, so a test that builds a second one destroys the
  // old root first, or two managers would answer the same hub.
  UIManager& MakeUi(const std::function<void(UIManager&)>& configure = {}) {
    e.BeginBuild();
    root = &game->CreateObject("UI");
    root->AddComponent<engine::RectTransform>();
    canvas = &root->AddComponent<engine::Canvas>();
    audio = &root->AddComponent<engine::AudioSource>();
    audio->playOnAwake = false;
    ui = &root->AddComponent<UIManager>();
    for (Type type : kScreens) {
      auto& screen = game->CreateObject(std::string(ScreenTypeName(type)), root);
      auto& rect = screen.AddComponent<engine::RectTransform>();
      screen.AddComponent<engine::CanvasGroup>();
      ui->screens.push_back({type, engine::Ref<engine::RectTransform>(&rect)});
      screens[type] = &screen;
    }
    ui->AudioSource.Reset(audio);
    // Added before the manager starts, so the first switch to Loading is recorded as well.
    ui->onTransitionComplete.AddListener(nullptr, [this](Type t) { completed.push_back(t); });
    // Runs while the tree is still being built, because the first switch already uses the
    // transitions set here.
    if (configure) configure(*ui);
    e.EndBuild();
    e.ActivateTree(*root);
    return *ui;
  }

  void Frame() { e.Step(kFrame); }
  // Steps until the running switch is over; returns the frames it took.
  int FinishSwitch() {
    int frames = 0;
    // The cap turns a switch that never ends into a failed expectation instead of a test that
    // hangs.
    while (ui->IsTransitioning() && frames < 200) {
      Frame();
      ++frames;
    }
    EXPECT_FALSE(ui->IsTransitioning());
    return frames;
  }
  std::vector<Type> ActiveScreens() const {
    std::vector<Type> out;
    for (Type type : kScreens)
      if (screens.at(type)->ActiveSelf()) out.push_back(type);
    return out;
  }
  // One axis is enough, since the tests scale all three alike.
  float ScaleOf(Type type) const { return screens.at(type)->GetTransform().LocalScale().x; }

  // The store outlives the engine: the save data writes the quit time when its scene goes.
  engine::Log storeLog;
  std::unique_ptr<engine::PreferenceStore> store;
  engine::Engine e;
  engine::LogCapture capture;
  engine::Scene* game = nullptr;
  SaveDataManager* save = nullptr;
  GameEvents* hub = nullptr;
  PlayerCharacter* player = nullptr;
  engine::GameObject* root = nullptr;
  engine::Canvas* canvas = nullptr;
  engine::AudioSource* audio = nullptr;
  UIManager* ui = nullptr;
  std::map<Type, engine::GameObject*> screens;
  std::vector<Type> completed;
};

// ------------------------------------------------------------ switching

TEST_F(ScreenManagerTest, TheStartupSwitchGoesFromNoScreenToLoading) {
  MakeUi([](UIManager& u) {
    // The empty first leg takes no time, there being no screen to leave, so the whole switch is
    // the second leg of 4/16 s.
    u.transitions = {Pair(Type::None, Type::Loading, {}, Move(4 * kFrame, 0.5f, 1.0f), false)};
  });
  EXPECT_EQ(ui->CurrentScreenType(), Type::None) << "until the first switch completes";
  EXPECT_TRUE(ui->IsTransitioning());
  // An active object is not yet a shown screen: IsShowing turns true when the switch completes,
  // while the object is switched on at its start.
  EXPECT_FALSE(ui->IsShowing(Type::Loading));
  EXPECT_EQ(ActiveScreens(), std::vector<Type>{Type::Loading});

  FinishSwitch();
  EXPECT_EQ(ui->CurrentScreenType(), Type::Loading);
  EXPECT_TRUE(ui->IsShowing(Type::Loading));
  EXPECT_EQ(completed, std::vector<Type>{Type::Loading});
  EXPECT_FLOAT_EQ(ScaleOf(Type::Loading), 1.0f);
}

// Both screens of a switch as they stood after one frame.
struct FrameState {
  bool fromActive, toActive;
  float fromScale, toScale;
};

// Runs the same switch from Game to GameLost twice, queued and then simultaneous, and compares the
// recorded frames. The bool also serves as the index into the frame counts.
TEST_F(ScreenManagerTest, QueuedSwitchesMoveOneScreenAfterTheOtherSimultaneousOnesBoth) {
  int frames[2] = {0, 0};
  for (bool simultaneous : {false, true}) {
    SCOPED_TRACE(simultaneous ? "simultaneous" : "queued");
    if (root) e.Destroy(*root);
    // The completed list is compared whole at the end of each round, so the first round's entries
    // must not remain.
    completed.clear();
    MakeUi([&](UIManager& u) {
      u.transitions = {Pair(Type::Game, Type::GameLost, Move(4 * kFrame, 1.0f, 0.5f),
                            Move(4 * kFrame, 0.5f, 1.0f), simultaneous)};
    });
    ui->SwitchToScreen(Type::Game);  // instant: the default transition takes no time
    Frame();
    ASSERT_TRUE(ui->IsShowing(Type::Game));

    std::vector<FrameState> states;
    auto record = [&] {
      states.push_back({screens[Type::Game]->ActiveSelf(), screens[Type::GameLost]->ActiveSelf(),
                        ScaleOf(Type::Game), ScaleOf(Type::GameLost)});
    };
    ui->SwitchToScreen(Type::GameLost);
    // Recorded before any further frame: SwitchToScreen itself already advances the transition by
    // the last frame's time. That is why the simultaneous round expects the very first state to
    // have left its start scales of 1 and 0.5.
    record();
    while (ui->IsTransitioning() && frames[simultaneous] < 50) {
      Frame();
      ++frames[simultaneous];
      // The frame that ends the switch is left out, because the left screen is switched off in it
      // and the check on fromActive would fail.
      if (ui->IsTransitioning()) record();
    }

    for (const FrameState& s : states)
      EXPECT_TRUE(s.fromActive) << "the left screen stays until the end";
    if (simultaneous) {
      EXPECT_TRUE(states.front().toActive);
      EXPECT_LT(states.front().fromScale, 1.0f);
      EXPECT_GT(states.front().toScale, 0.5f);
    } else {
      EXPECT_FALSE(states.front().toActive);
      for (const FrameState& s : states)
        if (s.toActive) {
          EXPECT_FLOAT_EQ(s.fromScale, 0.5f) << "the entered screen waits for the end pose";
        }
      // Without this the loop above could pass with the entered screen never seen active.
      EXPECT_TRUE(states.back().toActive);
    }
    EXPECT_EQ(ActiveScreens(), std::vector<Type>{Type::GameLost});
    // The left screen is switched off but keeps its end scale; nothing resets it until it takes
    // part in another transition.
    EXPECT_FLOAT_EQ(ScaleOf(Type::Game), 0.5f);
    EXPECT_FLOAT_EQ(ScaleOf(Type::GameLost), 1.0f);
    EXPECT_EQ(completed, (std::vector<Type>{Type::Loading, Type::Game, Type::GameLost}));
  }
  // Each leg lasts 4/16 s, so the queued switch needs 8/16 s where the simultaneous one needs 4/16
  // s.
  EXPECT_EQ(frames[false], 2 * frames[true]);
}

// Requests made during a switch are neither queued nor allowed to interrupt it, whether they come
// from a direct call or from the hub.
TEST_F(ScreenManagerTest, ASwitchRequestedDuringAnotherIsDropped) {
  MakeUi([](UIManager& u) {
    u.transitions = {
        Pair(Type::Loading, Type::Game, Move(4 * kFrame, 1, 1), Move(4 * kFrame, 1, 1), false)};
  });
  hub->onLevelGenerationComplete.Invoke();
  Frame();
  ui->SwitchToScreen(Type::GameLost);
  hub->onGameWonStateEntered.Invoke();
  FinishSwitch();
  // GameLost and GameWon are missing although the switch has ended, so the requests were not
  // merely postponed.
  EXPECT_EQ(completed, (std::vector<Type>{Type::Loading, Type::Game}));
  EXPECT_EQ(ActiveScreens(), std::vector<Type>{Type::Game});

  // Whoever must not lose a switch waits for the running one to end: the
  // level is ready during the start-up switch to Loading here.
  if (root) e.Destroy(*root);
  completed.clear();
  MakeUi([](UIManager& u) {
    // Now the start-up switch takes time as well, which is the situation a caller has to wait out.
    u.transitions = {Pair(Type::None, Type::Loading, {}, Move(4 * kFrame, 1, 1), false)};
  });
  ASSERT_TRUE(ui->IsTransitioning());
  FinishSwitch();
  hub->onLevelGenerationComplete.Invoke();
  // No frame is needed: this UI has no pair for Loading to Game, so the default transition of no
  // time applies.
  EXPECT_TRUE(ui->IsShowing(Type::Game));
}

TEST_F(ScreenManagerTest, AZeroTimeTransitionShowsTheScreenAtOnceInWhateverPoseItHad) {
  MakeUi();
  // A scale no default would leave behind, so finding it again below shows that a transition of no
  // time writes no pose at all.
  screens[Type::GameLost]->GetTransform().SetLocalScale(glm::vec3(0.5f));
  ui->SwitchToScreen(Type::GameLost);
  EXPECT_TRUE(ui->IsShowing(Type::GameLost)) << "no frame needed";
  EXPECT_EQ(ActiveScreens(), std::vector<Type>{Type::GameLost});
  EXPECT_FLOAT_EQ(ScaleOf(Type::GameLost), 0.5f);
}

TEST_F(ScreenManagerTest, TransitionsStandStillWhileTheTimeScaleIsZero) {
  MakeUi([](UIManager& u) {
    u.defaultTransition = {Move(4 * kFrame, 1, 0.5f), Move(4 * kFrame, 0.5f, 1), true};
  });
  FinishSwitch();
  ui->SwitchToScreen(Type::Game);
  // One frame puts the switch well under way, so the frozen scale is one from the middle of the
  // movement.
  Frame();
  e.GetTime().SetTimeScale(0.0f);
  const float frozen = ScaleOf(Type::Game);
  // 20 frames are 1.25 s, five times the 0.25 s the switch needs, so only the time scale can be
  // holding it back.
  for (int i = 0; i < 20; ++i) Frame();
  EXPECT_TRUE(ui->IsTransitioning());
  EXPECT_FLOAT_EQ(ScaleOf(Type::Game), frozen);
  e.GetTime().SetTimeScale(1.0f);
  FinishSwitch();
  EXPECT_TRUE(ui->IsShowing(Type::Game));
}

TEST_F(ScreenManagerTest, TransitionsEaseAndFadeTheScreensCanvasGroup) {
  MakeUi([](UIManager& u) {
    ScreenTransitionData in = Move(4 * kFrame, 0.5f, 1.0f);
    in.startAlpha = 0.0f;
    in.endAlpha = 1.0f;
    in.ease = TransitionEase::OutQuad;
    // Leaving takes no time, so in this queued transition the entering leg starts straight away
    // and the quarter way below belongs to it alone.
    u.defaultTransition = {{}, in, false};
  });
  FinishSwitch();
  e.Step(0.0f);  // a frame of no time, so the next switch starts from zero
  ui->SwitchToScreen(Type::Game);
  Frame();  // a quarter of the way
  auto* group = screens[Type::Game]->GetComponent<engine::CanvasGroup>();
  // 1 - 0.75 x 0.75 = 0.4375, which gives an alpha of 0.4375 and a scale of 0.5 + 0.5 x 0.4375 =
  // 0.71875. Linear progress would give 0.25 and 0.625.
  const float f = 1.0f - (1.0f - 0.25f) * (1.0f - 0.25f);  // OutQuad at 0.25
  EXPECT_NEAR(group->alpha, f, 1e-5f);
  EXPECT_NEAR(ScaleOf(Type::Game), 0.5f + 0.5f * f, 1e-5f);
  FinishSwitch();
  EXPECT_FLOAT_EQ(group->alpha, 1.0f);
}

// ------------------------------------------------------------ hub reactions

TEST_F(ScreenManagerTest, ALevelsEventsWalkTheScreensInOrder) {
  MakeUi([](UIManager& u) {
    u.defaultTransition = {Move(2 * kFrame, 1, 0.8f), Move(2 * kFrame, 0.8f, 1), false};
  });
  FinishSwitch();
  // One event on the way through a level and the screen that has to be showing once its switch is
  // over.
  struct Step {
    const char* what;
    std::function<void()> raise;
    Type shown;
  } road[] = {
      {"generation started", [&] { hub->onLevelGenerationStarted.Invoke(); }, Type::Loading},
      {"generation complete", [&] { hub->onLevelGenerationComplete.Invoke(); }, Type::Game},
      {"lost delay over", [&] { hub->onGameLostStateEnteredTimeDelayComplete.Invoke(); },
       Type::GameLost},
      {"revived", [&] { player->onCharacterRevived.Invoke(); }, Type::Game},
      {"won", [&] { hub->onGameWonStateEntered.Invoke(); }, Type::GameWon},
  };
  for (const Step& step : road) {
    SCOPED_TRACE(step.what);
    step.raise();
    // Each switch has to end before the next event, which would otherwise be dropped.
    FinishSwitch();
    EXPECT_EQ(ui->CurrentScreenType(), step.shown);
    EXPECT_EQ(ActiveScreens(), std::vector<Type>{step.shown})
        << "a switch to the shown screen keeps it";
  }
  // Loading stands here twice: once for the start-up switch and once for the generation event,
  // which reports a completed switch although its screen was already showing.
  EXPECT_EQ(completed, (std::vector<Type>{Type::Loading, Type::Loading, Type::Game, Type::GameLost,
                                          Type::Game, Type::GameWon}));
}

TEST_F(ScreenManagerTest, TheWonScreenRendersThroughTheMainCameraUntilTheMultiplierScreen) {
  // Made before the UI, so the manager can find a camera to hand to the canvas.
  auto& cameraObject = game->CreateObject("MainCamera");
  cameraObject.AddComponent<engine::Camera>();
  MakeUi();
  ui->SwitchToScreen(Type::Game);
  EXPECT_EQ(canvas->renderMode, engine::Canvas::RenderMode::ScreenSpaceOverlay);
  ui->SwitchToScreen(Type::GameWon);
  EXPECT_EQ(canvas->renderMode, engine::Canvas::RenderMode::ScreenSpaceCamera);
  EXPECT_EQ(canvas->worldCamera.Get(), &cameraObject);
  EXPECT_FLOAT_EQ(canvas->planeDistance, 10.0f);
  // The screen stays GameWon here; this event alone puts the canvas back to overlay.
  hub->onEndCoinMultiplierScreenShown.Invoke();
  EXPECT_EQ(canvas->renderMode, engine::Canvas::RenderMode::ScreenSpaceOverlay);
}

TEST_F(ScreenManagerTest, TheInterfaceSoundFollowsTheAudioOption) {
  // Set before the UI exists, so the first check covers the value read at start-up and the later
  // ones the reaction to a change.
  save->SetAudioEnabled(false);
  MakeUi();
  EXPECT_TRUE(audio->mute);
  save->SetAudioEnabled(true);
  EXPECT_FALSE(audio->mute);
  save->SetAudioEnabled(false);
  EXPECT_TRUE(audio->mute);
}

TEST_F(ScreenManagerTest, AReloadShowsTheLoadingScreenAtFullScaleAtOnce) {
  MakeUi([](UIManager& u) {
    u.defaultTransition = {Move(kFrame, 1, 0.3f), Move(kFrame, 0.3f, 1), false};
  });
  FinishSwitch();
  ui->SwitchToScreen(Type::GameWon);
  FinishSwitch();
  // Leaving Loading shrank it to 0.3. Were it still at 1, the full scale expected after the reload
  // would prove nothing.
  ASSERT_FLOAT_EQ(ScaleOf(Type::Loading), 0.3f);
  // No frame follows: the reload must put the screen up within the event itself, without running
  // the transition.
  hub->onSceneAboutToBeReloaded.Invoke();
  EXPECT_EQ(ActiveScreens(), std::vector<Type>{Type::Loading});
  EXPECT_FLOAT_EQ(ScaleOf(Type::Loading), 1.0f);
}

TEST_F(ScreenManagerTest, TheScreenListIsPutRightWhenItIsOutOfOrder) {
  // Leaves three entries: the first is labelled GameWon and holds Game's rect, the second is
  // labelled Game and holds Loading's. The log must still report GameWon as having no rect, so an
  // entry's position decides which screen it is, not its label.
  MakeUi([](UIManager& u) {
    std::swap(u.screens[0].screenRectTransform, u.screens[1].screenRectTransform);
    u.screens.pop_back();
    u.screens[0].screenType = Type::GameWon;
  });
  EXPECT_TRUE(capture.Contains("the screen list needs one entry per screen type"));
  EXPECT_TRUE(capture.Contains("the GameWon screen has no screenRectTransform"));
  ASSERT_EQ(ui->screens.size(), 4u);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(ui->screens[i].screenType, kScreens[i]);
  // The missing screen is switched to like any other; there is just nothing to show.
  ui->SwitchToScreen(Type::GameWon);
  EXPECT_EQ(ui->CurrentScreenType(), Type::GameWon);
}

// ------------------------------------------------------------ back key

class BackKeyTest : public ScreenManagerTest {
 protected:
  // Input and the channel service go in before the UI, and the panel is made inside configure, so
  // that the manager has all of them when it starts.
  void Install(const std::string& channel) {
    input = &engine::InstallInput(e);
    ChannelSetup setup;
    setup.channel = channel;
    InstallChannelService(e, setup);
    MakeUi([this](UIManager& u) {
      auto& panel = game->CreateObject("ExitGamePanel", root);
      // Kept inactive while it is put together, so both button references are set before the panel
      // is first shown.
      panel.SetActive(false);
      exitPanel = &panel.AddComponent<ExitGamePanel>();
      for (auto [name, slot] :
           {std::pair{"Stay", &exitPanel->stayBtn}, {"Exit", &exitPanel->exitBtn}}) {
        auto& button = game->CreateObject(name, &panel);
        button.AddComponent<engine::RectTransform>();
        button.AddComponent<engine::Image>();
        // The slot points at a member of the panel, so this fills stayBtn on the first pass and
        // exitBtn on the second.
        slot->Reset(&button.AddComponent<engine::Button>());
      }
      u._exitGamePanel.Reset(&panel);
    });
    Frame();
  }
  // A full press and release with a frame after each, so that a second call counts as a new press
  // and not as a key still held.
  void PressBack() {
    input->Program().KeyDown(engine::Key::Back);
    Frame();
    input->Program().KeyUp(engine::Key::Back);
    Frame();
  }
  engine::Input* input = nullptr;
  ExitGamePanel* exitPanel = nullptr;
};

TEST_F(BackKeyTest, TheGamesExitPanelPausesAndStayRestoresTheTimeScale) {
  Install("default");
  e.GetTime().SetTimeScale(0.25f);  // the kick's slow motion, say
  PressBack();
  EXPECT_FLOAT_EQ(e.GetTime().TimeScale(), 0.0f);
  ASSERT_TRUE(exitPanel->Owner().ActiveSelf());
  EXPECT_EQ(SDKManager::Channel()->OpenRequestCount(channel_names::kExitGame), 1);

  PressBack();  // a second back press changes nothing
  EXPECT_FLOAT_EQ(e.GetTime().TimeScale(), 0.0f);
  EXPECT_EQ(SDKManager::Channel()->OpenRequestCount(channel_names::kExitGame), 1);

  exitPanel->stayBtn->onClick.Invoke();
  EXPECT_FALSE(exitPanel->Owner().ActiveSelf());
  // 0.25 and not 1: the scale from before the pause is remembered. The second press came while the
  // scale was 0 and must not have replaced the remembered value, or Stay would leave the game
  // standing still.
  EXPECT_FLOAT_EQ(e.GetTime().TimeScale(), 0.25f);
  EXPECT_FALSE(e.QuitRequested());

  PressBack();
  exitPanel->exitBtn->onClick.Invoke();
  EXPECT_TRUE(e.QuitRequested());
}

TEST_F(BackKeyTest, AChannelWithItsOwnDialogShowsItInsteadAndItsStayResumes) {
  Install("oppo");
  PressBack();
  engine::ChannelService* channel = SDKManager::Channel();
  EXPECT_FLOAT_EQ(e.GetTime().TimeScale(), 0.0f);
  EXPECT_TRUE(channel->IsExitDialogOpen());
  EXPECT_FALSE(exitPanel->Owner().ActiveSelf()) << "the game's panel stays hidden";

  // The answer arrives through the channel, not through a button of the game, yet it has to lift
  // the same pause.
  channel->AnswerExitDialog(engine::ExitDialogChoice::Stay);
  EXPECT_FLOAT_EQ(e.GetTime().TimeScale(), 1.0f);
  PressBack();
  channel->AnswerExitDialog(engine::ExitDialogChoice::Exit);
  EXPECT_TRUE(e.QuitRequested());
}

TEST_F(BackKeyTest, WithoutAnExitPanelTheGameGoesOn) {
  Install("default");
  ui->_exitGamePanel.Reset();
  PressBack();
  EXPECT_TRUE(capture.Contains("ui: no exit-game panel to show"));
  // The game must not be left paused when there is no panel on which the player could choose to go
  // on.
  EXPECT_FLOAT_EQ(e.GetTime().TimeScale(), 1.0f);
}

}  // namespace
}  // namespace game
