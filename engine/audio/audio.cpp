/*
 * Sends sounds to one device and keeps a list of the sources whose voices may still be playing.
 * Play adds a source to that list; the per-frame Update first moves the device's clock, then lets
 * each listed source push its volume and drops those with nothing left to play. InstallAudio hooks
 * Update into the engine's input stage.
 */
#include "engine/audio/audio.h"

#include "engine/assets/assets.h"
#include "engine/core/engine.h"

namespace engine {

Audio::Audio(Engine& engine, std::unique_ptr<AudioDevice> device)
    : engine_(engine), device_(std::move(device)) {
  if (!device_) device_ = std::make_unique<RecordingAudioDevice>();
}

Audio::~Audio() {
  if (device_) device_->StopAll();
}

RecordingAudioDevice* Audio::Recorder() {
  return dynamic_cast<RecordingAudioDevice*>(device_.get());
}

VoiceId Audio::PlayOneShot(const AudioClip& clip, float volume) {
  LogClipErrors(clip);
  return device_->Play(clip, {.volume = volume});
}

VoiceId Audio::Play(AudioSource& source, const AudioClip& clip, const VoiceSettings& settings) {
  LogClipErrors(clip);
  const VoiceId id = device_->Play(clip, settings);
  if (id == kNoVoice) return id;
  // A source with several voices is listed once, so Update syncs it once a frame.
  for (const auto& ref : playing_)
    if (ref == &source) return id;
  playing_.emplace_back(&source);
  return id;
}

void Audio::SetPaused(bool paused) {
  paused_ = paused;
  device_->SetPaused(paused);
}

void Audio::Update() {
  const Time& time = engine_.GetTime();
  device_->Update(time.unscaledTime, time.frameCount);
  std::erase_if(playing_, [this](const Ref<AudioSource>& ref) {
    // A source that is gone reads as null here and leaves the list.
    AudioSource* source = ref.Get();
    return !source || !source->SyncVoices(*device_);
  });
}

void Audio::LogClipErrors(const AudioClip& clip) {
  // The insert fails for a clip already in the set, so a broken sound played repeatedly logs its
  // errors once.
  if (clip.Errors().empty() || !reported_.insert(&clip).second) return;
  for (const AssetError& e : clip.Errors())
    engine_.GetLog().Errorf("audio: \"{}\" plays silence: {}", clip.Name(), e.ToString());
}

void RegisterAudioComponents(ComponentRegistry& registry) {
  registry.Register<AudioSource>("AudioSource");
}

void RegisterAudioAssets(Assets& assets) {
  assets.RegisterKind<AudioClip>("sounds");
}

Audio& InstallAudio(Engine& engine, std::unique_ptr<AudioDevice> device) {
  Audio& audio = engine.SetModule(std::make_shared<Audio>(engine, std::move(device)));
  engine.AddSystem(FrameStage::Input, [&audio] { audio.Update(); });
  return audio;
}

}  // namespace engine
