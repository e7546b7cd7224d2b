#pragma once
// AudioDevice: where sounds go. Two back ends: the SDL2_mixer device of the
// windowed game (sdl_mixer_audio_device.h) and the RecordingAudioDevice of
// headless runs and tests (recording_audio_device.h).
//
// A play returns a voice id; the caller asks the device whether the voice
// still plays, changes its volume or stops it. Devices play in real time:
// the time scale does not slow or pause them; SetPaused does (the window
// pauses its sound while it has no focus).
#include <algorithm>
#include <cstdint>

namespace engine {

class AudioClip;

using VoiceId = std::uint64_t;
inline constexpr VoiceId kNoVoice = 0;

struct VoiceSettings {
  float volume = 1.0f;  // 0..1
  float pitch = 1.0f;   // playback speed: 2 is an octave up and half as long
  bool loop = false;
  bool mute = false;  // plays (and takes its time) without being heard
};

inline constexpr float kMinPitch = 0.1f;
inline constexpr float kMaxPitch = 4.0f;

// Volume within 0..1 and pitch within kMinPitch..kMaxPitch; NaN reads as
// silence and as pitch 1. Devices take settings through this.
inline VoiceSettings Sanitised(VoiceSettings s) {
  s.volume = s.volume > 0.0f ? std::min(s.volume, 1.0f) : 0.0f;
  s.pitch = s.pitch == s.pitch ? std::clamp(s.pitch, kMinPitch, kMaxPitch) : 1.0f;
  return s;
}

class AudioDevice {
 public:
  virtual ~AudioDevice() = default;
  // kNoVoice when nothing could be played (no free voice, an empty clip).
  virtual VoiceId Play(const AudioClip& clip, const VoiceSettings& settings) = 0;
  virtual void Stop(VoiceId voice) = 0;
  virtual void StopAll() = 0;
  virtual bool IsPlaying(VoiceId voice) const = 0;
  virtual void SetVolume(VoiceId voice, float volume, bool mute) = 0;
  // Once per frame, before anything plays: the unscaled time and frame count.
  virtual void Update(double unscaledTime, int frame) = 0;
  // While paused nothing is heard and no voice moves on or ends; sounds
  // started meanwhile wait too. Pausing twice is pausing once.
  virtual void SetPaused(bool paused) = 0;
};

}  // namespace engine
