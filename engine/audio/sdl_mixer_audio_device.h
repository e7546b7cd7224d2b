#pragma once
// The windowed game's audio device: SDL2_mixer channels.
//
// Nothing touches SDL audio until OpenSdlMixerAudioDevice is called, so
// headless runs never open a sound card. Each clip is converted once to the
// mixer's output format (per pitch: pitch is played as a change of sample
// rate) and kept until the device closes.
#include <memory>

#include "engine/audio/audio_device.h"
#include "engine/base/log.h"

namespace engine {

struct SdlMixerDef {
  int frequency = 44100;
  int channels = 2;      // output channels; clips are mono
  int chunkSize = 1024;  // samples per mixer buffer: latency against load
  int voices = 32;       // sounds that can play at once
};

// Opens SDL's audio subsystem and the mixer; nullptr (with an "audio: ..."
// error in the log) when there is no audio device. The caller then falls
// back to a RecordingAudioDevice so the game runs on without sound.
std::unique_ptr<AudioDevice> OpenSdlMixerAudioDevice(const SdlMixerDef& def, Log& log);

}  // namespace engine
