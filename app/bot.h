#pragma once
// The bot: plays through the same input a player gives (pointer press, drag
// and release at screen positions), deciding only from what a player can see.
#include "engine/base/random.h"
#include "engine/core/engine.h"

namespace app {

struct BotDef {
  int seed = 1;
  float skill = 0.8f;  // 0..1: tap rate and timing
  bool takeRewardedVideos = true;
};

class Bot {
 public:
  Bot(engine::Engine& engine, BotDef def);
  // Decides this frame's input; call before the engine steps the frame.
  void Update();

 private:
  engine::Engine& engine_;
  BotDef def_;
  engine::Random random_;
  int frame_ = 0;
};

}  // namespace app
