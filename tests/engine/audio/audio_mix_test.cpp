// The software mix of headless runs, the WAV files it is written to, the
// pause of all sound, and the game's own sound set heard through the mix.
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <numbers>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/assets/assets.h"
#include "engine/audio/audio.h"
#include "engine/audio/audio_mixer.h"
#include "engine/audio/sdl_mixer_audio_device.h"
#include "engine/audio/wav_file.h"

namespace engine {
namespace {

namespace fs = std::filesystem;
constexpr int kRate = AudioClip::kSampleRate;

// Samples 100, 200, 300 and so on: since no two are equal, the output shows which sample was read.
// A count above 327 would pass the 16-bit limit.
std::shared_ptr<const std::vector<std::int16_t>> Ramp(int count) {
  auto s = std::make_shared<std::vector<std::int16_t>>();
  for (int i = 0; i < count; ++i) s->push_back(static_cast<std::int16_t>(100 * (i + 1)));
  return s;
}

// A prepared clip of one sine layer.
AudioClip Sine(float hz, float seconds) {
  AudioClip clip;
  clip.duration = seconds;
  clip.layers.resize(1);
  clip.layers[0].frequency.start = hz;
  clip.layers[0].envelope = {0.0f, 0.0f, 1.0f, 0.0f};
  AssetErrors errors;
  // Prepare runs after the fields are set because it checks them. Its errors are dropped here, so
  // a value it rejects shows up only as a silent clip.
  clip.Prepare("sounds/sine.json", errors);
  return clip;
}

fs::path ScratchFile(const std::string& name) {
  // The process id keeps test processes running side by side apart, and the counter does so for
  // calls within one process. Only a name is made; the file is the caller's to create and remove.
  static std::atomic<int> counter{0};
  return fs::temp_directory_path() / ("chompion-mix-" + std::to_string(getpid()) + "-" +
                                      std::to_string(counter++) + "-" + name);
}

// ------------------------------------------------------------------ mixer

TEST(AudioMixerTest, VoicesSumAtTheirVolumePitchAndLoop) {
  struct Case {
    const char* what;
    VoiceSettings settings;
    int render;
    std::vector<float> expected;  // in units of 100 / 32768
    int voicesLeft;
  };
  // The ramp has 4 samples. At pitch 2 the read position goes 0, 2, 4, giving 1, 3 and then
  // silence; at 0.5 it goes 0, 0.5, 1, so the middle value is halfway between 1 and 2. A voice is
  // dropped in the same Render that uses up its last sample, which is why the half-volume case of
  // exactly 4 samples leaves none.
  const Case cases[] = {
      {"plays once, then silence", {}, 6, {1, 2, 3, 4, 0, 0}, 0},
      {"at half volume", {.volume = 0.5f}, 4, {0.5f, 1, 1.5f, 2}, 0},
      {"muted takes its time silently", {.mute = true}, 3, {0, 0, 0}, 1},
      {"an octave up reads every other sample", {.pitch = 2.0f}, 3, {1, 3, 0}, 0},
      {"half speed interpolates", {.pitch = 0.5f}, 3, {1, 1.5f, 2}, 1},
      {"a loop wraps", {.loop = true}, 6, {1, 2, 3, 4, 1, 2}, 1},
  };
  for (const Case& c : cases) {
    AudioMixer mixer;
    mixer.Start(1, Ramp(4), c.settings);
    std::vector<float> out;
    mixer.Render(c.render, out);
    ASSERT_EQ(out.size(), c.expected.size()) << c.what;
    for (std::size_t i = 0; i < out.size(); ++i)
      EXPECT_NEAR(out[i], c.expected[i] * 100.0f / 32768.0f, 1e-6f) << c.what << " at " << i;
    EXPECT_EQ(mixer.VoiceCount(), c.voicesLeft) << c.what;
  }
}

TEST(AudioMixerTest, TwoVoicesAddAndAStopCutsOneOff) {
  AudioMixer mixer;
  mixer.Start(1, Ramp(8), {});
  mixer.Start(2, Ramp(8), {.volume = 0.5f});
  std::vector<float> out;
  mixer.Render(2, out);
  EXPECT_NEAR(out[0], 1.5f * 100.0f / 32768.0f, 1e-6f);
  mixer.Stop(1);
  mixer.SetVolume(2, 1.0f, false);
  // Render appends, so this third sample lands at out[2]. Both ramps stand at 3 by now: with voice
  // 1 stopped and voice 2 at full volume the result is 3, where a failed stop would give 6.
  mixer.Render(1, out);
  EXPECT_NEAR(out[2], 3.0f * 100.0f / 32768.0f, 1e-6f);
  mixer.Start(3, nullptr, {});  // nothing to play is no voice
  EXPECT_EQ(mixer.VoiceCount(), 1);
}

// --------------------------------------------------------------- recorder

TEST(RecordingMixTest, SoundsLandAtTheirTimeInTheMixAndPausedTimeIsSilent) {
  RecordingAudioDevice device;
  std::vector<float> mix;
  // Attached before the first Update, so the mix begins at time 0 and sample i belongs to second i
  // / kRate.
  device.SetMixOutput([&](std::span<const float> s) { mix.insert(mix.end(), s.begin(), s.end()); });
  const AudioClip clip = Sine(1000.0f, 0.1f);
  // The clip lasts 0.1 s: it plays from 0.5 to 0.55, waits out the pause, and has 0.05 s left to
  // play from 1.55 to 1.6. The last Update, at 1.65, is therefore past its end.
  device.Update(0.5, 30);
  const VoiceId voice = device.Play(clip, {});
  device.Update(0.55, 33);
  device.SetPaused(true);
  device.Update(1.55, 93);  // a second without focus
  EXPECT_TRUE(device.IsPlaying(voice)) << "a paused sound does not end";
  device.SetPaused(false);
  device.Update(1.65, 99);
  EXPECT_FALSE(device.IsPlaying(voice));
  // Paused time is written as silence, not skipped; otherwise the mix would be a second short and
  // later sounds would come too early. The size check also keeps the indexes in loudest within
  // range.
  ASSERT_EQ(mix.size(), static_cast<std::size_t>(1.65 * kRate));
  auto loudest = [&](double from, double to) {
    float peak = 0.0f;
    for (auto i = static_cast<std::size_t>(from * kRate); i < static_cast<std::size_t>(to * kRate);
         ++i)
      peak = std::max(peak, std::fabs(mix[i]));
    return peak;
  };
  EXPECT_EQ(loudest(0.0, 0.5), 0.0f) << "nothing before the play";
  EXPECT_GT(loudest(0.5, 0.55), 0.5f) << "the sound starts at its frame";
  EXPECT_EQ(loudest(0.55, 1.55), 0.0f) << "the pause is silence";
  EXPECT_GT(loudest(1.55, 1.6), 0.5f) << "the rest of the sound after the pause";
}

// -------------------------------------------------------------------- WAV

TEST(WavFileTest, WrittenSamplesReadBackAndLoudOnesAreClippedAndCounted) {
  const fs::path file = ScratchFile("round.wav");
  {
    WavWriter wav;
    ASSERT_TRUE(wav.Open(file.string(), kRate));
    const std::vector<float> first = {0.0f, 0.5f, -0.5f};
    const std::vector<float> second = {1.5f, -2.0f, 0.25f};
    wav.Write(first);
    wav.Write(second);
    EXPECT_EQ(wav.SampleCount(), 6);
    // Only 1.5 and -2.0 lie outside -1 to 1. The peak is taken before clipping, so it tells how
    // far the mix went over.
    EXPECT_EQ(wav.ClippedSamples(), 2);
    EXPECT_FLOAT_EQ(wav.Peak(), 2.0f);
    EXPECT_TRUE(wav.Close());
  }
  std::string error;
  auto read = ReadWav(file.string(), &error);
  ASSERT_TRUE(read) << error;
  EXPECT_EQ(read->sampleRate, kRate);
  EXPECT_EQ(read->channels, 1);
  // Samples are scaled by 32768, so 0.5 becomes 16384 and 0.25 becomes 8192, while the two loud
  // ones stop at the ends of the 16-bit range.
  EXPECT_EQ(read->samples, (std::vector<std::int16_t>{0, 16384, -16384, 32767, -32768, 8192}));
  fs::remove(file);
}

TEST(WavFileTest, DamagedFilesAreReportedNotRead) {
  const fs::path file = ScratchFile("bad.wav");
  {
    // The writer is not closed by hand: leaving this scope has to finish the file before its size
    // is taken.
    WavWriter wav;
    ASSERT_TRUE(wav.Open(file.string(), kRate));
    wav.Write(std::vector<float>(100, 0.1f));
  }
  const auto whole = fs::file_size(file);
  struct Case {
    const char* what;
    std::function<void()> damage;
    const char* expected;
  };
  // The order matters, as each damage starts from what the one before it left: resizing needs the
  // file to exist, and removing it last also cleans up. The 100 samples take 200 bytes, so cutting
  // 50 leaves a whole header that promises more data than there is.
  const Case cases[] = {
      {"cut short", [&] { fs::resize_file(file, whole - 50); }, "past the end"},
      {"not a WAV", [&] { std::ofstream(file) << "hello, not a sound"; }, "not a WAV"},
      {"missing", [&] { fs::remove(file); }, "cannot be read"},
  };
  for (const Case& c : cases) {
    c.damage();
    std::string error;
    EXPECT_FALSE(ReadWav(file.string(), &error)) << c.what;
    EXPECT_NE(error.find(c.expected), std::string::npos) << c.what << ": " << error;
  }
  WavWriter wav;
  std::string error;
  EXPECT_FALSE(wav.Open("/no/such/folder/x.wav", kRate, &error));
  EXPECT_NE(error.find("/no/such/folder/x.wav"), std::string::npos);
}

// ------------------------------------------------------------------ pause

TEST(AudioPauseTest, APausedSdlMixerKeepsItsSoundsUntilResumed) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  Log log;
  log.SetConsoleEnabled(false);
  auto device = OpenSdlMixerAudioDevice({}, log);
  if (!device) GTEST_SKIP() << "SDL2_mixer could not open the dummy driver";
  const AudioClip clip = Sine(440.0f, 0.05f);
  usleep(20 * 1000);  // SDL_mixer marks a pause with the tick count, which must not read 0
  device->SetPaused(true);
  const VoiceId started = device->Play(clip, {});
  ASSERT_NE(started, kNoVoice);
  usleep(300 * 1000);  // six times the clip's length
  EXPECT_TRUE(device->IsPlaying(started)) << "a sound started while paused waits";
  device->SetPaused(false);
  // Polls for at most 100 * 20 ms = 2 s and leaves as soon as the sound ends, so a slow machine
  // gets more time without a long fixed wait.
  for (int i = 0; i < 100 && device->IsPlaying(started); ++i) usleep(20 * 1000);
  EXPECT_FALSE(device->IsPlaying(started)) << "and plays out once resumed";
}

// ------------------------------------------------------- the game's sounds

// The game's content folder.
fs::path GameAssets() {
  const char* env = std::getenv("CHOMPION_ROOT");
  return fs::path(env && *env ? env : ".") / "assets";
}

// Energy in bands a third of an octave wide from 100 Hz to 12 kHz, as a unit
// vector of decibels above the quietest band: the clip's colour.
std::vector<double> Spectrum(std::span<const std::int16_t> samples) {
  std::vector<double> bands;
  const std::size_t n = std::min<std::size_t>(samples.size(), kRate / 2);
  // A factor of 2^(1/3) per step gives 100, 126, 159, 200 Hz and so on, 21 bands in all.
  for (double hz = 100.0; hz < 12000.0; hz *= std::pow(2.0, 1.0 / 3.0)) {
    // Goertzel at the band's centre, over a Hann window.
    const double w = 2.0 * std::numbers::pi * hz / kRate;
    const double coefficient = 2.0 * std::cos(w);
    double s1 = 0.0, s2 = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
      const double hann = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * i / (n - 1));
      const double s = samples[i] * hann + coefficient * s1 - s2;
      s2 = s1;
      s1 = s;
    }
    const double power = s1 * s1 + s2 * s2 - coefficient * s1 * s2;
    // The added 1 keeps a band without energy at 0 dB instead of minus infinity.
    bands.push_back(10.0 * std::log10(power + 1.0));
  }
  // Playing a clip louder adds about the same number of decibels to each band, so taking off the
  // quietest one leaves the shape and drops the loudness.
  const double floor = *std::min_element(bands.begin(), bands.end());
  double norm = 0.0;
  for (double& b : bands) {
    b -= floor;
    norm += b * b;
  }
  // Equal bands, as from silence, would make norm 0 and the results NaN, which fails the caller's
  // comparison.
  for (double& b : bands) b /= std::sqrt(norm);
  return bands;
}

TEST(GameSoundsTest, EveryClipSoundsDifferentFromEveryOther) {
  Log log;
  log.SetConsoleEnabled(false);
  Assets assets(GameAssets(), log);
  RegisterAudioAssets(assets);
  std::map<std::string, std::vector<double>> spectra;
  for (const std::string& path : assets.List("sounds")) {
    AssetErrors errors;
    const AudioClip* clip = assets.Load<AudioClip>(path, errors);
    ASSERT_NE(clip, nullptr) << path;
    spectra[path] = Spectrum(clip->Samples());
  }
  ASSERT_GE(spectra.size(), 25u);
  for (auto a = spectra.begin(); a != spectra.end(); ++a)
    for (auto b = std::next(a); b != spectra.end(); ++b) {
      // The dot product of two unit vectors is the cosine of the angle between them: 1 for the
      // same shape, and 0.985 for about 10 degrees apart.
      double similarity = 0.0;
      for (std::size_t i = 0; i < a->second.size(); ++i) similarity += a->second[i] * b->second[i];
      EXPECT_LT(similarity, 0.985) << a->first << " and " << b->first << " sound alike";
    }
}

// The sound templates' clips at their volumes, mixed as a busy moment of the
// fight: the loudest three at once over the music, at the worst offsets.
TEST(GameSoundsTest, ABusyMomentOverTheMusicStaysBelowMinusOneDecibel) {
  Log log;
  log.SetConsoleEnabled(false);
  Assets assets(GameAssets(), log);
  RegisterAudioAssets(assets);
  struct Sound {
    std::string name;
    const AudioClip* clip;
    float volume;
    float peak;
  };
  std::vector<Sound> sounds;
  for (const std::string& path : assets.List("templates/sounds")) {
    AssetErrors errors;
    const nlohmann::json* json = assets.Json(path, &errors);
    ASSERT_NE(json, nullptr) << path;
    const nlohmann::json& source = (*json)["components"][0];
    ASSERT_EQ(source["type"], "AudioSource") << path;
    const AudioClip* clip = assets.Load<AudioClip>(source["clip"].get<std::string>(), errors);
    ASSERT_NE(clip, nullptr) << path;
    const float volume = source.value("volume", 1.0f);
    float peak = 0.0f;
    for (std::int16_t s : clip->Samples()) peak = std::max(peak, std::fabs(s / 32768.0f));
    sounds.push_back({path, clip, volume, peak * volume});
  }
  ASSERT_GE(sounds.size(), 24u);
  // Loudest first, by sample peak times volume, so that indexes 0 to 2 below are the three to mix.
  std::sort(sounds.begin(), sounds.end(), [](auto& a, auto& b) { return a.peak > b.peak; });
  AssetErrors errors;
  const AudioClip* music = assets.Load<AudioClip>("sounds/music", errors);
  ASSERT_NE(music, nullptr);
  // Written here by hand, so a change of that source's volume has to be repeated here.
  const float musicVolume = 0.3f;  // the screen manager's source
  float worst = 0.0f;
  for (int offset = 0; offset < 8 * kRate; offset += kRate / 8) {
    AudioMixer mixer;
    mixer.Start(1, music->SharedSamples(), {.volume = musicVolume, .loop = true});
    std::vector<float> out;
    // Moves the music on to the offset. That stretch is then cleared, because Render appends and
    // only the second with the three sounds in it is to be measured.
    mixer.Render(offset, out);
    out.clear();
    for (VoiceId i = 0; i < 3; ++i)
      mixer.Start(2 + i, sounds[i].clip->SharedSamples(), {.volume = sounds[i].volume});
    mixer.Render(kRate, out);
    for (float s : out) worst = std::max(worst, std::fabs(s));
  }
  const double dbfs = 20.0 * std::log10(worst);
  EXPECT_LE(dbfs, -1.0) << "loudest: " << sounds[0].name << ", " << sounds[1].name << ", "
                        << sounds[2].name;
}

}  // namespace
}  // namespace engine
