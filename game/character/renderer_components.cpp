/*
 * Connects a character to its visual through the attachVisual hook. InstallCharacterRenderer
 * registers the animator behaviours, then wraps whatever hook is already set. When the hook runs,
 * AttachRenderer looks for a CharacterRenderer on the visual and subscribes the character to its
 * animation events.
 */
#include "game/character/renderer_components.h"

#include <utility>

#include <fmt/format.h>

#include "engine/animation/animation_system.h"
#include "engine/core/game_object.h"
#include "game/character/character.h"
#include "game/character/character_anim_state_behaviors.h"
#include "game/character/character_renderer.h"
#include "game/character/punch_anim_event_forwarder.h"

namespace game {

namespace {

void AttachRenderer(Character& character, engine::GameObject& visual) {
  CharacterRenderer* renderer = visual.GetComponent<CharacterRenderer>();
  if (!renderer) {
    // Returns before anything is subscribed, so the character gets no attack or kick calls from
    // such a visual.
    character.GetEngine().GetLog().Warning(fmt::format(
        "characters: the visual \"{}\" has no CharacterRenderer at its root", visual.Name()));
    return;
  }
  renderer->SetCharacter(&character);
  renderer->onAnimationAttackPointReached.AddListener(&character,
                                                      &Character::OnAnimationAttackPointReached);
  renderer->onKickSlowMotionPointReached.AddListener(&character,
                                                     &Character::OnKickSlowMotionPointReached);
  renderer->onKickSlowMotionEndPointReached.AddListener(
      &character, &Character::OnKickSlowMotionEndPointReached);
}

}  // namespace

void RegisterCharacterRendererComponents(engine::ComponentRegistry& registry) {
  registry.Register<CharacterRenderer>("CharacterRenderer");
  registry.Register<PunchAnimEventForwarder>("PunchAnimEventForwarder");
}

void InstallCharacterRenderer(engine::Engine& engine) {
  RegisterCharacterAnimStateBehaviors(engine::InstallAnimation(engine));
  CharacterHooks& hooks = CharacterHooks::Of(engine);
  // Moved out before the field is overwritten, so the new lambda owns the old hook. A second
  // install would wrap this lambda again and run AttachRenderer twice for one visual.
  auto before = std::move(hooks.attachVisual);
  hooks.attachVisual = [before = std::move(before)](Character& character,
                                                    engine::GameObject& visual) {
    // Empty when no hook was set earlier.
    if (before) before(character, visual);
    AttachRenderer(character, visual);
  };
}

}  // namespace game
