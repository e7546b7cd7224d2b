#pragma once
// WAV files of the recorded mix: 16-bit PCM, mono, 44.1 kHz.
//
// WavWriter streams: the header goes first with its sizes left open, samples
// are appended as they come, and Close (or the destructor) writes the sizes,
// so a run of any length never holds its sound in memory. Samples are floats
// with full scale at 1.0; anything louder is clipped and counted.
//
// ReadWav reads a 16-bit PCM file back (mono, or the first channel of more),
// for the tests and tools that check a recording.
#include <cstdint>
#include <fstream>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace engine {

class WavWriter {
 public:
  WavWriter() = default;
  ~WavWriter() { Close(); }
  WavWriter(const WavWriter&) = delete;
  WavWriter& operator=(const WavWriter&) = delete;

  // False (with the reason in `error`) when the file cannot be created.
  bool Open(const std::string& path, int sampleRate, std::string* error = nullptr);
  bool IsOpen() const { return file_.is_open(); }
  void Write(std::span<const float> samples);
  // Writes the sizes and closes; false when a write failed on the way.
  bool Close();

  long long SampleCount() const { return samples_; }
  // The loudest sample before clipping (1.0 is full scale) and how many clipped.
  float Peak() const { return peak_; }
  long long ClippedSamples() const { return clipped_; }

 private:
  std::ofstream file_;
  int sampleRate_ = 0;
  long long samples_ = 0;
  long long clipped_ = 0;
  float peak_ = 0.0f;
  bool failed_ = false;
};

struct WavData {
  int sampleRate = 0;
  int channels = 0;
  std::vector<std::int16_t> samples;  // the first channel
};

// Nothing (and the reason in `error`) for a file that is missing, cut short,
// or not 16-bit PCM.
std::optional<WavData> ReadWav(const std::string& path, std::string* error = nullptr);

}  // namespace engine
