/*
 * Writes small sound definitions as JSON, loads them as AudioClips and plays them through
 * AudioSources in a running engine, then reads from a RecordingAudioDevice what was played, how
 * loud and for how long. Most tests share the AudioTest fixture, whose Run steps the engine 1/60 s
 * at a time, so sound lengths are counted in frames and not waited for in real time. Outside the
 * fixture, one test loads the game's own sounds, one checks when samples are made, and one plays
 * through SDL's mixer.
 */
#include "engine/audio/audio.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/assets/assets.h"
#include "engine/assets/templates.h"
#include "engine/audio/sdl_mixer_audio_device.h"
#include "engine/core/engine.h"

namespace engine {
namespace {

namespace fs = std::filesystem;
constexpr float kFrame = 1.0f / 60.0f;

// A scratch assets folder, removed afterwards.
class AudioTest : public ::testing::Test {
 protected:
  AudioTest() {
    static std::atomic<int> counter{0};
    root = fs::temp_directory_path() /
           ("chompion-audio-test-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
    fs::create_directories(root);
    engine.GetLog().SetConsoleEnabled(false);
    assets = &engine.SetModule(std::make_shared<Assets>(root, engine.GetLog()));
    RegisterAudioComponents(engine.Registry());
    audio = &InstallAudio(engine);
    recorder = audio->Recorder();
    engine.Scenes().CreateScene("Test");
  }
  // This body runs before the members are destroyed, so the engine is still alive when the folder
  // goes.
  ~AudioTest() override { fs::remove_all(root); }

  void Write(const std::string& path, const std::string& text) {
    // Making the parent folders first lets a path name a new subfolder; opening a stream would not
    // create it. The stream closes with the statement, so the text can be loaded right away.
    fs::create_directories((root / path).parent_path());
    std::ofstream(root / path) << text;
  }
  // The path works with or without .json. A clip that comes back does not mean success: errors may
  // be filled in as well.
  const AudioClip* Load(const std::string& path, AssetErrors& errors) {
    return assets->Load<AudioClip>(path, errors);
  }
  // A one-layer clip of the oscillator at `hz`, `seconds` long.
  static std::string Tone(const std::string& oscillator, float hz, float seconds) {
    return "{\"duration\": " + std::to_string(seconds) + ", \"layers\": [{\"oscillator\": \"" +
           oscillator + "\", \"frequency\": {\"start\": " + std::to_string(hz) + "}}]}";
  }
  AudioSource& MakeSource(const std::string& clip, bool playOnAwake = false) {
    GameObject& object = engine.CreateGameObject("Speaker");
    // The object stays inactive while the source is set up, because activating it is what triggers
    // playOnAwake; on an active object the source could start before it has its clip.
    object.SetActive(false);
    auto& source = object.AddComponent<AudioSource>();
    source.clip.SetPath(clip);
    source.playOnAwake = playOnAwake;
    object.SetActive(true);
    return source;
  }
  void Run(int frames) {
    for (int i = 0; i < frames; ++i) engine.Step(kFrame);
  }

  fs::path root;
  Engine engine{EngineDef{.logToConsole = false}};
  // Not owned: these three point to objects reached through the engine above and are valid only as
  // long as it lives.
  Assets* assets = nullptr;
  Audio* audio = nullptr;
  RecordingAudioDevice* recorder = nullptr;
};

// Counts steps from below zero to zero or above, one per cycle of a simple wave. A first rise that
// starts at 0 is not counted: 0, 5, -5, 0, 5 gives 1. The tests therefore allow a few either way.
int RisingZeroCrossings(std::span<const std::int16_t> s) {
  int count = 0;
  for (std::size_t i = 1; i < s.size(); ++i)
    if (s[i - 1] < 0 && s[i] >= 0) ++count;
  return count;
}

// ---------------------------------------------------------------- synthesis

TEST_F(AudioTest, EveryOscillatorGivesASoundOfTheDefinedLengthAndPitch) {
  struct Case {
    const char* oscillator;
    bool periodic;  // noise has no pitch to count
  };
  const Case cases[] = {
      {"sine", true}, {"square", true}, {"saw", true}, {"triangle", true}, {"noise", false}};
  for (const Case& c : cases) {
    const std::string path = std::string("sounds/") + c.oscillator + ".json";
    // 441 Hz over 0.5 s is 220.5 cycles of 100 samples each, hence 22050 samples and about 220
    // crossings.
    Write(path, Tone(c.oscillator, 441.0f, 0.5f));
    AssetErrors errors;
    const AudioClip* clip = Load(path, errors);
    ASSERT_NE(clip, nullptr) << c.oscillator;
    EXPECT_TRUE(errors.empty()) << c.oscillator << ": " << errors.front().ToString();
    EXPECT_EQ(clip->Name(), c.oscillator);
    EXPECT_EQ(clip->Samples().size(), 22050u) << c.oscillator;
    EXPECT_FLOAT_EQ(clip->Length(), 0.5f);
    EXPECT_FALSE(clip->IsSilent()) << c.oscillator;
    // With a projection, max returns the sample itself and not its size, so it may be negative and
    // the next line takes the absolute value again.
    const auto peak = std::ranges::max(
        clip->Samples(), {}, [](std::int16_t s) { return std::abs(static_cast<int>(s)); });
    EXPECT_GT(std::abs(static_cast<int>(peak)), 8000) << c.oscillator << " is too quiet";
    if (c.periodic) {
      EXPECT_NEAR(RisingZeroCrossings(clip->Samples()), 220, 3) << c.oscillator;
    }
  }
}

TEST_F(AudioTest, SweepsEnvelopesAndLateLayersShapeTheSound) {
  Write("sounds/shaped.json", R"({
    "duration": 1.0,
    "layers": [
      {"oscillator": "sine", "frequency": {"start": 200, "end": 800, "curve": "linear"},
       "duration": 0.5, "envelope": {"attack": 0.1, "decay": 0, "sustain": 1, "release": 0.1}},
      {"oscillator": "sine", "frequency": {"start": 1000}, "start": 0.75}
    ]
  })");
  AssetErrors errors;
  const AudioClip* clip = Load("sounds/shaped", errors);
  ASSERT_TRUE(errors.empty()) << errors.front().ToString();
  auto s = clip->Samples();
  auto peakIn = [&s](double from, double to) {
    int peak = 0;
    for (auto i = static_cast<std::size_t>(from * 44100); i < static_cast<std::size_t>(to * 44100);
         ++i)
      peak = std::max(peak, std::abs(static_cast<int>(s[i])));
    return peak;
  };
  // The first 0.01 s is a tenth of the 0.1 s attack, so a fifth of the later peak leaves room.
  EXPECT_LT(peakIn(0.0, 0.01), peakIn(0.2, 0.3) / 5) << "the attack rises from silence";
  EXPECT_EQ(peakIn(0.5, 0.75), 0) << "nothing plays between the layers";
  EXPECT_GT(peakIn(0.8, 0.9), 8000) << "the late layer starts at 0.75 s";
  // A linear sweep 200 -> 800 Hz over 0.5 s averages 500 Hz: about 250 cycles.
  EXPECT_NEAR(RisingZeroCrossings(s.subspan(0, 22050)), 250, 4);
}

TEST_F(AudioTest, ALoudMixIsTurnedDownNotClipped) {
  // Two equal sines in step add up to twice full scale. Clipped, such a wave would sit at the
  // limit for two thirds of each cycle; turned down, it gets that close only near its crests, a
  // little over 1% of the time. The bound of one sample in 50 separates the two.
  Write("sounds/loud.json", R"({"duration": 0.2, "volume": 1, "layers": [
    {"oscillator": "sine", "frequency": {"start": 300}, "volume": 1,
     "envelope": {"attack": 0, "decay": 0, "sustain": 1, "release": 0}},
    {"oscillator": "sine", "frequency": {"start": 300}, "volume": 1,
     "envelope": {"attack": 0, "decay": 0, "sustain": 1, "release": 0}}]})");
  AssetErrors errors;
  const AudioClip* clip = Load("sounds/loud", errors);
  auto s = clip->Samples();
  const auto atFullScale = std::count_if(
      s.begin(), s.end(), [](std::int16_t x) { return std::abs(static_cast<int>(x)) >= 32760; });
  EXPECT_GT(atFullScale, 0) << "it uses the whole range";
  EXPECT_LT(atFullScale, static_cast<long>(s.size() / 50)) << "a clipped wave sits at full scale";
}

TEST_F(AudioTest, BrokenDefinitionsNameFileAndPathAndPlaySilence) {
  struct Case {
    const char* name;
    const char* json;
    const char* jsonPath;
    std::size_t samples;
  };
  // Without a usable duration the clip falls back to 4410 samples, 0.1 s of silence; with the
  // other mistakes it keeps the defined 0.5 s, 22050 samples. The path counts layers from 0, so an
  // error in the second one is at layers[1]. The {} layers are valid and take defaults, which
  // leaves one mistake per case. 30000 Hz is refused for lying above half the sample rate, 22050,
  // and a layer starting at 0.5 would begin just as the clip ends.
  const Case cases[] = {
      {"no_duration", R"({"layers": [{"oscillator": "sine"}]})", "duration", 4410},
      {"zero_duration", R"({"duration": 0, "layers": [{}]})", "duration", 4410},
      {"too_long", R"({"duration": 600, "layers": [{}]})", "duration", 4410},
      {"no_layers", R"({"duration": 0.5, "layers": []})", "layers", 22050},
      {"bad_oscillator", R"({"duration": 0.5, "layers": [{"oscillator": "kazoo"}]})",
       "layers[0].oscillator", 22050},
      {"bad_frequency", R"({"duration": 0.5, "layers": [{}, {"frequency": {"start": -5}}]})",
       "layers[1].frequency.start", 22050},
      {"above_nyquist",
       R"({"duration": 0.5, "layers": [{"frequency": {"start": 440, "end": 30000}}]})",
       "layers[0].frequency.end", 22050},
      {"wrong_type", R"({"duration": 0.5, "layers": [{"volume": "loud"}]})", "layers[0].volume",
       22050},
      {"unknown_field", R"({"duration": 0.5, "layers": [{"pitch": 2}]})", "layers[0].pitch", 22050},
      {"bad_sustain", R"({"duration": 0.5, "layers": [{"envelope": {"sustain": 2}}]})",
       "layers[0].envelope.sustain", 22050},
      {"late_layer", R"({"duration": 0.5, "layers": [{"start": 0.5}]})", "layers[0].start", 22050},
      {"bad_duty", R"({"duration": 0.5, "layers": [{"oscillator": "square", "duty": 1}]})",
       "layers[0].duty", 22050},
  };
  for (const Case& c : cases) {
    const std::string path = std::string("sounds/") + c.name + ".json";
    Write(path, c.json);
    AssetErrors errors;
    const AudioClip* clip = Load(path, errors);
    ASSERT_NE(clip, nullptr) << c.name;
    ASSERT_FALSE(errors.empty()) << c.name;
    EXPECT_EQ(errors[0].file, path) << c.name;
    EXPECT_EQ(errors[0].jsonPath, c.jsonPath) << c.name << ": " << errors[0].ToString();
    EXPECT_TRUE(clip->IsSilent()) << c.name;
    EXPECT_EQ(clip->Samples().size(), c.samples) << c.name;
    // The clip keeps its errors too, so they can be logged later, when it is played.
    EXPECT_FALSE(clip->Errors().empty()) << c.name;
  }
}

TEST_F(AudioTest, AFileThatIsNotJsonIsAnErrorAndNoClip) {
  Write("sounds/garbage.json", "{\"duration\": 0.5, ");
  AssetErrors errors;
  // Text that does not parse gives no clip at all, unlike the wrong values above, which still give
  // a silent one.
  EXPECT_EQ(Load("sounds/garbage", errors), nullptr);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].file, "sounds/garbage.json");
}

// The game's own sounds: each loads clean and makes a sound.
TEST(GameSoundsTest, EveryAuthoredSoundLoadsWithoutErrorsAndIsAudible) {
  const char* env = std::getenv("CHOMPION_ROOT");
  const fs::path root = fs::path(env && *env ? env : ".") / "assets";
  Log log;
  log.SetConsoleEnabled(false);
  Assets assets(root, log);
  RegisterAudioAssets(assets);
  std::vector<std::string> names;
  for (const std::string& path : assets.List("sounds")) {
    AssetErrors errors;
    const AudioClip* clip = assets.Load<AudioClip>(path, errors);
    ASSERT_NE(clip, nullptr) << path;
    EXPECT_TRUE(errors.empty()) << errors.front().ToString();
    EXPECT_FALSE(clip->IsSilent()) << path;
    EXPECT_NEAR(clip->Length(), clip->duration, 1e-4f) << path;
    names.push_back(clip->Name());
  }
  // Compared with Name(), which is the file name without folder and extension, so a sound that is
  // renamed or removed fails here.
  for (const char* wanted : {"pop", "eat_small", "coin", "punch", "whoosh", "splash", "click",
                             "evolve2", "hit", "win", "lose", "music"})
    EXPECT_NE(std::find(names.begin(), names.end(), wanted), names.end()) << wanted;
  EXPECT_TRUE(assets.CheckAll().empty());
}

// ---------------------------------------------------------------- playback

TEST_F(AudioTest, SourcePlaysForTheClipsLengthAndTheRecorderSeesIt) {
  Write("sounds/beep.json", Tone("sine", 440.0f, 0.1f));
  AudioSource& source = MakeSource("sounds/beep");
  source.volume = 0.5f;
  // Two frames pass first, so the recorded frame and time cannot match just by being left at 0.
  Run(2);
  source.Play();
  EXPECT_TRUE(source.IsPlaying());
  ASSERT_EQ(recorder->Records().size(), 1u);
  const AudioRecord& play = recorder->Records()[0];
  EXPECT_EQ(play.kind, AudioEventKind::Play);
  EXPECT_EQ(play.clip, "beep");
  EXPECT_EQ(play.frame, 2);
  EXPECT_NEAR(play.time, 2 * kFrame, 1e-6);
  EXPECT_FLOAT_EQ(play.volume, 0.5f);
  Run(5);  // 5 frames: 0.083 s of 0.1 s
  EXPECT_TRUE(source.IsPlaying());
  // The sixth frame reaches 6 / 60 = 0.1 s, the clip's full length, and that already counts as
  // ended.
  Run(1);
  EXPECT_FALSE(source.IsPlaying());
  EXPECT_EQ(recorder->Records().size(), 1u) << "a sound that ends by itself records no stop";
}

TEST_F(AudioTest, PlayOnAwakeLoopMuteStopAndDisableAreRecorded) {
  Write("sounds/hum.json", Tone("saw", 110.0f, 0.05f));
  GameObject& object = engine.CreateGameObject("Hum");
  // Set up while inactive, since the sound starts inside SetActive(true) and is recorded with the
  // settings it has then.
  object.SetActive(false);
  auto& source = object.AddComponent<AudioSource>();
  source.clip.SetPath("sounds/hum");
  source.loop = true;
  source.mute = true;
  source.pitch = 2.0f;
  object.SetActive(true);  // playOnAwake is on by default
  ASSERT_EQ(recorder->PlayedClips(), std::vector<std::string>{"hum"});
  EXPECT_TRUE(recorder->Records()[0].loop);
  EXPECT_TRUE(recorder->Records()[0].mute);
  EXPECT_FLOAT_EQ(recorder->Records()[0].pitch, 2.0f);
  // At pitch 2 the 0.05 s clip lasts 0.025 s, so these 30 frames, 0.5 s, are 20 rounds of it.
  Run(30);
  EXPECT_TRUE(source.IsPlaying()) << "a loop plays on";
  source.Stop();
  EXPECT_FALSE(source.IsPlaying());
  ASSERT_EQ(recorder->Records().size(), 2u);
  EXPECT_EQ(recorder->Records()[1].kind, AudioEventKind::Stop);
  EXPECT_EQ(recorder->Records()[1].clip, "hum");

  source.Play();
  object.SetActive(false);
  EXPECT_FALSE(source.IsPlaying()) << "deactivating stops the sound";
  EXPECT_EQ(recorder->Records().back().kind, AudioEventKind::Stop);
  EXPECT_EQ(recorder->PlayingCount(), 0);
}

TEST_F(AudioTest, PitchChangesHowLongASoundLasts) {
  Write("sounds/tick.json", Tone("sine", 880.0f, 0.2f));
  AudioSource& fast = MakeSource("sounds/tick");
  AudioSource& slow = MakeSource("sounds/tick");
  // Pitch divides the length: 0.2 / 2 = 0.1 s for the fast source and 0.2 / 0.5 = 0.4 s for the
  // slow one.
  fast.pitch = 2.0f;
  slow.pitch = 0.5f;
  fast.Play();
  slow.Play();
  Run(7);  // 0.117 s: past the fast one's 0.1 s
  EXPECT_FALSE(fast.IsPlaying());
  EXPECT_TRUE(slow.IsPlaying());
  Run(18);  // 0.417 s: past the slow one's 0.4 s
  EXPECT_FALSE(slow.IsPlaying());
}

TEST_F(AudioTest, VolumeAndMuteChangesReachAPlayingSoundNextFrame) {
  Write("sounds/drone.json", Tone("triangle", 220.0f, 1.0f));
  AudioSource& source = MakeSource("sounds/drone");
  source.Play();
  const VoiceId voice = recorder->Records().back().voice;
  source.volume = 0.25f;
  source.mute = true;
  // Setting the fields does not reach the device at once: it still has the volume from Play until
  // the next frame hands over the new one.
  EXPECT_FLOAT_EQ(recorder->SettingsOf(voice)->volume, 1.0f);
  Run(1);
  EXPECT_FLOAT_EQ(recorder->SettingsOf(voice)->volume, 0.25f);
  EXPECT_TRUE(recorder->SettingsOf(voice)->mute);
}

TEST_F(AudioTest, OneShotsPlayBesideTheClipAndStopEndsThemAll) {
  Write("sounds/long.json", Tone("sine", 300.0f, 1.0f));
  Write("sounds/short.json", Tone("sine", 900.0f, 0.1f));
  AssetErrors errors;
  const AudioClip* shortClip = Load("sounds/short", errors);
  AudioSource& source = MakeSource("sounds/long");
  source.volume = 0.8f;
  source.PlayOneShot(*shortClip, 0.5f);
  EXPECT_TRUE(source.IsPlaying()) << "a one-shot counts as playing";
  // The one-shot's own scale is multiplied by the source's volume: 0.8 * 0.5 = 0.4.
  EXPECT_FLOAT_EQ(recorder->Records().back().volume, 0.4f);
  Run(7);
  EXPECT_FALSE(source.IsPlaying());

  source.Play();
  source.PlayOneShot(*shortClip);
  source.PlayOneShot(*shortClip);
  // One voice for the clip and one for each one-shot; the second one-shot does not replace the
  // first.
  EXPECT_EQ(recorder->PlayingCount(), 3);
  source.Stop();
  EXPECT_EQ(recorder->PlayingCount(), 0);

  audio->PlayOneShot(*shortClip, 0.3f);  // no source at all
  EXPECT_EQ(recorder->Records().back().clip, "short");
  EXPECT_FLOAT_EQ(recorder->Records().back().volume, 0.3f);
}

TEST_F(AudioTest, SourceWithoutAClipPlaysNothing) {
  LogCapture capture(engine.GetLog());
  AudioSource& empty = MakeSource("");
  empty.Play();
  EXPECT_FALSE(empty.IsPlaying());
  AudioSource& missing = MakeSource("sounds/nowhere");
  missing.Play();
  missing.Play();
  EXPECT_FALSE(missing.IsPlaying());
  EXPECT_TRUE(recorder->Records().empty());
  EXPECT_EQ(capture.Errors().size(), 1u) << "a missing clip is reported once";
}

TEST_F(AudioTest, PlayingABrokenClipLogsItsErrorsOnceAndRecordsSilence) {
  Write("sounds/broken.json", R"({"duration": 0.3, "layers": [{"oscillator": "kazoo"}]})");
  LogCapture capture(engine.GetLog());
  AudioSource& source = MakeSource("sounds/broken");
  capture.Clear();  // what loading itself logged
  source.Play();
  source.Play();
  ASSERT_EQ(capture.Errors().size(), 1u);
  EXPECT_NE(capture.Errors()[0].find("sounds/broken.json: layers[0].oscillator"), std::string::npos)
      << capture.Errors()[0];
  EXPECT_EQ(recorder->PlayedClips().size(), 2u);
  EXPECT_TRUE(source.IsPlaying()) << "silence still takes its time";
}

TEST_F(AudioTest, TemplateSourcePlaysItsClipWhenCreated) {
  Write("sounds/pop.json", Tone("sine", 660.0f, 0.1f));
  Write("templates/pop_sound.json", R"({
    "name": "PopSound",
    "components": [{"type": "AudioSource", "clip": "sounds/pop", "volume": 0.7}]
  })");
  Templates templates(engine, *assets);
  // No step is run before the check: the source starts within Instantiate, as playOnAwake is left
  // on.
  GameObject* sound = templates.Instantiate("templates/pop_sound");
  ASSERT_NE(sound, nullptr);
  ASSERT_EQ(recorder->PlayedClips(), std::vector<std::string>{"pop"});
  EXPECT_FLOAT_EQ(recorder->Records()[0].volume, 0.7f);
  engine.Destroy(*sound);
  // The count is read after a step, which gives the engine the chance to carry out the removal.
  engine.Step(kFrame);
  EXPECT_EQ(recorder->PlayingCount(), 0) << "a destroyed source falls silent";
}

// A clip is made when its samples are first asked for; until then its
// length is known from its definition, and once made the same data answers
// every ask (a device keys its converted copies by it).
TEST(AudioClipTest, SamplesAreMadeOnceOnFirstAskAndMatchTheLength) {
  struct Case {
    const char* what;
    float duration;
    bool good;
  };
  // The bad duration makes Prepare report an error and the clip take another length, so the length
  // is compared with the samples in both cases but with the duration only for the good clip.
  const Case cases[] = {{"a good clip", 0.25f, true}, {"a clip with an error", -1.0f, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AudioClip clip;
    clip.duration = c.duration;
    clip.layers.resize(1);
    AssetErrors errors;
    clip.Prepare("sounds/test.json", errors);
    EXPECT_EQ(errors.empty(), c.good);
    // Read before SharedSamples is first called; the other way round, the test would not show that
    // the length is known without the samples.
    const float length = clip.Length();
    const auto& first = clip.SharedSamples();
    ASSERT_TRUE(first);
    EXPECT_FLOAT_EQ(length, static_cast<float>(first->size()) / AudioClip::kSampleRate);
    EXPECT_EQ(clip.SharedSamples().get(), first.get());
    if (c.good) {
      EXPECT_FLOAT_EQ(length, c.duration);
      EXPECT_EQ(*first, SynthesizeSound(clip));
      EXPECT_FALSE(clip.IsSilent());
    } else {
      EXPECT_TRUE(clip.IsSilent());
    }
  }
}

// The real mixer on SDL's dummy driver: no sound card needed.
TEST(SdlMixerAudioDeviceTest, PlaysAndStopsOnTheDummyDriver) {
  // SDL reads the driver name when its audio starts, so it has to be set before the device is
  // opened.
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  Log log;
  log.SetConsoleEnabled(false);
  auto device = OpenSdlMixerAudioDevice({}, log);
  if (!device) GTEST_SKIP() << "SDL2_mixer could not open the dummy driver";
  AudioClip clip;
  // This device runs in real time, so the clip is long enough to be still playing when the checks
  // below are made.
  clip.duration = 2.0f;
  clip.layers.resize(1);
  AssetErrors errors;
  clip.Prepare("sounds/test.json", errors);
  ASSERT_TRUE(errors.empty());
  const VoiceId a = device->Play(clip, {.volume = 0.5f});
  const VoiceId b = device->Play(clip, {.pitch = 1.5f, .loop = true});
  ASSERT_NE(a, kNoVoice);
  ASSERT_NE(b, kNoVoice);
  EXPECT_TRUE(device->IsPlaying(a));
  EXPECT_TRUE(device->IsPlaying(b));
  device->SetVolume(a, 0.1f, true);
  device->Stop(a);
  EXPECT_FALSE(device->IsPlaying(a));
  EXPECT_TRUE(device->IsPlaying(b));
  device->StopAll();
  EXPECT_FALSE(device->IsPlaying(b));
  // Not prepared and without layers, so there is nothing to play and no voice is given.
  AudioClip empty;
  EXPECT_EQ(device->Play(empty, {}), kNoVoice);
}

}  // namespace
}  // namespace engine
