/*
 * Turns health, level and language events into bar fills, colours and texts. The screen bar shows
 * a share of maximum health, while the bar above a character shows progress within its current
 * level, worked out by EvolutionFill. Health redraws read the character afresh instead of relying
 * on the event's argument, so the same methods also serve for the first draw. Both bars keep a
 * reference to the character they listen to and use it again when they unsubscribe.
 */
#include "game/hud/health_bars.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "engine/core/engine.h"
#include "game/character/character.h"
#include "game/character/character_levels_data.h"
#include "game/character/player_character.h"
#include "game/core/game_events.h"
#include "game/flow/level_manager.h"
#include "game/ui/localization_manager.h"

namespace game {

// With a level running from 100 to 300, health 150 gives 50 / 200 = 0.25; health 80 gives -0.1,
// which is clamped to 0.
float EvolutionFill(int health, const CharacterLevelDatum& level) {
  const int from = level.StartingHealth();
  const int to = level.RequiredHealthToEvolve();
  // Keeps the division below from meeting a zero or negative range. With both bounds at 300,
  // health 299 reads 0 and 300 reads 1.
  if (to <= from) return health >= to ? 1.0f : 0.0f;
  const float fill = static_cast<float>(health - from) / static_cast<float>(to - from);
  return std::clamp(fill, 0.0f, 1.0f);
}

// --- PlayerHealthBarUI ---

void PlayerHealthBarUI::Fields(engine::FieldVisitor& v) {
  HealthBarUI::Fields(v);
  v("playerNameText", playerNameText);
}

void PlayerHealthBarUI::OnStart() {
  StartBar();
  if (PlayerCharacter* player = FindPlayerCharacter()) {
    // The reference is kept so that OnDestroy removes the listener from the same character it was
    // added to, without searching the scene again.
    character_ = engine::Ref<Character>(player);
    player->onCharacterHealthUpdated.AddListener(this, &PlayerHealthBarUI::HandleHealthUpdated);
  }
  if (GameEvents* hub = GameEvents::SceneInstance())
    hub->onCharacterChanged.AddListener(this, &PlayerHealthBarUI::ShowName);
  // No event has arrived yet, so the first fill and name are drawn by hand.
  Apply();
  ShowName();
}

void PlayerHealthBarUI::OnDestroy() {
  if (Character* player = character_.Get())
    player->onCharacterHealthUpdated.RemoveListener(this, &PlayerHealthBarUI::HandleHealthUpdated);
  if (GameEvents* hub = GameEvents::SceneInstance())
    hub->onCharacterChanged.RemoveListener(this, &PlayerHealthBarUI::ShowName);
}

void PlayerHealthBarUI::HandleHealthUpdated(Character*) {
  Apply();
}

void PlayerHealthBarUI::Apply() {
  const Character* player = character_.Get();
  if (!player) return;
  // Health 30 of 120 gives 0.25; a maximum of 0 gives an empty bar instead of a division by zero.
  const int full = player->MaxHealth();
  SetNormalizedHealth(
      full > 0 ? static_cast<float>(player->CurrentHealth()) / static_cast<float>(full) : 0.0f);
}

// Asks the character in play for its data, whereas GameUIController::ShowCharacterName goes
// through the settings and the save data. A missing text, character or data leaves the label
// unchanged.
void PlayerHealthBarUI::ShowName() {
  engine::Text* text = playerNameText.Get();
  const Character* player = character_.Get();
  if (!text || !player) return;
  if (const CharacterLevelsData* data = player->CurrentCharacterData())
    text->text = data->CharacterName(&Localized);
}

// --- HealthBar ---

void HealthBar::Fields(engine::FieldVisitor& v) {
  v("character", character);
  v("fillImage", fillImage);
  v("levelDescriptionText", levelDescriptionText);
  v("level1FillColor", level1FillColor);
  v("level2FillColor", level2FillColor);
  v("level3FillColor", level3FillColor);
  v("level3MaxFillColor", level3MaxFillColor);
  v("level1DescriptionKey", level1DescriptionKey);
  v("level2DescriptionKey", level2DescriptionKey);
  v("level3DescriptionKey", level3DescriptionKey);
  v("level3MaxDescriptionKey", level3MaxDescriptionKey);
}

void HealthBar::OnCreate() {
  // An authored reference wins; only an empty one is filled by searching up through the parents.
  if (!character) character = engine::Ref<Character>(Owner().GetComponentInParent<Character>());
  if (Character* c = character.Get()) {
    c->onCharacterHealthUpdated.AddListener(this, &HealthBar::HandleHealthUpdatedBy);
    c->onCharacterLeveledUp.AddListener(this, &HealthBar::HandleLeveledUp);
  }
  if (GameEvents* hub = GameEvents::SceneInstance())
    hub->onRunnerStateEntered.AddListener(this, &HealthBar::HandleRunnerStateEntered);
  if (GameSessionEvents* session = GameSessionEvents::SceneInstance())
    session->onLanguageTextUpdate.AddListener(this, &HealthBar::HandleLanguageTextUpdate);
  // Covers the character and runner listeners only. The language listener is not part of this flag
  // and stays on until OnDestroy.
  subscribed_ = true;
  Owner().SetActive(true);
}

void HealthBar::OnStart() {
  if (const Character* c = character.Get()) {
    // The level text must come before the health redraw: at level 3 with full health,
    // HandleHealthUpdated replaces it with the max description, which the other order would
    // overwrite.
    HandleLeveledUp(c->CurrentLevel());
    HandleHealthUpdated();
  }
}

void HealthBar::OnLateUpdate() {
  // This is the identity rotation, w first. It is set in world space every frame, after the
  // updates, because a turning parent would otherwise carry the bar round with it.
  GetTransform().SetRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
}

void HealthBar::HandleHealthUpdated() {
  const Character* c = character.Get();
  const CharacterLevelDatum* level = c ? c->CurrentLevelData() : nullptr;
  // Without level data there is no range to measure against, so the bar keeps its last look.
  if (!level) return;
  if (engine::Image* fill = fillImage.Get()) {
    fill->fillAmount = EvolutionFill(c->CurrentHealth(), *level);
    switch (c->CurrentLevel()) {
      case 1:
        fill->color = level1FillColor;
        break;
      case 2:
        fill->color = level2FillColor;
        break;
      case 3:
        // Level 3 has two looks, split by MaxHealth. Reaching the maximum does not change the
        // level number, so HandleLeveledUp cannot pick the max description and it is written here.
        if (c->CurrentHealth() < c->MaxHealth()) {
          fill->color = level3FillColor;
        } else {
          fill->color = level3MaxFillColor;
          if (engine::Text* text = levelDescriptionText.Get();
              text && !level3MaxDescriptionKey.empty())
            text->text = Localized(level3MaxDescriptionKey);
        }
        break;
      default:
        break;
    }
  }
  if (engine::GameObject* visual = c->CurrentCharacterRenderer()) {
    const glm::vec3 scale = visual->GetTransform().LocalScale();
    // The bar follows the visual in width and depth but keeps its height: a visual scaled to (1.5,
    // 1.5, 1.5) gives (1.5, 1, 1.5).
    GetTransform().SetLocalScale(glm::vec3(scale.x, 1.0f, scale.z));
  }
}

void HealthBar::HandleLeveledUp(int level) {
  const std::string* key = level == 1   ? &level1DescriptionKey
                           : level == 2 ? &level2DescriptionKey
                           : level == 3 ? &level3DescriptionKey
                                        : nullptr;
  // A level outside 1 to 3, or one without an authored key, leaves the present text standing.
  if (!key || key->empty()) return;
  if (engine::Text* text = levelDescriptionText.Get()) text->text = Localized(*key);
}

void HealthBar::HandleLanguageTextUpdate() {
  const Character* c = character.Get();
  if (!c) return;
  // Same order as in OnStart, and for the same reason: the max description has to be written last.
  HandleLeveledUp(c->CurrentLevel());
  HandleHealthUpdated();
}

void HealthBar::HandleRunnerStateEntered() {
  // Unsubscribing here means later health and level events no longer reach the hidden bar.
  Unsubscribe();
  Owner().SetActive(false);
}

void HealthBar::Unsubscribe() {
  // OnDestroy calls this again after a bridge run has already done the work; the flag makes that
  // second call do nothing.
  if (!subscribed_) return;
  subscribed_ = false;
  if (Character* c = character.Get()) {
    c->onCharacterHealthUpdated.RemoveListener(this, &HealthBar::HandleHealthUpdatedBy);
    c->onCharacterLeveledUp.RemoveListener(this, &HealthBar::HandleLeveledUp);
  }
  if (GameEvents* hub = GameEvents::SceneInstance())
    hub->onRunnerStateEntered.RemoveListener(this, &HealthBar::HandleRunnerStateEntered);
}

void HealthBar::OnDestroy() {
  Unsubscribe();
  if (GameSessionEvents* session = GameSessionEvents::SceneInstance())
    session->onLanguageTextUpdate.RemoveListener(this, &HealthBar::HandleLanguageTextUpdate);
}

// --- CoinTextScreenSpacePosition ---

void CoinTextScreenSpacePosition::Fields(engine::FieldVisitor& v) {
  v("coinTextRectTransform", coinTextRectTransform);
}

// Copies the world position in the late update, so movement made by the counter during the frame's
// normal update is already included.
void CoinTextScreenSpacePosition::OnLateUpdate() {
  if (const engine::GameObject* target = coinTextRectTransform.Get())
    GetTransform().SetPosition(target->GetTransform().Position());
}

void RegisterHealthBarComponents(engine::ComponentRegistry& registry) {
  registry.Register<PlayerHealthBarUI>("PlayerHealthBarUI");
  registry.Register<HealthBar>("HealthBar");
  registry.Register<CoinTextScreenSpacePosition>("CoinTextScreenSpacePosition");
}

}  // namespace game
