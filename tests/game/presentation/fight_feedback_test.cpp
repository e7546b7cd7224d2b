#include "game/presentation/fight_feedback.h"

#include <string>

#include <gtest/gtest.h>

#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/ui/evolve_pop.h"
#include "tests/game/presentation/presentation_fixture.h"

namespace game::testing {
namespace {

constexpr float kFrame = 1.0f / 64.0f;

// The game scene of the camera tests with the fight's feedback and the
// evolution pop (a flash and a text of its own) added, as the game authors them.
class FeedbackTest : public PresentationScene {
 protected:
  void Start(bool reducedMotion = false) {
    Boot({engine::CameraBlendStyle::Cut, 0.0f});
    save->SetReducedMotion(reducedMotion);
    feedback = &engine->CreateGameObject("FightFeedback").AddComponent<FightFeedback>();
    feedback->hitStopTime = 0.1f;
    feedback->hitStopTimeScale = 0.05f;
    feedback->shakeTime = 0.2f;
    feedback->shakeAmplitude = 0.1f;
    feedback->slowMotionZoom = 1.2f;
    feedback->zoomSpeed = 100.0f;  // reaches its target in a frame

    engine::GameObject& popObject = engine->CreateGameObject("EvolvePop");
    popObject.SetActive(false);
    engine::GameObject& flashObject = engine->CreateGameObject("Flash", &popObject);
    flashObject.AddComponent<engine::RectTransform>();
    flash = &flashObject.AddComponent<engine::Image>();
    flash->color = glm::vec4(1.0f, 1.0f, 1.0f, 0.8f);
    engine::GameObject& textObject = engine->CreateGameObject("Text", &popObject);
    textObject.AddComponent<engine::RectTransform>();
    text = &textObject.AddComponent<engine::Text>();
    pop = &popObject.AddComponent<EvolvePop>();
    pop->flash.Reset(flash);
    pop->text.Reset(text);
    popObject.SetActive(true);
    Step();
  }

  float Scale() const { return engine->GetTime().TimeScale(); }
  void Punch() { hub->onBossGotPunched.Invoke(); }
  // Health 0 -> 15 crosses the fixture's first threshold (10): level 2.
  void Evolve() {
    player->SetCurrentHealth(0);
    player->SetCurrentHealth(15);
  }

  FightFeedback* feedback = nullptr;
  EvolvePop* pop = nullptr;
  engine::Image* flash = nullptr;
  engine::Text* text = nullptr;
};

TEST_F(FeedbackTest, ALandedPunchStopsTimeForItsRealSecondsShakesAndGivesTheTimeScaleBack) {
  Start();
  Punch();
  EXPECT_FLOAT_EQ(Scale(), 0.05f);
  Step();
  EXPECT_TRUE(feedback->HitStopActive());
  EXPECT_NE(skyCamera->shakeOffset, glm::vec3(0.0f));
  // Real time bounds it: 0.1 s is under seven frames of 1/64 s, whatever the scale.
  Step(7);
  EXPECT_FALSE(feedback->HitStopActive());
  EXPECT_FLOAT_EQ(Scale(), 1.0f);
  Step(8);
  EXPECT_FALSE(feedback->Shaking());
  EXPECT_EQ(skyCamera->shakeOffset, glm::vec3(0.0f));
}

TEST_F(FeedbackTest, TheHitStopNeverTakesOrGivesBackATimeScaleSomeoneElseHolds) {
  struct Case {
    const char* name;
    float heldBefore;   // < 0: nobody holds it when the punch lands
    float takenDuring;  // < 0: nobody takes it during the hit-stop
    float expected;
  };
  const Case cases[] = {
      {"the kick's slow motion holds it", 0.2f, -1.0f, 0.2f},
      {"an interstitial holds it", 0.0f, -1.0f, 0.0f},
      {"an interstitial starts during the stop", -1.0f, 0.0f, 0.0f},
      {"the slow motion starts during the stop", -1.0f, 0.2f, 0.2f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Start();
    if (c.heldBefore >= 0.0f) engine->GetTime().SetTimeScale(c.heldBefore);
    Punch();
    Step();
    if (c.takenDuring >= 0.0f) engine->GetTime().SetTimeScale(c.takenDuring);
    Step(20);
    EXPECT_FLOAT_EQ(Scale(), c.expected);
    EXPECT_FALSE(feedback->HitStopActive());
    Shutdown();
  }
}

// A pause that keeps the time scale aside and puts it back (the window
// losing focus) must not leave the game crawling at the hit-stop's scale.
TEST_F(FeedbackTest, APauseDuringTheStopThatGivesItsScaleBackLetsTheStopEnd) {
  Start();
  Punch();
  Step(2);
  const float kept = Scale();
  engine->GetTime().SetTimeScale(0.0f);
  Step(30);  // longer than the whole stop, in real time
  EXPECT_FLOAT_EQ(Scale(), 0.0f) << "the pause holds";
  engine->GetTime().SetTimeScale(kept);
  Step(8);
  EXPECT_FLOAT_EQ(Scale(), 1.0f);
  EXPECT_FALSE(feedback->HitStopActive());
}

TEST_F(FeedbackTest, ASecondPunchDuringTheStopRenewsItAndStillGivesTheScaleBack) {
  Start();
  Punch();
  Step(4);
  Punch();
  Step(4);
  EXPECT_FLOAT_EQ(Scale(), 0.05f);  // 8 frames in, but 4 since the second punch
  Step(4);
  EXPECT_FLOAT_EQ(Scale(), 1.0f);
}

TEST_F(FeedbackTest, EvolvingPopsTheTextAndFlashesThenPutsBothAway) {
  Start();
  Evolve();
  EXPECT_TRUE(pop->IsPlaying());
  EXPECT_TRUE(flash->Enabled());
  EXPECT_GT(pop->FlashAlpha(), 0.5f);
  EXPECT_TRUE(text->Enabled());
  EXPECT_EQ(text->text, "LEVEL 2!");
  Step(static_cast<int>(pop->textTime / 2.0f / kFrame));
  EXPECT_TRUE(pop->IsPlaying());
  EXPECT_FALSE(flash->Enabled() && pop->FlashAlpha() > 0.0f);  // the flash is over long before
  Step(static_cast<int>(pop->textTime / kFrame));
  EXPECT_FALSE(pop->IsPlaying());
  EXPECT_FALSE(flash->Enabled());
  EXPECT_FALSE(text->Enabled());
}

// Reduced motion takes the shake, the hit-stop and the flash away, and
// nothing else: the text still pops and the slow motion still zooms.
TEST_F(FeedbackTest, ReducedMotionSwitchesOffShakeHitStopAndFlashOnly) {
  for (const bool reduced : {false, true}) {
    SCOPED_TRACE(reduced ? "reduced motion" : "full motion");
    Start(reduced);
    Punch();
    Step();
    EXPECT_EQ(feedback->HitStopActive(), !reduced);
    EXPECT_EQ(feedback->Shaking(), !reduced);
    EXPECT_EQ(Scale() == 1.0f, reduced);
    EXPECT_EQ(skyCamera->shakeOffset == glm::vec3(0.0f), reduced);
    Step(30);

    hub->onCharacterKickSlowMotionPointReached.Invoke();
    Step();
    EXPECT_FLOAT_EQ(skyCamera->zoom, 1.2f);
    hub->onCharacterKickSlowMotionEndPointReached.Invoke();
    Step();
    EXPECT_FLOAT_EQ(skyCamera->zoom, 1.0f);

    Evolve();
    EXPECT_TRUE(pop->IsPlaying());
    EXPECT_EQ(flash->Enabled(), !reduced);
    EXPECT_EQ(pop->FlashAlpha() > 0.0f, !reduced);
    EXPECT_TRUE(text->Enabled());
    EXPECT_EQ(text->text, "LEVEL 2!");
    Shutdown();
  }
}

TEST_F(FeedbackTest, ReducedMotionIsStoredOffByDefault) {
  Start();
  save->SetReducedMotion(false);
  store->DeleteKey("ReducedMotion");
  EXPECT_FALSE(save->ReducedMotion());
  save->SetReducedMotion(true);
  EXPECT_EQ(store->GetInt("ReducedMotion", -1), 1);
  EXPECT_TRUE(save->ReducedMotion());
}

TEST(EvolvePopBounce, RestsAtBothEndsAndSwingsAboveThenBelow) {
  EXPECT_FLOAT_EQ(EvolvePop::BounceFactor(0.0f, 0.5f), 1.0f);
  EXPECT_FLOAT_EQ(EvolvePop::BounceFactor(1.0f, 0.5f), 1.0f);
  EXPECT_GT(EvolvePop::BounceFactor(1.0f / 6.0f, 0.5f), 1.3f);
  EXPECT_LT(EvolvePop::BounceFactor(0.5f, 0.5f), 1.0f);
}

}  // namespace
}  // namespace game::testing
