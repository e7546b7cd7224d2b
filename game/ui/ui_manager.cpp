/*
 * Moves the game between its full screens, one switch at a time, and also handles the debug
 * overlays, muting, the canvas mode and the back key. SwitchToScreen copies the two screens, picks
 * the motion for the pair and runs it as a sequence; CompleteSwitch then hides the screen left,
 * records the one entered and raises onTransitionComplete. While a switch runs, isTransitioning
 * turns further requests away and runningSwitch lets OnDisable finish the switch if its sequence
 * is stopped. OnCreate has to repair the screen list before Startup uses it.
 */
#include "game/ui/ui_manager.h"

#include <algorithm>

#include "engine/camera/camera.h"
#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/ui/canvas_group.h"
#include "game/character/player_character.h"
#include "game/core/asset_accessor.h"
#include "game/core/developer_run.h"
#include "game/core/game_events.h"
#include "game/core/save_data_manager.h"
#include "game/services/sdk_manager.h"

namespace game {

namespace {

// One screen moving through one transition.
class ScreenMotion {
 public:
  ScreenMotion(const ScreenDatum& screen, const ScreenTransitionData& data)
      : rect_(screen.screenRectTransform), data_(data) {}

  // Shows the screen; its pose is left as it is until the first step.
  void Begin() {
    if (engine::RectTransform* rect = rect_.Get()) rect->Owner().SetActive(true);
    elapsed_ = 0.0f;
  }
  // A time of 0 (or less) never runs: the screen keeps whatever pose it had.
  bool Running() const { return elapsed_ < data_.time; }
  // Call only while Running is true: that guarantees a time above 0 for the division. The last
  // step usually overshoots, and the clamp puts it on the end pose: 0.52 of 0.5 seconds gives 1.
  void Step(float scaledDeltaTime) {
    elapsed_ += scaledDeltaTime;
    const float f = std::clamp(elapsed_ / data_.time, 0.0f, 1.0f);
    Apply(EaseTransition(data_.ease, f));
  }

 private:
  void Apply(float f) {
    engine::RectTransform* rect = rect_.Get();
    if (!rect) return;
    rect->SetAnchoredPosition3D(
        glm::mix(data_.startAnchoredPosition, data_.endAnchoredPosition, f));
    engine::Transform& transform = rect->GetTransform();
    transform.SetLocalRotation(
        engine::EulerDegrees(glm::mix(data_.startRotation, data_.endRotation, f)));
    transform.SetLocalScale(glm::mix(data_.startScale, data_.endScale, f));
    // An ease such as OutBack passes 1 on its way. The pose may overshoot with it, but alpha has
    // to stay between 0 and 1, hence the clamp.
    if (auto* group = rect->Owner().GetComponent<engine::CanvasGroup>())
      group->alpha =
          std::clamp(data_.startAlpha + (data_.endAlpha - data_.startAlpha) * f, 0.0f, 1.0f);
  }

  engine::Ref<engine::RectTransform> rect_;
  ScreenTransitionData data_;
  float elapsed_ = 0.0f;
};

// Null for a datum without a root, such as the empty one that stands for None, so callers test the
// result.
engine::GameObject* ScreenObject(const ScreenDatum& datum) {
  engine::RectTransform* rect = datum.screenRectTransform.Get();
  return rect ? &rect->Owner() : nullptr;
}

void SetActive(const engine::Ref<engine::GameObject>& object, bool active) {
  if (object) object->SetActive(active);
}

}  // namespace

void UIManager::Fields(engine::FieldVisitor& v) {
  v("screens", screens);
  v("defaultTransition", defaultTransition);
  v("transitions", transitions);
  v("FPSCounterScreen", FPSCounterScreen);
  v("virtualCursorScreen", virtualCursorScreen);
  v("debugMenuScreen", debugMenuScreen);
  v("coinCollectionAnimUI", coinCollectionAnimUI);
  v("_exitGamePanel", _exitGamePanel);
  v("AudioSource", AudioSource);
}

void UIManager::OnCreate() {
  canvas.Reset(GetComponent<engine::Canvas>());

  if (GameEvents* hub = GameEvents::SceneInstance()) {
    hub->onLevelGenerationStarted.AddListener(this, &UIManager::HandleLevelGenerationStarted);
    hub->onLevelGenerationComplete.AddListener(this, &UIManager::HandleLevelGenerationComplete);
    hub->onGameLostStateEnteredTimeDelayComplete.AddListener(
        this, &UIManager::HandleGameLostDelayComplete);
    hub->onGameWonStateEntered.AddListener(this, &UIManager::HandleGameWonStateEntered);
    hub->onEndCoinMultiplierScreenShown.AddListener(this,
                                                    &UIManager::HandleEndCoinMultiplierScreenShown);
    hub->onAudioEnabledChanged.AddListener(this, &UIManager::AudioChange);
    hub->onSceneAboutToBeReloaded.AddListener(this, &UIManager::HandleSceneAboutToBeReloaded);
  }
  // Inactive objects are searched too, so a player that is not active yet still gets the listener.
  if (auto* player = GetEngine().FindObjectOfType<PlayerCharacter>(/*includeInactive=*/true))
    player->onCharacterRevived.AddListener(this, &UIManager::HandleCharacterRevived);
  onTransitionComplete.AddListener(this, &UIManager::HandleTransitionComplete);

  if (NormaliseScreens(screens))
    GetEngine().GetLog().Warning(
        "ui: the screen list needs one entry per screen type, in order; it was put right");
  for (const ScreenDatum& datum : screens)
    if (!datum.screenRectTransform)
      GetEngine().GetLog().Errorf("ui: the {} screen has no screenRectTransform",
                                  ScreenTypeName(datum.screenType));

  ShowDebugOverlays();
  Startup();
  SDKManager::ShowGameMenu();
  AudioChange();
}

void UIManager::ShowDebugOverlays() {
  const AssetAccessor* accessor = AssetAccessor::Instance();
  // With no accessor or no settings all three overlays are hidden, even when the debug menu is
  // forced.
  const GameSettings* settings = accessor ? accessor->GameSettings() : nullptr;
  SetActive(FPSCounterScreen, settings && settings->GetFPSCounterEnabled());
  // The system cursor (cursorEnabled) belongs to the window front end.
  SetActive(virtualCursorScreen, settings && settings->VirtualCursorEnabled());
  const bool forced = DeveloperRun::Of(GetEngine()).debugMenuForced;
  SetActive(debugMenuScreen, settings && (settings->DebugMenuEnabled() || forced));
}

void UIManager::Startup() {
  for (const ScreenDatum& datum : screens)
    if (engine::GameObject* object = ScreenObject(datum)) object->SetActive(false);
  // An empty datum rather than none at all: the current screen becomes None, which gives the
  // switch below something to leave and keeps SwitchToScreen from calling Startup again.
  currentScreenDatum = ScreenDatum{};
  SwitchToScreen(ScreenType::Loading);
}

void UIManager::AudioChange() {
  if (!AudioSource) return;
  SaveDataManager* save = SaveDataManager::SceneInstance();
  AudioSource->mute = save ? !save->AudioEnabled() : false;
}

void UIManager::OnDestroy() {
  if (GameEvents* hub = GameEvents::SceneInstance())
    hub->onAudioEnabledChanged.RemoveListener(this, &UIManager::AudioChange);
}

// ---------------------------------------------------------------- switching

UIManager::ScreenType UIManager::CurrentScreenType() const {
  // Changes only in CompleteSwitch, so during a switch this is still the screen being left.
  return currentScreenDatum ? currentScreenDatum->screenType : ScreenType::None;
}

const ScreenDatum* UIManager::FindScreen(ScreenType type) const {
  for (const ScreenDatum& datum : screens)
    if (datum.screenType == type) return &datum;
  return nullptr;
}

const ScreenPairTransitionData& UIManager::GetScreenPairTransitionData(ScreenType from,
                                                                       ScreenType to) const {
  // The first match wins, so a second entry for the same pair has no effect.
  for (const auto& entry : transitions)
    if (entry.fromScreen == from && entry.toScreen == to) return entry.screenPairTransitionData;
  return defaultTransition;
}

void UIManager::SwitchToScreen(ScreenType screenType) {
  // A request made during a switch is dropped, not queued, and the caller is not told.
  if (isTransitioning) return;
  isTransitioning = true;
  // Startup's own request is dropped by the line above; the switch goes on
  // from the empty None screen.
  if (!currentScreenDatum) Startup();

  const ScreenDatum from = *currentScreenDatum;
  ScreenDatum to;
  // A type missing from the list still gives a datum of that type with no object, so the switch
  // runs to its end and leaves no screen showing.
  to.screenType = screenType;
  if (const ScreenDatum* found = FindScreen(screenType)) to = *found;
  const ScreenPairTransitionData& pair = GetScreenPairTransitionData(from.screenType, screenType);
  // Recorded before the sequence starts, so that CompleteSwitch's reset comes after it however
  // soon the sequence ends.
  runningSwitch.emplace(from, to);

  engine::Sequence sequence = pair.isSimultaneous ? PerformSimultaneousTransitions(from, to, pair)
                                                  : PerformQueuedTransitions(from, to, pair);
  if (StartSequence(std::move(sequence)) != 0) return;
  // Sequences cannot run on an inactive object: switch at once, so the
  // manager is never left mid-switch for good.
  if (engine::GameObject* object = ScreenObject(to)) object->SetActive(true);
  CompleteSwitch(from, to);
}

// The parameters are taken by value because a coroutine outlives the call that made it: the copies
// live in its frame, while a reference could dangle after the first wait. The two sequences below
// follow the same rule.
engine::Sequence UIManager::PerformTransition(ScreenDatum datum, ScreenTransitionData data) {
  ScreenMotion motion(datum, data);
  motion.Begin();
  while (motion.Running()) {
    // Stepped before the wait, so a screen that was just activated is posed in the same frame
    // instead of keeping its old pose until the next.
    motion.Step(GetEngine().GetTime().deltaTime);
    co_await engine::NextFrame();
  }
}

// The two times add up: 0.3 seconds out and 0.5 in take about 0.8. The screen left stays active at
// its end pose until CompleteSwitch.
engine::Sequence UIManager::PerformQueuedTransitions(ScreenDatum from, ScreenDatum to,
                                                     ScreenPairTransitionData pair) {
  if (from.screenType != ScreenType::None)
    co_await PerformTransition(from, pair.fromScreenTransition);
  // The entered screen becomes active only now.
  if (to.screenType != ScreenType::None) co_await PerformTransition(to, pair.toScreenTransition);
  CompleteSwitch(from, to);
}

// Lasts as long as the longer motion: with 0.3 seconds out and 0.5 in, the screen left rests at
// its end pose for the last 0.2.
engine::Sequence UIManager::PerformSimultaneousTransitions(ScreenDatum from, ScreenDatum to,
                                                           ScreenPairTransitionData pair) {
  std::optional<ScreenMotion> out, in;
  if (from.screenType != ScreenType::None) out.emplace(from, pair.fromScreenTransition);
  if (to.screenType != ScreenType::None) in.emplace(to, pair.toScreenTransition);
  if (out) out->Begin();
  if (in) in->Begin();
  while ((out && out->Running()) || (in && in->Running())) {
    // Both motions get the same delta, so they stay in step.
    const float dt = GetEngine().GetTime().deltaTime;
    if (out && out->Running()) out->Step(dt);
    if (in && in->Running()) in->Step(dt);
    co_await engine::NextFrame();
  }
  CompleteSwitch(from, to);
}

void UIManager::CompleteSwitch(const ScreenDatum& from, const ScreenDatum& to) {
  runningSwitch.reset();
  engine::GameObject* fromObject = ScreenObject(from);
  // A switch to the screen already shown keeps it shown.
  if (from.screenType != ScreenType::None && fromObject && fromObject != ScreenObject(to))
    fromObject->SetActive(false);
  // The state is settled before the event is raised, so a listener can read the new current screen
  // and may itself ask for the next switch.
  isTransitioning = false;
  currentScreenDatum = to;
  onTransitionComplete.Invoke(to.screenType);
}

// Does nothing while the object is still active in the hierarchy, as when only this component is
// switched off.
void UIManager::OnDisable() {
  // Deactivating the manager's object stops its sequences; finish the
  // switch rather than stay mid-switch for good. Nothing when destroyed.
  if (IsDestroyed() || !runningSwitch || Owner().ActiveInHierarchy()) return;
  // Stopped first, so that no sequence is left to complete the same switch a second time.
  StopAllSequences();
  // Copied out, not bound by reference, because CompleteSwitch resets runningSwitch before it
  // reads the two screens.
  const auto [from, to] = *runningSwitch;
  if (engine::GameObject* object = ScreenObject(to)) object->SetActive(true);
  CompleteSwitch(from, to);
}

// ---------------------------------------------------------------- reactions

void UIManager::HandleTransitionComplete(ScreenType type) {
  if (type != ScreenType::GameWon || !canvas) return;
  // Only the won screen puts the canvas in camera space, 10 units from the main camera;
  // HandleEndCoinMultiplierScreenShown sets it back to overlay.
  canvas->renderMode = engine::Canvas::RenderMode::ScreenSpaceCamera;
  engine::Camera* main = engine::Camera::Main(GetEngine());
  canvas->worldCamera.Reset(main ? &main->Owner() : nullptr);
  canvas->planeDistance = 10.0f;
}

void UIManager::HandleEndCoinMultiplierScreenShown() {
  if (canvas) canvas->renderMode = engine::Canvas::RenderMode::ScreenSpaceOverlay;
}

// Puts the loading screen up at once, outside the switching: there is no motion,
// currentScreenDatum stays as it is and onTransitionComplete is not raised.
void UIManager::HandleSceneAboutToBeReloaded() {
  const ScreenDatum* loading = FindScreen(ScreenType::Loading);
  engine::GameObject* loadingObject = loading ? ScreenObject(*loading) : nullptr;
  for (const ScreenDatum& datum : screens) {
    engine::GameObject* object = ScreenObject(datum);
    if (object && object != loadingObject) object->SetActive(false);
  }
  if (!loadingObject) return;
  loadingObject->SetActive(true);
  // An earlier transition may have left the loading screen shrunk or faded out at its end pose, so
  // scale and alpha are set back to full.
  loadingObject->GetTransform().SetLocalScale(glm::vec3(1.0f));
  if (auto* group = loadingObject->GetComponent<engine::CanvasGroup>()) group->alpha = 1.0f;
}

// ---------------------------------------------------------------- back key

void UIManager::OnUpdate() {
  HandleBackKey();
}

void UIManager::HandleBackKey() {
  auto* input = GetEngine().GetModule<engine::Input>();
  if (!input || !input->GetKeyDown(engine::Key::Back)) return;
  // A second back press while the dialog is up changes nothing.
  if (!SDKManager::PauseForExitDialog()) return;
  // The game's own panel opens only if the SDK manager runs this callback.
  SDKManager::ShowExitGame([this] { OpenExitGamePanel(); });
}

void UIManager::OpenExitGamePanel() {
  if (_exitGamePanel) {
    _exitGamePanel->SetActive(true);
    return;
  }
  GetEngine().GetLog().Error("ui: no exit-game panel to show; the game goes on");
  // Undoes the pause taken in HandleBackKey; without a panel the player would have nothing on
  // which to end it.
  SDKManager::ResumeAfterExitDialog();
}

}  // namespace game
