#pragma once
// AudioSource: plays a clip from a GameObject.
//
// Offers: a clip (an asset path, "sounds/pop"), loop, volume, pitch, mute
// and playOnAwake; Play, Stop, IsPlaying and PlayOneShot. Volume and mute
// changes reach a sound already playing at the next frame; loop and pitch
// take effect at the next Play. Disabling the source (or deactivating or
// destroying its object) stops everything it plays.
// Does not offer: 3D positioning (every sound is heard the same wherever
// it plays), seeking, fades or mixer groups.
//
// Sounds go through the audio module (audio.h); without one installed a
// source plays nothing and IsPlaying is false.
#include <utility>
#include <vector>

#include "engine/assets/assets.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_device.h"
#include "engine/core/component.h"

namespace engine {

class AudioSource : public Component {
 public:
  AssetRef<AudioClip> clip;
  bool loop = false;
  float volume = 1.0f;  // 0..1
  float pitch = 1.0f;   // playback speed, 0.1..4
  bool mute = false;
  bool playOnAwake = true;  // plays each time the source is enabled

  // Plays the clip from its start (again, when it already plays). Nothing
  // happens without a clip.
  void Play();
  // Stops the clip and every one-shot of this source.
  void Stop();
  // True while the clip or any one-shot of this source still sounds.
  bool IsPlaying() const;
  // Plays `oneShot` once at volume x volumeScale, beside whatever plays;
  // Play and Stop of the clip do not cut it short, Stop() does.
  void PlayOneShot(const AudioClip& oneShot, float volumeScale = 1.0f);

  // The clip, loaded on first use when only its path is set.
  const AudioClip* Clip();

  void Fields(FieldVisitor& v) override;
  void OnEnable() override;
  void OnDisable() override;

  // The audio module calls this each frame: pushes volume and mute to the
  // playing voices and drops the finished ones. False once nothing plays.
  bool SyncVoices(AudioDevice& device);

 private:
  VoiceSettings Settings(float volumeScale) const;

  VoiceId voice_ = kNoVoice;
  std::vector<std::pair<VoiceId, float>> oneShots_;  // voice, volume scale
  bool clipMissing_ = false;                         // the path was tried and failed; not retried
};

}  // namespace engine
