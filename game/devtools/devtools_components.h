#pragma once
// The developer tools' component types and content kind.
#include "engine/assets/assets.h"
namespace engine {
class ComponentRegistry;
}  // namespace engine

namespace game {

void RegisterDevToolsComponents(engine::ComponentRegistry& registry);
void RegisterDevToolsContent(engine::Assets& assets);

}  // namespace game
