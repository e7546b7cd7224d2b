#pragma once
// The won screen's questions to the meta game: the unlock progress panel
// (RareCharacterUnlockUI) and the next progression unlock.

namespace engine {
class Engine;
}

namespace game {

void FillGameWonUIHooks(engine::Engine& engine);

}  // namespace game
