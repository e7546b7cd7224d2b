#include "app/bot.h"

#include "engine/input/input.h"

namespace app {

Bot::Bot(engine::Engine& engine, BotDef def) : engine_(engine), def_(def), random_(def.seed) {}

void Bot::Update() {
  ++frame_;
  auto* input = engine_.GetModule<engine::Input>();
  if (!input) return;
  (void)random_;
}

}  // namespace app
