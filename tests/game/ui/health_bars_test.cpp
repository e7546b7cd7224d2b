// The player's health bars: the evolution bar over the character on the
// island and the screen bar with its damage trail.
#include <gtest/gtest.h>

#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/character/character_levels_data.h"
#include "game/character/player_character.h"
#include "game/core/game_events.h"
#include "game/hud/health_bars.h"
#include "tests/game/character/character_fixture.h"

namespace game {
namespace {

// The fill is the share of the way from the start to the threshold, held within 0 and 1: (21 - 12)
// / (30 - 12) = 0.5. A level whose start equals its threshold has nothing to divide by, so it is
// full when reached and empty otherwise.
TEST(EvolutionFill, EmptyAtTheLevelsStartFullAtItsThreshold) {
  struct Case {
    const char* name;
    int start, required, health;
    float fill;
  } cases[] = {
      {"at startingHealth", 12, 30, 12, 0.0f},
      {"at requiredHealthToEvolve", 12, 30, 30, 1.0f},
      {"half way", 12, 30, 21, 0.5f},
      {"below the start", 12, 30, 5, 0.0f},
      {"beyond the threshold", 12, 30, 40, 1.0f},
      {"a level of no span, reached", 10, 10, 10, 1.0f},
      {"a level of no span, not reached", 10, 10, 9, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CharacterLevelDatum level;
    level.startingHealth = c.start;
    level.requiredHealthToEvolve = c.required;
    EXPECT_FLOAT_EQ(EvolutionFill(c.health, level), c.fill);
  }
}

class HealthBarsTest : public testing::CharacterScene {
 protected:
  // The settings are written before Boot, and the current character is chosen before the player
  // character is spawned. The damage trail's hold of 0.5 s is fixed here because the last test
  // counts frames against it.
  void SetUp() override {
    GameSettings s = MakeSettings();
    s.healthBarDamageUIMinShowTime = 0.5f;
    WriteSettings(s);
    Boot();
    save->SetCurrentCharacterID(1);
    player = &Spawn<PlayerCharacter>();
    Step();
  }

  PlayerCharacter* player = nullptr;
};

TEST_F(HealthBarsTest, TheBarOverTheCharacterFollowsItsLevelAndLeavesOnTheBridge) {
  // The bar hangs under the player's own object, and its image and text are wired by hand before
  // the first Step.
  engine::GameObject& object = engine->CreateGameObject("HealthBar", &player->Owner());
  engine::Image& fill = engine->CreateGameObject("Fill", &object).AddComponent<engine::Image>();
  engine::Text& text = engine->CreateGameObject("Text", &object).AddComponent<engine::Text>();
  auto& bar = object.AddComponent<HealthBar>();
  bar.fillImage.Reset(&fill);
  bar.levelDescriptionText.Reset(&text);
  bar.level1DescriptionKey = "level1";
  bar.level2DescriptionKey = "level2";
  Step();
  // Health only rises through the cases: 5 is half of the first level, and 21 is (21 - 12) / (30 -
  // 12) = 0.5 of the second. Equal fills leave the colour and the text to tell the levels apart.
  struct Case {
    int health;
    int level;
    float fill;
    glm::vec4 color;
    const char* text;
  } cases[] = {
      {0, 1, 0.0f, bar.level1FillColor, "level1"},
      {5, 1, 0.5f, bar.level1FillColor, "level1"},
      {21, 2, 0.5f, bar.level2FillColor, "level2"},  // level 2 spans 12 .. 30
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.health);
    player->SetCurrentHealth(c.health);
    Step();
    EXPECT_EQ(player->CurrentLevel(), c.level);
    EXPECT_FLOAT_EQ(fill.fillAmount, c.fill);
    EXPECT_EQ(fill.color, c.color);
    EXPECT_EQ(text.text, c.text);
  }
  hub->onRunnerStateEntered.Invoke();
  Step();
  EXPECT_FALSE(object.ActiveSelf());
  player->SetCurrentHealth(5);
  EXPECT_FLOAT_EQ(fill.fillAmount, 0.5f) << "the bar no longer follows the character";
}

TEST_F(HealthBarsTest, TheScreenBarsTrailHoldsAfterALossAndAHealMovesItAtOnce) {
  // The player is at full health before the bar exists, so the bar's first reading is a fill of 1.
  player->SetCurrentHealth(player->MaxHealth());
  engine::GameObject& object = engine->CreateGameObject("PlayerHealth");
  engine::Image& damage = engine->CreateGameObject("Damage", &object).AddComponent<engine::Image>();
  engine::Image& health = engine->CreateGameObject("Fill", &object).AddComponent<engine::Image>();
  auto& bar = object.AddComponent<PlayerHealthBarUI>();
  bar.healthFillImage.Reset(&health);
  bar.healthFillDamageImage.Reset(&damage);
  Step();
  EXPECT_FLOAT_EQ(health.fillAmount, 1.0f);
  // The trail sits 0.01 below the health fill when at rest: 1 - 0.01 = 0.99.
  EXPECT_FLOAT_EQ(damage.fillAmount, 0.99f);
  const int full = player->MaxHealth();
  player->SetCurrentHealth(full / 2);
  // No Step comes between the loss and this check, so the health fill must change within
  // SetCurrentHealth. The halves are integer divisions, as health is a whole number.
  EXPECT_FLOAT_EQ(health.fillAmount, static_cast<float>(full / 2) / static_cast<float>(full));
  Step(24);  // 0.4 s: the lost part still shows
  EXPECT_FLOAT_EQ(damage.fillAmount, 0.99f);
  // 24 + 8 steps are about 0.53 s, just past the hold, and the trail has dropped to 0.01 below the
  // new fill.
  Step(8);  // past 0.5 s
  EXPECT_FLOAT_EQ(damage.fillAmount, health.fillAmount - 0.01f);
  player->SetCurrentHealth(full);  // a heal
  // Checked without a Step: a heal moves the trail at once and does not wait out the hold.
  EXPECT_FLOAT_EQ(damage.fillAmount, 0.99f);
}

}  // namespace
}  // namespace game
