/*
 * Plays a component's clip and one-shots through the audio module and remembers their voice ids:
 * one main voice, plus a list of one-shots with their volume scales. Audio::Update calls
 * SyncVoices each frame to forget finished voices and push the current volume and mute. Pitch and
 * loop are passed only when a voice starts, so later changes wait for the next play.
 */
#include "engine/audio/audio_source.h"

#include <algorithm>

#include "engine/audio/audio.h"
#include "engine/core/engine.h"

namespace engine {

void AudioSource::Fields(FieldVisitor& v) {
  v("clip", clip);
  v("loop", loop);
  v("volume", volume);
  v("pitch", pitch);
  v("mute", mute);
  v("playOnAwake", playOnAwake);
}

const AudioClip* AudioSource::Clip() {
  // A failed load is remembered in clipMissing_, so later plays neither retry nor log it again.
  if (clip.Get() || clip.Empty() || clipMissing_) return clip.Get();
  auto* assets = GetEngine().GetModule<Assets>();
  if (!assets) return nullptr;
  AssetErrors errors;
  // A clip that loads with errors is reported by the audio module when it
  // plays; only a clip that cannot load at all is reported here.
  if (!clip.Resolve(*assets, errors)) {
    clipMissing_ = true;
    assets->LogErrors(errors);
  }
  return clip.Get();
}

VoiceSettings AudioSource::Settings(float volumeScale) const {
  return {volume * volumeScale, pitch, loop, mute};
}

void AudioSource::Play() {
  auto* audio = GetEngine().GetModule<Audio>();
  const AudioClip* c = Clip();
  if (!audio || !c) return;
  // The old voice is stopped only once a module and a clip are found; otherwise it plays on.
  if (voice_ != kNoVoice) audio->Device().Stop(voice_);
  voice_ = audio->Play(*this, *c, Settings(1.0f));
}

void AudioSource::PlayOneShot(const AudioClip& oneShot, float volumeScale) {
  auto* audio = GetEngine().GetModule<Audio>();
  if (!audio) return;
  VoiceSettings settings = Settings(volumeScale);
  // A looping one-shot would never finish and would keep its entry until Stop.
  settings.loop = false;
  VoiceId id = audio->Play(*this, oneShot, settings);
  // The scale is kept so SyncVoices can reapply it: volume 0.5 with scale 0.5 plays at 0.25.
  if (id != kNoVoice) oneShots_.emplace_back(id, volumeScale);
}

void AudioSource::Stop() {
  auto* audio = GetEngine().GetModule<Audio>();
  if (audio) {
    if (voice_ != kNoVoice) audio->Device().Stop(voice_);
    for (const auto& [id, scale] : oneShots_) audio->Device().Stop(id);
  }
  voice_ = kNoVoice;
  oneShots_.clear();
}

bool AudioSource::IsPlaying() const {
  auto* audio = GetEngine().GetModule<Audio>();
  if (!audio) return false;
  AudioDevice& device = audio->Device();
  if (voice_ != kNoVoice && device.IsPlaying(voice_)) return true;
  return std::any_of(oneShots_.begin(), oneShots_.end(),
                     [&device](const auto& shot) { return device.IsPlaying(shot.first); });
}

void AudioSource::OnEnable() {
  if (playOnAwake) Play();
}

void AudioSource::OnDisable() {
  Stop();
}

bool AudioSource::SyncVoices(AudioDevice& device) {
  // Finished voices are cleared first, so volume goes only to live ones. Returning false takes the
  // source off the module's list until it plays again.
  if (voice_ != kNoVoice && !device.IsPlaying(voice_)) voice_ = kNoVoice;
  std::erase_if(oneShots_, [&device](const auto& shot) { return !device.IsPlaying(shot.first); });
  if (voice_ != kNoVoice) device.SetVolume(voice_, volume, mute);
  for (const auto& [id, scale] : oneShots_) device.SetVolume(id, volume * scale, mute);
  return voice_ != kNoVoice || !oneShots_.empty();
}

}  // namespace engine
