// The fight panel against the fight's moments: hints, gauge, combo messages
// and the boss's health bar.
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/fight_ui/boss_fight_ui.h"
#include "game/hud/game_ui_controller.h"
#include "tests/game/boss/boss_fixture.h"

namespace boss_test {
namespace {

// Drives the fight panel with taps, hub events and direct calls on its bars, then reads back which
// objects are active, the label texts and the fill amounts. The panel hierarchy is built in code
// on top of the booted boss scene. Options and settings have to be set before BootWithPanel,
// because the boot writes them to disk. It also replaces the pointers the tests read, so a test
// that loops over cases boots for each one and shuts down at its end.
class BossFightUiScene : public BossScene {
 public:
  // The fight panel as the in-game screen lays it out, built in code.
  void BootWithPanel() {
    Boot();
    engine::GameObject& root = engine->CreateGameObject("BossFight");
    engine::GameObject& shown = engine->CreateGameObject("Panel", &root);
    auto child = [&](const char* name) -> engine::GameObject& {
      return engine->CreateGameObject(name, &shown);
    };
    // The component sits on the root, one level above the object it shows and hides, so hiding the
    // panel does not deactivate the component's own object.
    ui = &root.AddComponent<game::BossFightUI>();
    ui->panel.Reset(&shown);
    ui->bossFightTutorial.Reset(&child("PunchHint"));
    ui->tapFastTutorial.Reset(&child("TapFastHint"));
    ui->finishThemUI.Reset(&child("Finish"));
    engine::GameObject& combo = child("Combo");
    ui->comboUI.Reset(&combo);
    comboText = &engine->CreateGameObject("Label", &combo).AddComponent<engine::Text>();
    comboText->text = "AUTHORED";
    ui->comboText.Reset(comboText);
    bossName = &child("Name").AddComponent<engine::Text>();
    ui->bossNameText.Reset(bossName);
    engine::GameObject& gauge = child("Gauge");
    gaugeFill = &engine->CreateGameObject("Fill", &gauge).AddComponent<engine::Image>();
    auto& launch = gauge.AddComponent<game::BossLaunchForceUI>();
    launch.fillImage.Reset(gaugeFill);
    ui->bossLaunchForceUI.Reset(&launch);
    engine::GameObject& bar = child("BossBar");
    healthFill = &engine->CreateGameObject("Fill", &bar).AddComponent<engine::Image>();
    damageFill = &engine->CreateGameObject("Damage", &bar).AddComponent<engine::Image>();
    healthBar = &bar.AddComponent<game::BossHealthBarUI>();
    healthBar->healthFillImage.Reset(healthFill);
    healthBar->healthFillDamageImage.Reset(damageFill);
    // The HUD shows and hides the panel.
    hud = &engine->CreateGameObject("HUD").AddComponent<game::GameUIController>();
    hud->bossFightUI.Reset(ui);
    // No frame runs between creating these components and this step, so the first frame they see
    // already has every reference in place.
    Step();
  }
  // Asks for the state in the hierarchy, so a hint that is itself switched on still counts as
  // hidden while the panel above it is off. An empty reference counts as hidden too.
  bool Shown(const engine::Ref<engine::GameObject>& ref) const {
    return ref.Get() && ref->ActiveInHierarchy();
  }
  bool GaugeShown() const { return ui->bossLaunchForceUI->Owner().ActiveInHierarchy(); }

  game::BossFightUI* ui = nullptr;
  game::GameUIController* hud = nullptr;
  engine::Text* comboText = nullptr;
  engine::Text* bossName = nullptr;
  engine::Image* gaugeFill = nullptr;
  engine::Image* healthFill = nullptr;
  engine::Image* damageFill = nullptr;
  game::BossHealthBarUI* healthBar = nullptr;
};

// Each moment of the fight and what the panel shows then.
TEST_F(BossFightUiScene, ThePanelFollowsTheFightsMoments) {
  BootWithPanel();
  EXPECT_FALSE(Shown(ui->panel));  // before the fight
  StartFight();
  Step();
  struct Seen {
    bool panel, punchHint, tapFast, gauge, finish;
  };
  auto seen = [&] {
    return Seen{Shown(ui->panel), Shown(ui->bossFightTutorial), Shown(ui->tapFastTutorial),
                GaugeShown(), Shown(ui->finishThemUI)};
  };
  // The checks are EXPECTs, so one wrong flag does not hide the others, and the trace names the
  // moment that failed.
  auto expect = [&](const char* moment, Seen want) {
    SCOPED_TRACE(moment);
    const Seen got = seen();
    EXPECT_EQ(got.panel, want.panel);
    EXPECT_EQ(got.punchHint, want.punchHint);
    EXPECT_EQ(got.tapFast, want.tapFast);
    EXPECT_EQ(got.gauge, want.gauge);
    EXPECT_EQ(got.finish, want.finish);
  };
  expect("fight started", {true, true, false, false, false});
  EXPECT_EQ(bossName->text, "boss_test");  // the key, without a language loaded
  EXPECT_FLOAT_EQ(healthFill->fillAmount, 1.0f);
  // At 50 health the player deals 15 per punch, so the fixture's 100 health lasts seven punches:
  // six take only 90.
  EmptyBossHealth();
  EXPECT_FLOAT_EQ(healthFill->fillAmount, 0.0f);  // ready to be kicked
  Tap();
  // With no renderer there is no kick animation to reach its points, so the test reports them by
  // hand, in the order the kick would.
  ReachKickSlowMotionPoint();
  Step();
  expect("kick's slow motion", {true, false, true, true, true});
  // Each tap adds 0.1 and the drain is 0.5 per second. Three taps take six frames, a tenth of a
  // second, which drains at most 0.05 of the 0.3 gained.
  Taps(3);
  EXPECT_GT(gaugeFill->fillAmount, 0.0f);
  // Compared with the fight state and not with a constant, so the check does not depend on how
  // much drained between taps.
  EXPECT_FLOAT_EQ(gaugeFill->fillAmount, fight->CurrentBossLaunchPowerNormalized());
  ReachKickEndPoint();
  Step();
  expect("kick's end", {false, false, false, false, false});
}

TEST_F(BossFightUiScene, ComboMessagesEveryFewPunchesCyclingTheirTexts) {
  struct Case {
    const char* name;
    std::vector<std::string> keys;
  } cases[] = {
      {"three keys", {"combo_a", "combo_b", "combo_c"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Runs inside the boot after the options have been copied into the settings, so the boss
    // health set here wins over the one in options. The captured case is still alive then.
    tweakSettings = [&c](game::GameSettings& s) {
      s.playerAttackComboLength = 5;
      s.playerAttackComboMessageShowTime = 0.5f;
      s.comboTextKeys = c.keys;
      s.bossHealth = 10000;  // the boss outlasts the punches
    };
    // The loop below lasts 600 frames, about ten seconds, in which the boss can punch back; this
    // keeps those punches from costing the player health.
    options.turnOffBossFightDamage = true;
    BootWithPanel();
    StartFight();
    Step();
    // The starting index is read, not assumed, and the expected texts are counted from it.
    const int start = ui->LastComboMessageIndex();
    EXPECT_EQ(start < 0, c.keys.empty());
    std::vector<int> shownAt;
    std::vector<std::string> texts;
    for (int punch = 1; punch <= 15; ++punch) {
      // Invoked directly, without a tap, so each pass is exactly one punch for the combo count.
      hub->onBossGotPunched.Invoke();
      // A message just started has its full 0.5 seconds left, so this accepts only one that this
      // very punch brought up.
      if (Shown(ui->comboUI) && ui->ComboUIShowTimeLeft() > 0.49f) {
        shownAt.push_back(punch);
        texts.push_back(comboText->text);
      }
      Step(40);  // longer than the message shows
      EXPECT_FALSE(Shown(ui->comboUI));
    }
    EXPECT_EQ(shownAt, (std::vector<int>{5, 10, 15}));
    for (std::size_t i = 0; i < texts.size(); ++i) {
      if (c.keys.empty()) {
        EXPECT_EQ(texts[i], "AUTHORED");
      } else {
        // The first message is the one after the starting index, wrapping at the end. With a start
        // of 1 the three texts are combo_c, combo_a and combo_b.
        EXPECT_EQ(texts[i], c.keys[(start + 1 + i) % c.keys.size()]);
      }
    }
    Shutdown();
  }
}

TEST_F(BossFightUiScene, TheBossBarReadsZeroWithoutAFullHealthAndFullWithoutABoss) {
  struct Case {
    const char* name;
    int bossHealth;
    bool bossPresent;
    float fill;
  } cases[] = {
      {"bossHealth 0", 0, true, 0.0f},
      {"no boss yet", 100, false, 1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    tweakSettings = [&c](game::GameSettings& s) { s.bossHealth = c.bossHealth; };
    BootWithPanel();
    if (!c.bossPresent) {
      // The boot insists on a boss, so the case without one has to remove it afterwards.
      engine->Destroy(boss->Owner());
      Step();
    }
    // Called directly because the fight has not started and the panel holding the bar is still
    // hidden.
    healthBar->Apply();
    // Zero health over a full health of zero would be 0/0, which is not a number; this check names
    // that failure.
    EXPECT_TRUE(std::isfinite(healthFill->fillAmount));
    EXPECT_FLOAT_EQ(healthFill->fillAmount, c.fill);
    Shutdown();
  }
}

TEST_F(BossFightUiScene, TheDamageTrailStaysAfterALossAndFollowsAGainAtOnce) {
  tweakSettings = [](game::GameSettings& s) { s.healthBarDamageUIMinShowTime = 0.5f; };
  BootWithPanel();
  // A bar of its own: the fight panel's sleeps until the fight.
  engine::GameObject& bar = engine->CreateGameObject("Bar");
  healthFill = &engine->CreateGameObject("Fill", &bar).AddComponent<engine::Image>();
  damageFill = &engine->CreateGameObject("Damage", &bar).AddComponent<engine::Image>();
  // This local hides the member of the same name, so the calls below reach the separate bar and
  // not the panel's.
  auto* healthBar = &bar.AddComponent<game::HealthBarUI>();
  healthBar->healthFillImage.Reset(healthFill);
  healthBar->healthFillDamageImage.Reset(damageFill);
  Step();
  healthBar->SetNormalizedHealth(1.0f);
  // The trail sits 0.01 below the health: 1.0 gives 0.99, 0.6 gives 0.59 and 0.8 gives 0.79.
  EXPECT_FLOAT_EQ(damageFill->fillAmount, 0.99f);
  healthBar->SetNormalizedHealth(0.6f);
  Step(20);  // a third of a second: the lost part still shows
  EXPECT_FLOAT_EQ(damageFill->fillAmount, 0.99f);
  // Together with the 20 frames before, 35 frames make about 0.58 seconds, past the 0.5 second
  // minimum.
  Step(15);
  EXPECT_FLOAT_EQ(damageFill->fillAmount, 0.59f);
  healthBar->SetNormalizedHealth(0.8f);  // a gain
  EXPECT_FLOAT_EQ(damageFill->fillAmount, 0.79f);
  healthBar->SetNormalizedHealth(1.7f);  // out of range is clamped
  EXPECT_FLOAT_EQ(healthFill->fillAmount, 1.0f);
}

TEST_F(BossFightUiScene, TheFinalTapHintStaysAwayAfterAnIslandHitOrTheWater) {
  struct Case {
    const char* name;
    std::function<void(game::GameEvents&)> before;  // what happened before the wait ran out
    bool shown;
  } cases[] = {
      {"nothing", [](game::GameEvents&) {}, true},
      {"island hit", [](game::GameEvents& h) { h.onUnlockIslandHit.Invoke(nullptr); }, false},
      {"water", [](game::GameEvents& h) { h.onBossHitWater.Invoke(); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BootWithPanel();
    engine::GameObject& hint = engine->CreateGameObject("FinalTapHint");
    hint.SetActive(false);  // as the HUD leaves it at the start
    hud->finalTapTutorial.Reset(&hint);
    Step();
    EXPECT_FALSE(hint.ActiveSelf());
    // The earlier event has to come before the wait runs out, since the hint is decided at that
    // moment.
    c.before(*hub);
    // Raised by hand, so neither a fight nor the real delay is needed.
    hub->onTimeDelayForFinalPunchOver.Invoke();
    EXPECT_EQ(hint.ActiveSelf(), c.shown);
    hub->onBossFinalTapReceived.Invoke();
    EXPECT_FALSE(hint.ActiveSelf());
    Shutdown();
  }
}

}  // namespace
}  // namespace boss_test
