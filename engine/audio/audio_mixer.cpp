/*
 * Mixes voices by stepping a fractional read position through each one's samples. Start adds a
 * voice at position 0, and each Render call adds every voice into the same new stretch of `out`,
 * then erases those that have run out. Stop and SetVolume ignore ids that are no longer there.
 */
#include "engine/audio/audio_mixer.h"

#include <cmath>

namespace engine {

namespace {
constexpr float kFullScale = 32768.0f;
}

void AudioMixer::Start(VoiceId id, Samples samples, const VoiceSettings& settings) {
  // Render relies on this: an empty voice would make it take a remainder by zero and read a sample
  // that does not exist.
  if (id == kNoVoice || !samples || samples->empty()) return;
  voices_[id] = Voice{std::move(samples), Sanitised(settings), 0.0};
}

void AudioMixer::Stop(VoiceId id) {
  voices_.erase(id);
}

void AudioMixer::SetVolume(VoiceId id, float volume, bool mute) {
  auto it = voices_.find(id);
  if (it == voices_.end()) return;
  it->second.settings.volume = Sanitised({.volume = volume}).volume;
  it->second.settings.mute = mute;
}

void AudioMixer::Render(int count, std::vector<float>& out) {
  if (count <= 0) return;
  const std::size_t first = out.size();
  out.resize(first + static_cast<std::size_t>(count), 0.0f);
  for (auto it = voices_.begin(); it != voices_.end();) {
    Voice& voice = it->second;
    const std::vector<std::int16_t>& s = *voice.samples;
    const double length = static_cast<double>(s.size());
    const float gain = voice.settings.mute ? 0.0f : voice.settings.volume / kFullScale;
    bool finished = false;
    for (int i = 0; i < count; ++i) {
      if (voice.position >= length) {
        if (!voice.settings.loop) {
          finished = true;
          break;
        }
        // The remainder keeps the overshoot, so a loop stays in time: position 100.5 in 100
        // samples continues at 0.5.
        voice.position = std::fmod(voice.position, length);
      }
      const auto index = static_cast<std::size_t>(voice.position);
      const float frac = static_cast<float>(voice.position - static_cast<double>(index));
      const float a = s[index];
      // The last sample fades to the start (a loop) or to silence.
      const float b = index + 1 < s.size() ? s[index + 1] : (voice.settings.loop ? s[0] : 0.0f);
      // Samples 100 and 200 read at position 0.25 give 125 before gain. A muted voice adds zero
      // but still moves on.
      out[first + static_cast<std::size_t>(i)] += (a + (b - a) * frac) * gain;
      voice.position += voice.settings.pitch;
    }
    // The second test drops a voice that ended exactly with this block, without waiting for the
    // next call.
    if (finished || (!voice.settings.loop && voice.position >= length))
      it = voices_.erase(it);
    else
      ++it;
  }
}

}  // namespace engine
