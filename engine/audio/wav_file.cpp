/*
 * Writes and reads 16-bit PCM WAV data byte by byte, low byte first, whatever the host's byte
 * order. The writer puts down a header with zero sizes, appends converted samples while counting
 * them, and on Close goes back to the start to write the header again with the final count. The
 * reader loads the whole file and walks its chunks until it reaches the samples.
 */
#include "engine/audio/wav_file.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace engine {

namespace {

constexpr std::size_t kHeaderSize = 44;
// A WAV's sizes are 32-bit: stop before the data chunk would overflow them.
constexpr long long kMaxSamples = (0xFFFFFFFFLL - kHeaderSize) / 2;

void Put16(std::array<char, kHeaderSize>& h, std::size_t at, std::uint16_t v) {
  h[at] = static_cast<char>(v & 0xFF);
  h[at + 1] = static_cast<char>(v >> 8);
}
// For example, 44100 is 0xAC44 and is stored as 44 AC 00 00.
void Put32(std::array<char, kHeaderSize>& h, std::size_t at, std::uint32_t v) {
  for (std::size_t i = 0; i < 4; ++i) h[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

std::array<char, kHeaderSize> Header(int sampleRate, std::uint32_t dataBytes) {
  std::array<char, kHeaderSize> h{};
  std::memcpy(h.data(), "RIFF", 4);
  // The RIFF size leaves out its own first 8 bytes, hence 44 - 8 = 36. One second at 44100 Hz has
  // 88200 data bytes and gives 88236 here.
  Put32(h, 4, 36 + dataBytes);
  std::memcpy(h.data() + 8, "WAVEfmt ", 8);
  Put32(h, 16, 16);  // the fmt chunk's size
  Put16(h, 20, 1);   // PCM
  Put16(h, 22, 1);   // mono
  Put32(h, 24, static_cast<std::uint32_t>(sampleRate));
  Put32(h, 28, static_cast<std::uint32_t>(sampleRate) * 2);  // bytes per second
  Put16(h, 32, 2);                                           // bytes per frame
  Put16(h, 34, 16);                                          // bits per sample
  std::memcpy(h.data() + 36, "data", 4);
  Put32(h, 40, dataBytes);
  return h;
}

// The caller must make sure that four bytes exist at this position. The cast to unsigned char
// stops bytes of 0x80 and above from being sign-extended into the higher bits.
std::uint32_t Get32(const std::vector<char>& b, std::size_t at) {
  std::uint32_t v = 0;
  for (std::size_t i = 0; i < 4; ++i)
    v |= static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + i])) << (8 * i);
  return v;
}
std::uint16_t Get16(const std::vector<char>& b, std::size_t at) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(b[at]) |
                                    (static_cast<unsigned char>(b[at + 1]) << 8));
}

}  // namespace

bool WavWriter::Open(const std::string& path, int sampleRate, std::string* error) {
  // Finishes a recording that is still open before the counters it needs are reset.
  Close();
  samples_ = clipped_ = 0;
  peak_ = 0.0f;
  failed_ = false;
  file_.open(path, std::ios::binary | std::ios::trunc);
  if (!file_) {
    if (error) *error = "cannot create " + path;
    return false;
  }
  sampleRate_ = sampleRate;
  // Reserves the 44 bytes that Close overwrites, so the samples start at their final position.
  const auto header = Header(sampleRate, 0);
  file_.write(header.data(), header.size());
  return true;
}

void WavWriter::Write(std::span<const float> samples) {
  if (!file_.is_open() || failed_) return;
  std::vector<char> bytes;
  bytes.reserve(samples.size() * 2);
  for (float s : samples) {
    // Samples past the limit are dropped and not counted, which keeps the count equal to what was
    // written.
    if (samples_ >= kMaxSamples) break;
    const float magnitude = std::fabs(s);
    if (magnitude > peak_ && std::isfinite(magnitude)) peak_ = magnitude;
    if (!(magnitude <= 32767.0f / 32768.0f)) ++clipped_;  // NaN counts as clipped
    // 0.5 becomes 16384, and 1.0 would become 32768, one more than fits, so it is held at 32767.
    // NaN and infinities are written as silence, because lround has no valid result for them.
    const float scaled = std::isfinite(s) ? std::clamp(s * 32768.0f, -32768.0f, 32767.0f) : 0.0f;
    const auto v = static_cast<std::int16_t>(std::lround(scaled));
    bytes.push_back(static_cast<char>(v & 0xFF));
    bytes.push_back(static_cast<char>((v >> 8) & 0xFF));
    ++samples_;
  }
  file_.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!file_) failed_ = true;
}

bool WavWriter::Close() {
  // A repeated Close writes nothing and gives the same answer as the first.
  if (!file_.is_open()) return !failed_;
  const auto header = Header(sampleRate_, static_cast<std::uint32_t>(samples_ * 2));
  file_.seekp(0);
  file_.write(header.data(), header.size());
  if (!file_) failed_ = true;
  file_.close();
  return !failed_;
}

std::optional<WavData> ReadWav(const std::string& path, std::string* error) {
  auto fail = [&](const std::string& why) -> std::optional<WavData> {
    if (error) *error = path + ": " + why;
    return std::nullopt;
  };
  std::ifstream in(path, std::ios::binary);
  if (!in) return fail("cannot be read");
  std::vector<char> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 ||
      std::memcmp(b.data() + 8, "WAVE", 4) != 0)
    return fail("not a WAV file");
  WavData wav;
  int bits = 0;
  bool haveFormat = false;
  // Each turn needs 8 bytes, a four-letter tag and a size. Chunks of other kinds, and a fmt chunk
  // under 16 bytes, are stepped over.
  for (std::size_t at = 12; at + 8 <= b.size();) {
    const std::uint32_t size = Get32(b, at + 4);
    const std::size_t body = at + 8;
    // Written as a subtraction because body is at most b.size() here, so it cannot wrap, whatever
    // size the file claims.
    if (size > b.size() - body) return fail("a chunk runs past the end of the file");
    if (std::memcmp(b.data() + at, "fmt ", 4) == 0 && size >= 16) {
      if (Get16(b, body) != 1) return fail("not PCM");
      wav.channels = Get16(b, body + 2);
      wav.sampleRate = static_cast<int>(Get32(b, body + 4));
      bits = Get16(b, body + 14);
      haveFormat = true;
    } else if (std::memcmp(b.data() + at, "data", 4) == 0) {
      // The samples cannot be interpreted without the format, so a data chunk ahead of the fmt
      // chunk is refused.
      if (!haveFormat || bits != 16 || wav.channels < 1) return fail("not 16-bit PCM");
      const std::size_t frame = 2 * static_cast<std::size_t>(wav.channels);
      // Reads the first two bytes of each frame and leaves out an incomplete last one: 10 bytes of
      // stereo have 4-byte frames and yield 2 samples.
      for (std::size_t i = body; i + frame <= body + size; i += frame)
        wav.samples.push_back(static_cast<std::int16_t>(Get16(b, i)));
      return wav;
    }
    at = body + size + (size & 1);  // chunks are padded to an even size
  }
  return fail("no data chunk");
}

}  // namespace engine
