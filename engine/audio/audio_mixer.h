#pragma once
// AudioMixer: a software mix of voices, heard as a sound card would hear
// them: each voice's 44.1 kHz mono samples at its volume (silent while
// muted), read at its pitch (linear interpolation), looped or not, summed.
// The clock is the caller's: Render(n) advances every voice by n output
// samples, so a headless run mixes in simulated time.
//
//   AudioMixer mixer;
//   mixer.Start(id, clip.SharedSamples(), settings);
//   std::vector<float> out;
//   mixer.Render(735, out);  // one 60 fps frame; full scale is 1.0
//
// The sum is not limited: a mix louder than full scale comes out above 1.0,
// and whoever writes it decides (WavWriter clips it and counts the clips).
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "engine/audio/audio_device.h"

namespace engine {

class AudioMixer {
 public:
  using Samples = std::shared_ptr<const std::vector<std::int16_t>>;

  // A voice without samples is ignored.
  void Start(VoiceId id, Samples samples, const VoiceSettings& settings);
  void Stop(VoiceId id);
  void StopAll() { voices_.clear(); }
  void SetVolume(VoiceId id, float volume, bool mute);
  // Appends `count` samples of the mix to `out`; finished voices are dropped.
  void Render(int count, std::vector<float>& out);
  int VoiceCount() const { return static_cast<int>(voices_.size()); }

 private:
  struct Voice {
    Samples samples;
    VoiceSettings settings;
    double position = 0.0;  // in source samples
  };
  // Ordered by id, so the sum is the same on every run.
  std::map<VoiceId, Voice> voices_;
};

}  // namespace engine
