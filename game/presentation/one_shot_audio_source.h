#pragma once
// One-shot sounds: every sound effect of the game is an object that plays
// its clip once and removes itself when it falls silent.
//
// OneShotAudioSource sits on a sound template beside the AudioSource that
// carries the clip, volume and spatial settings; playing the sound means
// copying the template at a position (AudioManager::PlaySound). A template
// without a clip is gone the frame after it was copied.
//
// OneShot2DAudioSource is the same for a sound made in code (a button's
// click): it adds a plain AudioSource to its own object, which the caller
// gives a clip and plays.
#include "engine/audio/audio_source.h"
#include "engine/core/component.h"
#include "engine/core/object.h"

namespace game {

class OneShotAudioSource : public engine::Component {
 public:
  engine::AudioSource* AudioSource() const { return audioSource.Get(); }

  void OnCreate() override;
  void OnUpdate() override;

 private:
  engine::Ref<engine::AudioSource> audioSource;
};

class OneShot2DAudioSource : public engine::Component {
 public:
  engine::AudioSource* OneShotAudioSource() const { return audioSource.Get(); }

  void OnCreate() override;
  void OnUpdate() override;

 private:
  engine::Ref<engine::AudioSource> audioSource;
};

}  // namespace game
