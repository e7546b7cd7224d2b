#pragma once
// Audio: the engine's sound service, one per Engine (a module).
//
// Offers: the audio device (SDL2_mixer in a window, a RecordingAudioDevice
// headless and in tests), AudioSource components, one-shot sounds without a
// source, clip assets under assets/sounds/, and each frame (FrameStage::Input)
// the device's clock and the volume of playing sources, and a pause of all
// sound (the window pauses while it has no focus). A clip whose definition
// was broken logs its errors ("audio: ...") the first time it is played, and
// plays silence.
// Does not offer: music streaming, a listener position.
//
//   engine::RegisterAudioComponents(engine.Registry());
//   engine::RegisterAudioAssets(assets);                 // --check-assets covers sounds/
//   engine::InstallAudio(engine);                        // headless and tests: records
//   // in a window (falls back to recording when there is no sound card):
//   engine::InstallAudio(engine, engine::OpenSdlMixerAudioDevice({}, log));
#include <memory>
#include <unordered_set>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_device.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/recording_audio_device.h"
#include "engine/core/object.h"

namespace engine {

class Assets;
class ComponentRegistry;
class Engine;

class Audio {
 public:
  // A null device becomes a RecordingAudioDevice.
  Audio(Engine& engine, std::unique_ptr<AudioDevice> device);
  ~Audio();
  Audio(const Audio&) = delete;
  Audio& operator=(const Audio&) = delete;

  AudioDevice& Device() { return *device_; }
  // The device as a recorder, or nullptr when it is a real one.
  RecordingAudioDevice* Recorder();

  // Plays a clip once, not tied to any object.
  VoiceId PlayOneShot(const AudioClip& clip, float volume = 1.0f);

  // Called by AudioSource: plays through the device and follows the source
  // so its volume changes reach the device.
  VoiceId Play(AudioSource& source, const AudioClip& clip, const VoiceSettings& settings);

  // Pauses every sound, and sounds started meanwhile, until unpaused.
  void SetPaused(bool paused);
  bool IsPaused() const { return paused_; }

  // Once per frame, first thing.
  void Update();

 private:
  void LogClipErrors(const AudioClip& clip);

  Engine& engine_;
  std::unique_ptr<AudioDevice> device_;
  std::vector<Ref<AudioSource>> playing_;
  std::unordered_set<const AudioClip*> reported_;
  bool paused_ = false;
};

// "AudioSource" for templates.
void RegisterAudioComponents(ComponentRegistry& registry);
// Sound definitions under sounds/ for --check-assets.
void RegisterAudioAssets(Assets& assets);

// Creates the module on the engine and updates it in FrameStage::Input.
Audio& InstallAudio(Engine& engine, std::unique_ptr<AudioDevice> device = nullptr);

}  // namespace engine
