/*
 * Turns a sound definition into 16-bit samples. Prepare checks the fields and either marks the
 * clip for synthesis or gives it silent samples; the first call to SharedSamples then runs
 * SynthesizeSound, which adds up the layers in floating point, scales the sum and converts it.
 * RenderLayer makes one layer sample by sample, taking its pitch from FrequencyAt and its level
 * from EnvelopeLevel. The results sit in mutable members, so Prepare must come first and must run
 * again after an authored field changes.
 */
#include "engine/audio/audio_clip.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include <fmt/format.h>

#include "engine/base/random.h"

namespace engine {

namespace {

// In the order of the Oscillator enumerators: position is the only link between a name and its
// value, so a new enumerator needs its name at the same index. The same goes for kCurveNames and
// SweepCurve.
constexpr std::array<std::string_view, 5> kOscillatorNames = {"sine", "square", "saw", "triangle",
                                                              "noise"};
constexpr std::array<std::string_view, 2> kCurveNames = {"exponential", "linear"};

constexpr double kTwoPi = 2.0 * std::numbers::pi;
constexpr float kNyquist = AudioClip::kSampleRate / 2.0f;
constexpr float kFallbackSeconds = 0.1f;

// Rounds to the nearest sample and turns negative times into 0; 0.25 s gives 11025.
int SampleCount(double seconds) {
  return std::max(0, static_cast<int>(std::lround(seconds * AudioClip::kSampleRate)));
}

// Band-limited step correction for square and saw edges (polyBLEP), so the
// bright oscillators do not alias into a hiss.
double PolyBlep(double phase, double step) {
  // `step` is the phase advance per sample, so only samples within one step of an edge are
  // corrected. At phase 0 the result is -1, which brings a square's 1.0 down to 0, the middle of
  // its jump.
  if (step <= 0.0) return 0.0;
  if (phase < step) {
    const double t = phase / step;
    return t + t - t * t - 1.0;
  }
  if (phase > 1.0 - step) {
    const double t = (phase - 1.0) / step;
    return t * t + t + t + 1.0;
  }
  return 0.0;
}

double Wrap(double phase) {
  return phase - std::floor(phase);
}

// The envelope level at `t` seconds into a layer `length` seconds long.
double EnvelopeLevel(const AmplitudeEnvelope& e, double t, double length) {
  // The release is fitted into the end of the layer and fades from whatever level was reached when
  // it begins, so there is no jump. With length 0.25, attack 0.005, decay 0.05, sustain 0.5 and
  // release 0.1 it begins at 0.15; at 0.2 the level is 0.5 * 0.5 = 0.25.
  const double release = std::min<double>(e.release, length);
  const double holdEnd = length - release;
  auto held = [&e](double at) {
    // A zero attack or decay never reaches its division, because the comparison before it is
    // already false.
    if (at < e.attack) return at / e.attack;
    if (at < e.attack + e.decay) return 1.0 - (1.0 - e.sustain) * (at - e.attack) / e.decay;
    return static_cast<double>(e.sustain);
  };
  if (t <= holdEnd) return held(t);
  if (release <= 0.0) return 0.0;
  return held(holdEnd) * std::max(0.0, 1.0 - (t - holdEnd) / release);
}

double FrequencyAt(const FrequencyEnvelope& f, double u, double t) {
  double hz = f.start;
  // `u` runs from 0 to 1 over the layer. Halfway from 880 to 440 the linear curve gives 660 Hz and
  // the exponential one about 622 Hz, an equal musical interval from both ends.
  if (f.end > 0.0f && f.end != f.start) {
    hz = f.curve == SweepCurve::Linear ? f.start + (f.end - f.start) * u
                                       : f.start * std::pow(f.end / f.start, u);
  }
  if (f.vibratoDepth > 0.0f && f.vibratoRate > 0.0f)
    hz *= std::pow(2.0, f.vibratoDepth / 12.0 * std::sin(kTwoPi * f.vibratoRate * t));
  // The check limits only start and end; vibrato can still push the pitch past half the sample
  // rate, so it is capped here.
  return std::min<double>(hz, kNyquist);
}

void RenderLayer(const SoundLayer& layer, int seed, double clipLength, std::vector<double>& mix) {
  const double length = layer.duration > 0.0f
                            ? std::min<double>(layer.duration, clipLength - layer.start)
                            : clipLength - layer.start;
  const int first = SampleCount(layer.start);
  // Start and length are rounded separately and can together overshoot the mix by a sample; this
  // bound keeps the writes inside it.
  const int count = std::min(SampleCount(length), static_cast<int>(mix.size()) - first);
  if (count <= 0) return;
  Random noise(seed);
  double phase = 0.0, filtered = 0.0;
  for (int i = 0; i < count; ++i) {
    const double t = static_cast<double>(i) / AudioClip::kSampleRate;
    const double hz = FrequencyAt(layer.frequency, t / length, t);
    const double step = hz / AudioClip::kSampleRate;
    double value = 0.0;
    switch (layer.oscillator) {
      case Oscillator::Sine:
        value = std::sin(kTwoPi * phase);
        break;
      case Oscillator::Square:
        value = phase < layer.duty ? 1.0 : -1.0;
        // The first correction smooths the rising edge at phase 0, the second the falling edge at
        // `duty`. Adding 1.0 before Wrap does not change the wrapped phase.
        value += PolyBlep(phase, step) - PolyBlep(Wrap(phase - layer.duty + 1.0), step);
        break;
      case Oscillator::Saw:
        value = 2.0 * phase - 1.0 - PolyBlep(phase, step);
        break;
      case Oscillator::Triangle:
        value = 1.0 - 4.0 * std::abs(phase - 0.5);
        break;
      case Oscillator::Noise: {
        // One-pole low-pass at `hz`; the gain keeps the loudness of white
        // noise whatever the cut-off.
        const double alpha = 1.0 - std::exp(-kTwoPi * hz / AudioClip::kSampleRate);
        filtered += alpha * (noise.Range(-1.0f, 1.0f) - filtered);
        // The gain hits its cap of 10 at an alpha of 2/101, a cut-off of about 140 Hz; lower
        // cut-offs come out quieter.
        value = filtered * std::min(10.0, std::sqrt((2.0 - alpha) / alpha));
        break;
      }
    }
    // Phase is accumulated rather than computed from `t`, so the waveform stays continuous while
    // the frequency sweeps.
    phase = Wrap(phase + step);
    mix[static_cast<std::size_t>(first + i)] +=
        value * EnvelopeLevel(layer.envelope, t, length) * layer.volume;
  }
}

std::string NameOf(std::string_view file) {
  std::string name(file);
  if (name.starts_with("sounds/")) name.erase(0, 7);
  if (name.ends_with(".json")) name.erase(name.size() - 5);
  return name;
}

}  // namespace

std::span<const std::string_view> EnumNames(Oscillator) {
  return kOscillatorNames;
}
std::span<const std::string_view> EnumNames(SweepCurve) {
  return kCurveNames;
}

void FrequencyEnvelope::Fields(FieldVisitor& v) {
  v("start", start);
  v("end", end);
  v("curve", curve);
  v("vibratoRate", vibratoRate);
  v("vibratoDepth", vibratoDepth);
}

void AmplitudeEnvelope::Fields(FieldVisitor& v) {
  v("attack", attack);
  v("decay", decay);
  v("sustain", sustain);
  v("release", release);
}

void SoundLayer::Fields(FieldVisitor& v) {
  v("oscillator", oscillator);
  v("frequency", frequency);
  v("envelope", envelope);
  v("volume", volume);
  v("start", start);
  v("duration", duration);
  v("duty", duty);
}

// The two required fields are those whose defaults, 0 seconds and no layers, would fail
// CheckSoundDefinition.
void AudioClip::Fields(FieldVisitor& v) {
  v("duration", duration, kRequired);
  v("volume", volume);
  v("layers", layers, kRequired);
}

// Collects every problem instead of stopping at the first. The range tests are written as negated
// comparisons so that NaN, which compares false with everything, is reported too.
AssetErrors CheckSoundDefinition(const AudioClip& clip, std::string_view file) {
  AssetErrors errors;
  auto error = [&](std::string path, std::string message) {
    errors.push_back({std::string(file), std::move(path), std::move(message)});
  };
  auto nonNegative = [&](const std::string& path, float value) {
    if (!(value >= 0.0f)) error(path, fmt::format("must not be negative, got {}", value));
  };
  if (!(clip.duration > 0.0f))
    error("duration", fmt::format("must be above 0 seconds, got {}", clip.duration));
  else if (clip.duration > AudioClip::kMaxDuration)
    error("duration", fmt::format("must be at most {} seconds, got {}", AudioClip::kMaxDuration,
                                  clip.duration));
  nonNegative("volume", clip.volume);
  if (clip.layers.empty()) error("layers", "needs at least one layer");
  for (std::size_t i = 0; i < clip.layers.size(); ++i) {
    const SoundLayer& l = clip.layers[i];
    const std::string at = fmt::format("layers[{}]", i);
    if (!(l.frequency.start > 0.0f && l.frequency.start < kNyquist))
      error(at + ".frequency.start",
            fmt::format("must be above 0 and below {} Hz, got {}", kNyquist, l.frequency.start));
    if (!(l.frequency.end >= 0.0f && l.frequency.end < kNyquist))
      error(at + ".frequency.end",
            fmt::format("must be 0 (no sweep) or below {} Hz, got {}", kNyquist, l.frequency.end));
    nonNegative(at + ".frequency.vibratoRate", l.frequency.vibratoRate);
    nonNegative(at + ".frequency.vibratoDepth", l.frequency.vibratoDepth);
    nonNegative(at + ".envelope.attack", l.envelope.attack);
    nonNegative(at + ".envelope.decay", l.envelope.decay);
    nonNegative(at + ".envelope.release", l.envelope.release);
    if (!(l.envelope.sustain >= 0.0f && l.envelope.sustain <= 1.0f))
      error(at + ".envelope.sustain",
            fmt::format("must be within 0..1, got {}", l.envelope.sustain));
    nonNegative(at + ".volume", l.volume);
    nonNegative(at + ".duration", l.duration);
    // This depends on the clip's own duration: when that is 0, every layer's start is reported as
    // well.
    if (!(l.start >= 0.0f && l.start < clip.duration))
      error(at + ".start",
            fmt::format("must be within the clip's {} seconds, got {}", clip.duration, l.start));
    if (!(l.duty > 0.0f && l.duty < 1.0f))
      error(at + ".duty", fmt::format("must be between 0 and 1, got {}", l.duty));
  }
  return errors;
}

std::vector<std::int16_t> SynthesizeSound(const AudioClip& clip) {
  std::vector<double> mix(static_cast<std::size_t>(SampleCount(clip.duration)), 0.0);
  // Each layer's seed is its index plus one, so noise layers differ from one another but repeat
  // from run to run.
  for (std::size_t i = 0; i < clip.layers.size(); ++i)
    RenderLayer(clip.layers[i], static_cast<int>(i) + 1, clip.duration, mix);
  double peak = 0.0;
  for (double& s : mix) {
    s *= clip.volume;
    peak = std::max(peak, std::abs(s));
  }
  // Only loud mixes are scaled: a peak of 1.6 gives a gain of 0.625, while a quiet mix keeps its
  // level. The peak is taken after the clip volume is applied.
  const double gain = peak > 1.0 ? 1.0 / peak : 1.0;
  std::vector<std::int16_t> out(mix.size());
  for (std::size_t i = 0; i < mix.size(); ++i)
    out[i] = static_cast<std::int16_t>(std::lround(std::clamp(mix[i] * gain, -1.0, 1.0) * 32767.0));
  return out;
}

void AudioClip::Validate(AssetValidation& v) const {
  Prepare(v.file, v.errors);
}

void AudioClip::Prepare(std::string_view file, AssetErrors& errors) const {
  name_ = NameOf(file);
  AssetErrors found = CheckSoundDefinition(*this, file);
  errors.insert(errors.end(), found.begin(), found.end());
  // Errors from reading the file (wrong types, unknown fields) count too.
  errors_.clear();
  // `errors` may also hold problems from other files, which must not silence this clip.
  for (const AssetError& e : errors)
    if (e.file == file) errors_.push_back(e);
  if (errors_.empty()) {
    // Samples from an earlier Prepare are dropped, and the count is worked out now so that Length
    // is right before anything is synthesised.
    samples_.reset();
    sampleCount_ = static_cast<std::size_t>(SampleCount(duration));
    synthesisPending_ = true;
    return;
  }
  synthesisPending_ = false;
  // An unusable duration, NaN included, must not size the silent buffer, so the fallback length
  // replaces it.
  const bool usable = duration > 0.0f && duration <= kMaxDuration;
  const auto count = static_cast<std::size_t>(SampleCount(usable ? duration : kFallbackSeconds));
  samples_ = std::make_shared<const std::vector<std::int16_t>>(count, std::int16_t{0});
  sampleCount_ = count;
}

const std::shared_ptr<const std::vector<std::int16_t>>& AudioClip::SharedSamples() const {
  // Runs once per Prepare. A clip that was never prepared has nothing pending and returns a null
  // pointer, which Samples turns into an empty span.
  if (synthesisPending_) {
    synthesisPending_ = false;
    samples_ = std::make_shared<const std::vector<std::int16_t>>(SynthesizeSound(*this));
    sampleCount_ = samples_->size();
  }
  return samples_;
}

std::span<const std::int16_t> AudioClip::Samples() const {
  const auto& samples = SharedSamples();
  if (!samples) return {};
  return *samples;
}

float AudioClip::Length() const {
  return static_cast<float>(sampleCount_) / static_cast<float>(kSampleRate);
}

// Asks for the samples, so it triggers a pending synthesis, unlike Length. An empty clip counts as
// silent.
bool AudioClip::IsSilent() const {
  auto s = Samples();
  return std::all_of(s.begin(), s.end(), [](std::int16_t x) { return x == 0; });
}

}  // namespace engine
