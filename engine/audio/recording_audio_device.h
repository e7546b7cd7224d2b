#pragma once
// RecordingAudioDevice: the audio device of headless runs and tests. It makes
// no sound; it records every play and stop (clip name, time, volume...) and
// keeps each voice "playing" for the clip's length at its pitch, by the clock
// the audio module hands it each frame, so code that waits for a sound to end
// behaves as it does with a real device.
//
// With a mix output set, it also mixes what a sound card would play (an
// AudioMixer) and hands each frame's samples to the output at its Update, so
// a headless run can be heard in simulated time: --record-audio writes them
// to a WAV file. Paused time is silence in the mix.
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/audio/audio_device.h"
#include "engine/audio/audio_mixer.h"

namespace engine {

enum class AudioEventKind { Play, Stop };

struct AudioRecord {
  AudioEventKind kind = AudioEventKind::Play;
  std::string clip;   // AudioClip::Name()
  double time = 0.0;  // unscaled seconds, as of the frame it happened in
  int frame = 0;
  float volume = 1.0f;
  float pitch = 1.0f;
  bool loop = false;
  bool mute = false;
  VoiceId voice = kNoVoice;
};

class RecordingAudioDevice final : public AudioDevice {
 public:
  VoiceId Play(const AudioClip& clip, const VoiceSettings& settings) override;
  void Stop(VoiceId voice) override;
  void StopAll() override;
  bool IsPlaying(VoiceId voice) const override;
  void SetVolume(VoiceId voice, float volume, bool mute) override;
  void Update(double unscaledTime, int frame) override;
  void SetPaused(bool paused) override { paused_ = paused; }
  bool IsPaused() const { return paused_; }

  // Receives the mix, 44.1 kHz mono with full scale at 1.0, from the time of
  // the first Update after it is set; sounds playing before are not in it.
  using MixOutput = std::function<void(std::span<const float> samples)>;
  void SetMixOutput(MixOutput output);

  const std::vector<AudioRecord>& Records() const { return records_; }
  // The clip names of the plays, in order.
  std::vector<std::string> PlayedClips() const;
  int PlayingCount() const;
  // The settings a voice plays with now (volume and mute follow SetVolume);
  // empty once it has ended or stopped.
  std::optional<VoiceSettings> SettingsOf(VoiceId voice) const;
  void ClearRecords() { records_.clear(); }

 private:
  struct Voice {
    std::string clip;
    double start = 0.0;
    double length = 0.0;  // seconds at its pitch
    VoiceSettings settings;
  };
  bool Ended(const Voice& voice) const;
  void Record(AudioEventKind kind, VoiceId id, const Voice& voice);

  MixOutput mixOutput_;
  AudioMixer mixer_;
  std::vector<float> mixBuffer_;
  long long mixedUntil_ = -1;  // the output sample the mix has reached; -1 before it starts
  bool paused_ = false;
  double now_ = 0.0;
  int frame_ = 0;
  VoiceId nextId_ = 1;
  std::unordered_map<VoiceId, Voice> voices_;
  std::vector<AudioRecord> records_;
};

}  // namespace engine
