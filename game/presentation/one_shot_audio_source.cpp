#include "game/presentation/one_shot_audio_source.h"

#include "engine/core/engine.h"
#include "engine/core/game_object.h"

namespace game {

namespace {
// Once the sound has ended (or never started), the object goes.
void RemoveWhenSilent(engine::Component& self, const engine::AudioSource* source) {
  if (source && source->IsPlaying()) return;
  self.SetEnabled(false);
  self.GetEngine().Destroy(self.Owner());
}
}  // namespace

void OneShotAudioSource::OnCreate() {
  audioSource.Reset(GetComponent<engine::AudioSource>());
  engine::AudioSource* source = audioSource.Get();
  if (!source) return;
  source->loop = false;
  // A source that plays on awake starts by itself when it is enabled.
  if (!source->playOnAwake) source->Play();
}

void OneShotAudioSource::OnUpdate() {
  RemoveWhenSilent(*this, audioSource.Get());
}

void OneShot2DAudioSource::OnCreate() {
  auto& source = Owner().AddComponent<engine::AudioSource>();
  source.loop = false;
  source.playOnAwake = false;  // the caller gives it a clip and plays it
  audioSource.Reset(&source);
}

void OneShot2DAudioSource::OnUpdate() {
  RemoveWhenSilent(*this, audioSource.Get());
}

}  // namespace game
