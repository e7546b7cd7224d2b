#pragma once
// PlayerHealthBarUI: the player's health on screen (a HealthBarUI with its
// damage trail), current health / MaxHealth of the character being played,
// with the character's name beside it.
//
// HealthBar: a bar in the 3D scene above a character, its progress towards
// the next evolution: (health - startingHealth) / (requiredHealthToEvolve -
// startingHealth) of its current level, coloured and described per level. It
// never turns with the character, and it goes away for good when the bridge
// run starts: the bar belongs to the island.
//
// CoinTextScreenSpacePosition: a point of the screen that follows the coin
// counter (coinTextRectTransform), for what flies to the player's coins.
#include <string>

#include <glm/vec4.hpp>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/core/scene_singleton.h"
#include "game/fight_ui/boss_fight_ui.h"

namespace engine {
class ComponentRegistry;
}

namespace game {

class Character;
struct CharacterLevelDatum;

// The fill of an evolution bar: 0 at startingHealth, 1 at
// requiredHealthToEvolve, clamped; a level whose two are equal reads full
// once reached.
float EvolutionFill(int health, const CharacterLevelDatum& level);

class PlayerHealthBarUI : public HealthBarUI {
 public:
  engine::Ref<engine::Text> playerNameText;  // optional

  void Fields(engine::FieldVisitor& v) override;
  void OnStart() override;
  void OnDestroy() override;

  // Reads the player's health now.
  void Apply();

 private:
  void HandleHealthUpdated(Character* character);
  void ShowName();

  engine::Ref<Character> character_;
};

class HealthBar : public engine::Component {
 public:
  engine::Ref<Character> character;  // default: the character above which it sits
  engine::Ref<engine::Image> fillImage;
  engine::Ref<engine::Text> levelDescriptionText;
  glm::vec4 level1FillColor{0.55f, 0.9f, 0.35f, 1.0f};
  glm::vec4 level2FillColor{0.3f, 0.75f, 1.0f, 1.0f};
  glm::vec4 level3FillColor{1.0f, 0.6f, 0.15f, 1.0f};
  glm::vec4 level3MaxFillColor{1.0f, 0.3f, 0.3f, 1.0f};
  std::string level1DescriptionKey;
  std::string level2DescriptionKey;
  std::string level3DescriptionKey;
  std::string level3MaxDescriptionKey;

  void Fields(engine::FieldVisitor& v) override;
  void OnCreate() override;
  void OnStart() override;
  void OnLateUpdate() override;
  void OnDestroy() override;

  // Redraws from the character's health and level.
  void HandleHealthUpdated();
  void HandleLeveledUp(int level);

 private:
  void HandleHealthUpdatedBy(Character*) { HandleHealthUpdated(); }
  void HandleRunnerStateEntered();
  void HandleLanguageTextUpdate();
  void Unsubscribe();

  bool subscribed_ = false;
};

class CoinTextScreenSpacePosition : public SceneSingleton<CoinTextScreenSpacePosition> {
 public:
  engine::Ref<engine::GameObject> coinTextRectTransform;

  // Its own rectangle, where the coins fly to.
  engine::GameObject& RectTransform() { return Owner(); }

  void Fields(engine::FieldVisitor& v) override;
  void OnLateUpdate() override;
};

void RegisterHealthBarComponents(engine::ComponentRegistry& registry);

}  // namespace game
