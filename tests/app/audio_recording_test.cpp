// End-to-end: a bot level recorded with --record-audio sounds at the moments
// its trace says things happened, and never comes near clipping.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/audio/wav_file.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/shipped_game.h"

namespace {

namespace fs = std::filesystem;
constexpr double kFrame = 1.0 / 60.0;  // the headless frame

// Mean power of the recording's changes over [from, to) seconds: the first
// difference weighs a new sound's attack above the low tails already ringing.
double Power(const engine::WavData& wav, double from, double to) {
  const auto first =
      static_cast<std::size_t>(std::max(1.0 / wav.sampleRate, from) * wav.sampleRate);
  const auto last = std::min(wav.samples.size(), static_cast<std::size_t>(to * wav.sampleRate));
  if (last <= first) return 0.0;
  double sum = 0.0;
  for (std::size_t i = first; i < last; ++i) {
    const double change = double(wav.samples[i]) - 0.95 * wav.samples[i - 1];
    sum += change * change;
  }
  return sum / static_cast<double>(last - first);
}

// How much louder the 15 ms after `t` are than the 30 ms before, in dB: a
// sound that starts at `t` stands out of whatever was already playing.
double OnsetDb(const engine::WavData& wav, double t) {
  return 10.0 * std::log10((Power(wav, t, t + 0.015) + 1.0) / (Power(wav, t - 0.03, t) + 1.0));
}

TEST(AudioRecording, ABotLevelSoundsAtTheTracedMomentsAndStaysBelowMinusOneDecibel) {
  const test_support::ScratchDir scratch("audio");
  const fs::path& dir = scratch.Path();
  const auto run = test_support::RunShippedGame(
      "--headless --bot --levels 1 --data-dir " + dir.string() + " --trace " +
      (dir / "trace.jsonl").string() + " --record-audio " + (dir / "level.wav").string());
  ASSERT_EQ(run.code, 0) << run.out << run.err;

  std::string error;
  const auto wav = engine::ReadWav((dir / "level.wav").string(), &error);
  ASSERT_TRUE(wav) << error;
  EXPECT_EQ(wav->sampleRate, 44100);
  int peak = 0;
  for (std::int16_t s : wav->samples) peak = std::max(peak, std::abs(int(s)));
  EXPECT_LE(20.0 * std::log10(peak / 32768.0), -1.0) << "peak sample " << peak;

  // The moments a player hears: each must start a sound within two frames.
  const std::map<std::string, std::string> heard = {
      {"onFoodAboutToBeEaten", "eating"},
      {"onBossGotPunched", "a punch"},
      {"onCharacterKickSlowMotionEndPointReached", "the kick"},
      {"onBossHitWaterEffectsPlayPointReached", "the splash"},
  };
  std::map<std::string, int> counts;
  std::vector<double> onsets;
  std::ifstream trace(dir / "trace.jsonl");
  std::string line;
  int lastFrame = 0;
  // A sound that starts right over another heard one (two bites in a row)
  // cannot stand out of it; only a sound after a short quiet is judged.
  double lastHeard = -1.0;
  int evolvingBites = 0;
  while (std::getline(trace, line)) {
    const auto event = nlohmann::json::parse(line);
    const int frame = event["frame"].get<int>();
    lastFrame = std::max(lastFrame, frame);
    auto it = heard.find(event["event"].get<std::string>());
    if (it == heard.end()) continue;
    ++counts[it->first];
    // The audio clock is the frame count, whatever the time scale did.
    const double t = frame * kFrame;
    const bool overAnother = lastHeard >= 0.0 && t - lastHeard < 0.1;
    lastHeard = t;
    if (overAnother) continue;
    double best = -100.0;
    for (double at = t - 2 * kFrame; at <= t + 2 * kFrame; at += 0.005)
      best = std::max(best, OnsetDb(*wav, at));
    onsets.push_back(best);
    if (best >= 2.0) continue;
    // The bites that evolve the monster (to levels 2 and 3) play the evolve
    // sound instead, which swells in rather than starting at the bite.
    if (it->first == "onFoodAboutToBeEaten" && ++evolvingBites <= 2) continue;
    ADD_FAILURE() << it->second << " at frame " << frame << " makes no sound (" << best << " dB)";
  }
  // Most sounds start out of quiet, not merely over the tail of another one.
  ASSERT_FALSE(onsets.empty());
  std::nth_element(onsets.begin(), onsets.begin() + onsets.size() / 2, onsets.end());
  EXPECT_GE(onsets[onsets.size() / 2], 6.0);
  // A boss landing on a block makes no splash; the rest happen in every won level.
  for (const auto& [event, what] : heard) {
    if (event == "onBossHitWaterEffectsPlayPointReached") continue;
    EXPECT_GT(counts[event], 0) << what << " never happened";
  }
  // The recording covers the run, in game time.
  EXPECT_NEAR(double(wav->samples.size()) / wav->sampleRate, lastFrame * kFrame, 2.0);
}

}  // namespace
