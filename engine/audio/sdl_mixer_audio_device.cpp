/*
 * Plays clips on SDL2_mixer channels and hands out voice ids that stay distinct while the channels
 * are reused. Play gets a converted chunk from the cache, takes an idle channel and notes the new
 * id in channelVoice_; the other calls look the channel up from the id. The opening function
 * starts SDL audio and then the mixer, and the device's destructor undoes both in reverse order.
 */
#include "engine/audio/sdl_mixer_audio_device.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <utility>
#include <vector>

#include "engine/audio/audio_clip.h"

namespace engine {

namespace {

// One clip at one pitch, in the mixer's output format.
struct ConvertedClip {
  std::shared_ptr<const std::vector<std::int16_t>> source;  // keeps the key's address taken
  std::vector<Uint8> data;
  Mix_Chunk* chunk = nullptr;
  ConvertedClip() = default;
  ConvertedClip(const ConvertedClip&) = delete;
  ConvertedClip& operator=(const ConvertedClip&) = delete;
  // The body runs before the members are destroyed, so the chunk goes while the buffer it points
  // into still exists.
  ~ConvertedClip() {
    if (chunk) Mix_FreeChunk(chunk);  // the data is ours: QuickLoad chunks do not own it
  }
};

class SdlMixerAudioDevice final : public AudioDevice {
 public:
  SdlMixerAudioDevice(Log& log, int frequency, Uint16 format, int channels, int voices)
      : log_(log),
        frequency_(frequency),
        format_(format),
        channels_(channels),
        channelVoice_(static_cast<std::size_t>(voices), kNoVoice) {}

  // Channels halt first so that nothing reads the buffers, then the chunks are freed while the
  // mixer is still open. Left to the member's own destruction, clips_ would be emptied only after
  // Mix_CloseAudio.
  ~SdlMixerAudioDevice() override {
    Mix_HaltChannel(-1);
    clips_.clear();
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }

  // Returns kNoVoice when the clip has no samples, its conversion fails, all channels are busy or
  // the mixer refuses. The pitch is already in the chunk; only volume and looping are set on the
  // channel.
  VoiceId Play(const AudioClip& clip, const VoiceSettings& requested) override {
    const VoiceSettings settings = Sanitised(requested);
    Mix_Chunk* chunk = ChunkFor(clip, settings.pitch);
    if (!chunk) return kNoVoice;
    const int channel = FreeChannel();
    if (channel < 0) return kNoVoice;
    // The volume goes on before the sound starts, so it never blips at full volume.
    Mix_Volume(channel, MixerVolume(settings.volume, settings.mute));
    if (Mix_PlayChannel(channel, chunk, settings.loop ? -1 : 0) < 0) {
      log_.Warningf("audio: cannot play \"{}\": {}", clip.Name(), Mix_GetError());
      return kNoVoice;
    }
    if (paused_) Mix_Pause(channel);  // it waits with the others
    const VoiceId id = nextId_++;
    // Overwrites the id of the sound that last used this channel, so an old id no longer finds it
    // and cannot stop or change the new sound.
    channelVoice_[static_cast<std::size_t>(channel)] = id;
    return id;
  }

  void Stop(VoiceId voice) override {
    const int channel = ChannelOf(voice);
    if (channel < 0) return;
    Mix_HaltChannel(channel);
    channelVoice_[static_cast<std::size_t>(channel)] = kNoVoice;
  }

  void StopAll() override {
    Mix_HaltChannel(-1);
    std::fill(channelVoice_.begin(), channelVoice_.end(), kNoVoice);
  }

  bool IsPlaying(VoiceId voice) const override {
    const int channel = ChannelOf(voice);
    // A sound that ends by itself leaves its id in channelVoice_, so the mixer has to be asked as
    // well.
    return channel >= 0 && Mix_Playing(channel) != 0;
  }

  void SetVolume(VoiceId voice, float volume, bool mute) override {
    const int channel = ChannelOf(voice);
    // If the voice has ended but its channel is not yet reused, this changes an idle channel, and
    // Play sets the volume again before the next sound.
    if (channel >= 0) Mix_Volume(channel, MixerVolume(Sanitised({.volume = volume}).volume, mute));
  }

  // SDL's audio callback moves the channels on, so there is no work per frame.
  void Update(double, int) override {}

  void SetPaused(bool paused) override {
    if (paused == paused_) return;
    paused_ = paused;
    // A paused channel still counts as playing, so no one-shot ends meanwhile.
    if (paused)
      Mix_Pause(-1);
    else
      Mix_Resume(-1);
  }

 private:
  // MIX_MAX_VOLUME is 128, so a volume of 0.5 gives 64.
  static int MixerVolume(float volume, bool mute) {
    return mute ? 0 : static_cast<int>(std::lround(volume * MIX_MAX_VOLUME));
  }

  int ChannelOf(VoiceId voice) const {
    // Unused channels hold kNoVoice, so without this test the search would match one of them.
    if (voice == kNoVoice) return -1;
    for (std::size_t i = 0; i < channelVoice_.size(); ++i)
      if (channelVoice_[i] == voice) return static_cast<int>(i);
    return -1;
  }

  // Asks the mixer rather than channelVoice_, whose entries outlive their sounds. Paused channels
  // count as playing and are not taken.
  int FreeChannel() const {
    for (std::size_t i = 0; i < channelVoice_.size(); ++i)
      if (!Mix_Playing(static_cast<int>(i))) return static_cast<int>(i);
    return -1;
  }

  // Declares the samples to be at a rate scaled by the pitch and converts them to the output rate.
  // At 44100 Hz, pitch 2 claims 88200, so conversion to 44100 halves the sample count and the clip
  // plays twice as fast. Pitches that round to the same rate share one cache entry.
  Mix_Chunk* ChunkFor(const AudioClip& clip, float pitch) {
    const auto& samples = clip.SharedSamples();
    if (!samples || samples->empty()) return nullptr;
    const int sourceRate = static_cast<int>(std::lround(AudioClip::kSampleRate * pitch));
    auto key = std::make_pair(reinterpret_cast<std::uintptr_t>(samples.get()), sourceRate);
    auto it = clips_.find(key);
    if (it != clips_.end()) return it->second->chunk;

    SDL_AudioCVT cvt;
    if (SDL_BuildAudioCVT(&cvt, AUDIO_S16SYS, 1, sourceRate, format_, static_cast<Uint8>(channels_),
                          frequency_) < 0) {
      log_.Errorf("audio: cannot convert \"{}\": {}", clip.Name(), SDL_GetError());
      return nullptr;
    }
    auto converted = std::make_unique<ConvertedClip>();
    converted->source = samples;
    const auto bytes = static_cast<int>(samples->size() * sizeof(std::int16_t));
    // SDL converts in place, so the buffer needs room for the largest intermediate size: 1000
    // samples are 2000 bytes, and a len_mult of 2 makes that 4000. The length really used comes
    // back in len_cvt.
    converted->data.resize(static_cast<std::size_t>(bytes) *
                           static_cast<std::size_t>(std::max(cvt.len_mult, 1)));
    std::memcpy(converted->data.data(), samples->data(), static_cast<std::size_t>(bytes));
    int length = bytes;
    if (cvt.needed) {
      cvt.buf = converted->data.data();
      cvt.len = bytes;
      if (SDL_ConvertAudio(&cvt) < 0) {
        log_.Errorf("audio: cannot convert \"{}\": {}", clip.Name(), SDL_GetError());
        return nullptr;
      }
      length = cvt.len_cvt;
    }
    // The chunk points into data without copying it, so the vector must not be resized from here
    // on. Moving the unique_ptr into the map leaves the buffer where it is.
    converted->chunk = Mix_QuickLoad_RAW(converted->data.data(), static_cast<Uint32>(length));
    if (!converted->chunk) {
      log_.Errorf("audio: cannot load \"{}\": {}", clip.Name(), Mix_GetError());
      return nullptr;
    }
    Mix_Chunk* chunk = converted->chunk;
    clips_.emplace(key, std::move(converted));
    return chunk;
  }

  Log& log_;
  int frequency_;
  Uint16 format_;
  int channels_;
  std::vector<VoiceId> channelVoice_;  // which voice each mixer channel plays
  VoiceId nextId_ = 1;
  bool paused_ = false;
  std::map<std::pair<std::uintptr_t, int>, std::unique_ptr<ConvertedClip>> clips_;
};

}  // namespace

std::unique_ptr<AudioDevice> OpenSdlMixerAudioDevice(const SdlMixerDef& def, Log& log) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    log.Errorf("audio: no audio subsystem: {}", SDL_GetError());
    return nullptr;
  }
  if (Mix_OpenAudio(def.frequency, MIX_DEFAULT_FORMAT, def.channels, def.chunkSize) != 0) {
    log.Warningf("audio: cannot open the audio device ({}); playing without sound", Mix_GetError());
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  int frequency = 0, channels = 0;
  Uint16 format = 0;
  // The device may open with another rate or channel count than requested, so clips are converted
  // to what the mixer reports.
  Mix_QuerySpec(&frequency, &format, &channels);
  // At least one channel is requested, and the count granted sets the size of channelVoice_.
  const int voices = Mix_AllocateChannels(std::max(def.voices, 1));
  log.Infof("audio: SDL2_mixer on \"{}\", {} Hz, {} channels, {} voices",
            SDL_GetCurrentAudioDriver() ? SDL_GetCurrentAudioDriver() : "?", frequency, channels,
            voices);
  return std::make_unique<SdlMixerAudioDevice>(log, frequency, format, channels, voices);
}

}  // namespace engine
