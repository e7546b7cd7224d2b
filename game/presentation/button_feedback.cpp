/*
 * Two button components. The sound one ties its click listener to the player's sound option:
 * OnCreate applies the option once, then each change event on the hub applies it again, both
 * through Listen. The haptic one keeps a fixed click listener and passes its type to the hub at
 * each click.
 */
#include "game/presentation/button_feedback.h"

#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/haptics/haptics.h"
#include "game/core/game_events.h"
#include "game/core/save_data_manager.h"
#include "game/presentation/one_shot_audio_source.h"

namespace game {

void PlayAudioOnButtonClick::Fields(engine::FieldVisitor& v) {
  v("audioClip", audioClip, engine::kRequired);
  v("button", button);
}

void PlayAudioOnButtonClick::OnCreate() {
  // An authored button wins; the lookup on the same object only fills an empty reference.
  if (!button) button.Reset(GetComponent<engine::Button>());
  const SaveDataManager* save = SaveDataManager::SceneInstance();
  // With no save data in the scene the sound starts on, whereas HandleAudioEnabledChanged treats
  // missing save data as off.
  Listen(save ? save->AudioEnabled() : true);
  if (GameEvents* hub = GameEvents::SceneInstance())
    hub->onAudioEnabledChanged.AddListener(this,
                                           &PlayAudioOnButtonClick::HandleAudioEnabledChanged);
}

void PlayAudioOnButtonClick::OnDestroy() {
  if (GameEvents* hub = GameEvents::SceneInstance())
    hub->onAudioEnabledChanged.RemoveListener(this,
                                              &PlayAudioOnButtonClick::HandleAudioEnabledChanged);
}

void PlayAudioOnButtonClick::HandleAudioEnabledChanged() {
  const SaveDataManager* save = SaveDataManager::SceneInstance();
  Listen(save && save->AudioEnabled());
}

void PlayAudioOnButtonClick::Listen(bool on) {
  engine::Button* target = button.Get();
  if (!target) return;
  // Removed first, so a repeated "on" never adds a second click sound.
  target->onClick.RemoveListener(this, &PlayAudioOnButtonClick::Click);
  if (on) target->onClick.AddListener(this, &PlayAudioOnButtonClick::Click);
}

void PlayAudioOnButtonClick::Click() {
  // Checked before the sound object is created, so a click without a clip leaves no silent object
  // in the scene.
  const engine::AudioClip* clip = audioClip.Get();
  if (!clip) return;
  engine::GameObject& object = GetEngine().CreateGameObject("OneShot2DAudioSource");
  auto& oneShot = object.AddComponent<OneShot2DAudioSource>();
  engine::AudioSource* source = oneShot.OneShotAudioSource();
  if (!source) return;
  source->clip = audioClip;
  source->Play();
}

void PlayHapticOnButtonClick::Fields(engine::FieldVisitor& v) {
  v("hapticType", hapticType);
  v("button", button);
}

void PlayHapticOnButtonClick::OnCreate() {
  if (!button) button.Reset(GetComponent<engine::Button>());
  if (engine::Button* target = button.Get())
    target->onClick.AddListener(this, &PlayHapticOnButtonClick::Click);
}

void PlayHapticOnButtonClick::Click() {
  // The hub is looked up at click time, so it need not exist when this component is created.
  if (GameEvents* hub = GameEvents::SceneInstance()) hub->onHapticTriggered.Invoke(hapticType);
}

}  // namespace game
