#pragma once
// The meta game's registrations: the progression unlock records and the shop components.
namespace engine {
class Assets;
class ComponentRegistry;
}  // namespace engine

namespace game {

void RegisterMetaComponents(engine::ComponentRegistry& registry);
// Before the settings load: they refer to the progression unlock records.
void RegisterMetaContent(engine::Assets& assets);

}  // namespace game
