#pragma once
// AudioClip: a short sound, authored as a procedural definition in
// assets/sounds/*.json and synthesised into 44.1 kHz mono 16-bit samples
// when it loads.
//
//   {
//     "duration": 0.25, "volume": 0.8,
//     "layers": [
//       {"oscillator": "sine",
//        "frequency": {"start": 880, "end": 440, "curve": "exponential"},
//        "envelope": {"attack": 0.005, "decay": 0.05, "sustain": 0.5, "release": 0.1}},
//       {"oscillator": "noise", "frequency": {"start": 3000}, "volume": 0.3,
//        "start": 0.0, "duration": 0.05}
//     ]
//   }
//
// Offers: oscillators (sine, square with a duty cycle, saw, triangle, noise;
// for noise the frequency is the cut-off of its low-pass filter), a
// frequency sweep (linear or exponential) with optional vibrato, an ADSR
// amplitude envelope per layer, layers that start late and stop early (notes
// of a tune), a clip volume. A mix louder than full scale is turned down to
// fit rather than clipped. Synthesis is deterministic.
// Does not offer: sample files, streaming, stereo, effects beyond the filter.
//
// A broken definition (a wrong type, an unknown field, a value out of range)
// is an error naming the file and JSON path, and the clip plays silence for
// its duration (or 0.1 s when the duration itself is unusable), so the game
// goes on without the sound.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/asset_error.h"
#include "engine/assets/assets.h"
#include "engine/core/fields.h"

namespace engine {

enum class Oscillator { Sine, Square, Saw, Triangle, Noise };
enum class SweepCurve { Exponential, Linear };
std::span<const std::string_view> EnumNames(Oscillator);  // "sine", "square", ...
std::span<const std::string_view> EnumNames(SweepCurve);  // "exponential", "linear"

// Hz over the layer's length, from `start` to `end` (0: no sweep), with a
// vibrato of `vibratoDepth` semitones at `vibratoRate` Hz.
struct FrequencyEnvelope {
  float start = 440.0f;
  float end = 0.0f;
  SweepCurve curve = SweepCurve::Exponential;
  float vibratoRate = 0.0f;
  float vibratoDepth = 0.0f;
  void Fields(FieldVisitor& v);
};

// Seconds, except `sustain`, a level in 0..1. The release ends with the layer.
struct AmplitudeEnvelope {
  float attack = 0.005f;
  float decay = 0.05f;
  float sustain = 0.7f;
  float release = 0.05f;
  void Fields(FieldVisitor& v);
};

struct SoundLayer {
  Oscillator oscillator = Oscillator::Sine;
  FrequencyEnvelope frequency;
  AmplitudeEnvelope envelope;
  float volume = 1.0f;
  float start = 0.0f;     // seconds into the clip
  float duration = 0.0f;  // seconds; 0 runs to the end of the clip
  float duty = 0.5f;      // square: the high part of each period
  void Fields(FieldVisitor& v);
};

class AudioClip {
 public:
  static constexpr int kSampleRate = 44100;
  static constexpr float kMaxDuration = 30.0f;  // seconds

  // --- Authored ---
  float duration = 0.0f;  // seconds, required
  float volume = 1.0f;
  std::vector<SoundLayer> layers;  // at least one

  void Fields(FieldVisitor& v);
  // The loader's last step: checks the definition, then synthesises it.
  void Validate(AssetValidation& v) const;

  // Checks the definition and synthesises it, adding every problem to
  // `errors` (named with `file`); a clip with any error is silent. Loading
  // does this; code that builds a clip by hand calls it once.
  void Prepare(std::string_view file, AssetErrors& errors) const;

  // --- Synthesised ---
  // The file's path below sounds/ without ".json": "pop", "ui/click".
  const std::string& Name() const { return name_; }
  std::span<const std::int16_t> Samples() const;
  // The samples as shared data, so a device may keep converted copies keyed by it.
  // A good clip is synthesised the first time its samples are asked for: a
  // game that plays no sound (headless) never spends the time.
  const std::shared_ptr<const std::vector<std::int16_t>>& SharedSamples() const;
  float Length() const;  // seconds
  bool IsSilent() const;
  // The problems found when it was prepared (empty for a good clip).
  const AssetErrors& Errors() const { return errors_; }

 private:
  // Filled by Prepare: derived from the authored fields, never authored.
  mutable std::string name_;
  mutable std::shared_ptr<const std::vector<std::int16_t>> samples_;
  mutable bool synthesisPending_ = false;  // prepared, samples not made yet
  mutable std::size_t sampleCount_ = 0;
  mutable AssetErrors errors_;
};

template <>
constexpr std::string_view AssetKindName<AudioClip>() {
  return "sound";
}

// Checks a definition; each problem names `file` and its JSON path.
AssetErrors CheckSoundDefinition(const AudioClip& clip, std::string_view file);
// The samples of a checked definition.
std::vector<std::int16_t> SynthesizeSound(const AudioClip& clip);

}  // namespace engine
