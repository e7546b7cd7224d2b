/*
 * Keeps a table of voices timed by a clock that moves only in Update, plus a list of what was
 * started and stopped. Play works out how long a voice lasts, and the queries compare that with
 * the clock through Ended. With an output set, Update first renders the samples between the last
 * mixed position and the new time, then moves the clock and drops the voices that have run out.
 */
#include "engine/audio/recording_audio_device.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_clip.h"

namespace engine {

VoiceId RecordingAudioDevice::Play(const AudioClip& clip, const VoiceSettings& requested) {
  const VoiceSettings settings = Sanitised(requested);
  Voice voice{clip.Name(), now_, clip.Length() / settings.pitch, settings};
  const VoiceId id = nextId_++;
  // Comes before the move below, because the record copies the clip name out of the voice.
  Record(AudioEventKind::Play, id, voice);
  if (voice.length <= 0.0) return kNoVoice;  // recorded, but nothing to hear
  voices_.emplace(id, std::move(voice));
  if (mixOutput_) mixer_.Start(id, clip.SharedSamples(), settings);
  return id;
}

void RecordingAudioDevice::Stop(VoiceId id) {
  auto it = voices_.find(id);
  if (it == voices_.end()) return;
  if (!Ended(it->second)) Record(AudioEventKind::Stop, id, it->second);
  voices_.erase(it);
  mixer_.Stop(id);
}

void RecordingAudioDevice::StopAll() {
  // Stop erases from voices_, which would break a loop over the map, so the ids are copied out
  // first.
  std::vector<VoiceId> ids;
  for (const auto& [id, voice] : voices_) ids.push_back(id);
  std::sort(ids.begin(), ids.end());  // records in a stable order
  for (VoiceId id : ids) Stop(id);
}

bool RecordingAudioDevice::IsPlaying(VoiceId id) const {
  auto it = voices_.find(id);
  return it != voices_.end() && !Ended(it->second);
}

void RecordingAudioDevice::SetVolume(VoiceId id, float volume, bool mute) {
  auto it = voices_.find(id);
  if (it == voices_.end()) return;
  it->second.settings.volume = Sanitised({.volume = volume}).volume;
  it->second.settings.mute = mute;
  mixer_.SetVolume(id, volume, mute);
}

void RecordingAudioDevice::SetMixOutput(MixOutput output) {
  mixOutput_ = std::move(output);
  mixer_.StopAll();
  // The next Update then renders only the time passed since the clock's present reading.
  mixedUntil_ = std::llround(now_ * AudioClip::kSampleRate);
}

// With start 2, length 3 and a pause from 4 to 10, start becomes 8 and the voice ends at 11, its
// last second intact.
void RecordingAudioDevice::Update(double unscaledTime, int frame) {
  // A paused voice neither moves on nor ends: it starts later by the pause.
  if (paused_ && unscaledTime > now_)
    for (auto& [id, voice] : voices_) voice.start += unscaledTime - now_;
  if (mixOutput_) {
    // Rounds the absolute time, so errors do not add up: steps of 7 ms at 44100 Hz reach 309, 617
    // and 926, giving 309, 308 and 309 samples.
    const long long until = std::llround(unscaledTime * AudioClip::kSampleRate);
    if (until > mixedUntil_) {
      const int count = static_cast<int>(until - mixedUntil_);
      mixBuffer_.clear();
      if (paused_)
        mixBuffer_.assign(static_cast<std::size_t>(count), 0.0f);
      else
        mixer_.Render(count, mixBuffer_);
      mixOutput_(mixBuffer_);
      mixedUntil_ = until;
    }
  }
  now_ = unscaledTime;
  frame_ = frame;
  std::erase_if(voices_, [this](const auto& entry) { return Ended(entry.second); });
}

std::vector<std::string> RecordingAudioDevice::PlayedClips() const {
  std::vector<std::string> out;
  for (const auto& r : records_)
    if (r.kind == AudioEventKind::Play) out.push_back(r.clip);
  return out;
}

int RecordingAudioDevice::PlayingCount() const {
  return static_cast<int>(std::count_if(voices_.begin(), voices_.end(),
                                        [this](const auto& e) { return !Ended(e.second); }));
}

std::optional<VoiceSettings> RecordingAudioDevice::SettingsOf(VoiceId id) const {
  auto it = voices_.find(id);
  if (it == voices_.end() || Ended(it->second)) return std::nullopt;
  return it->second.settings;
}

bool RecordingAudioDevice::Ended(const Voice& voice) const {
  // The length is already divided by the pitch: a 1 second clip at pitch 2 ends after 0.5 seconds.
  return !voice.settings.loop && now_ >= voice.start + voice.length;
}

void RecordingAudioDevice::Record(AudioEventKind kind, VoiceId id, const Voice& voice) {
  records_.push_back({kind, voice.clip, now_, frame_, voice.settings.volume, voice.settings.pitch,
                      voice.settings.loop, voice.settings.mute, id});
}

}  // namespace engine
