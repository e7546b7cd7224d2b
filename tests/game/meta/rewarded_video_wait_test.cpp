// The one wait every video offer uses: which of the ad manager's events
// reach it, when it ends, what happens to the offer's button, and that a
// wait whose owner is gone grants nothing.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/services/ad_service.h"
#include "engine/ui/button.h"
#include "game/services/ad_manager.h"
#include "game/services/rewarded_video_wait.h"
#include "game/services/rv_datum.h"
#include "tests/game/meta/meta_scene_test.h"

namespace game {
namespace {

// Both types are used with the same placement name below, so only the type can tell the two offers
// apart.
constexpr RewardedVideoType kType = RewardedVideoType::FoodSelectExtraCoins;
constexpr RewardedVideoType kOtherType = RewardedVideoType::CharSelectExtraCoins;

class RewardedVideoWaitTest : public MetaSceneTest {
 protected:
  RewardedVideoWaitTest() : MetaSceneTest("video-wait") {}

  // Called by each test instead of SetUp, because the event table starts a fresh engine for each
  // case.
  void Boot() {
    GameDef def = ShippedContentDef();
    engine::AdServiceDef ads;
    // Short enough for a video to play through well within the 120 steps the first test allows.
    ads.rewardedVideoSeconds = 0.2f;
    def.adService = ads;
    ConnectEngine(std::move(def));
    CreateLoadingScene();
    // The ASSERT in CreateLoadingScene returns only from that function, so Boot has to stop by
    // itself.
    if (HasFatalFailure()) return;
    CreateMetaGameScene();
    button = &engine->CreateGameObject("Offer").AddComponent<engine::Button>();
    StepFrames(1);
    // The fixture lives through all cases of a table, so the counts start again with each engine.
    rewards = ends = 0;
  }

  // The button serves both as the owner whose end silences the wait and as the control that is
  // disabled meanwhile.
  bool Show() {
    return wait.Show(
        *button, kType, "shop_qzrv", button, [this] { ++rewards; }, [this] { ++ends; });
  }

  engine::Button* button = nullptr;
  // Belongs to the fixture, not to the engine, so it carries over from one Boot to the next.
  RewardedVideoWait wait;
  int rewards = 0;
  int ends = 0;
};

TEST_F(RewardedVideoWaitTest, AVideoPlayedThroughRewardsOnceAndEndsTheWait) {
  Boot();
  ASSERT_TRUE(Show());
  EXPECT_TRUE(wait.Pending());
  EXPECT_FALSE(button->interactable);
  // The refused request must not add callbacks either: the counts below still come to one.
  EXPECT_FALSE(Show()) << "a second request while one is out";
  ASSERT_TRUE(StepUntil([this] { return !wait.Pending(); }, 120));
  EXPECT_EQ(rewards, 1);
  EXPECT_EQ(ends, 1);
  EXPECT_TRUE(button->interactable);
  // The wait stopped listening: a late event of the same type does nothing.
  RVDatum late{kType, "shop_qzrv"};
  AdManager::SceneInstance()->onRewardedVideoAdRewarded.Invoke(&late);
  EXPECT_EQ(rewards, 1);
}

TEST_F(RewardedVideoWaitTest, EventsDecideTheOutcome) {
  enum class Event { Rewarded, Closed, ShowFailed, OtherRewarded, OtherClosed, OwnerDestroyed };
  struct Case {
    const char* name;
    std::vector<Event> events;
    int rewards;
    int ends;
    bool pending;
  };
  // Each case runs its events in order after one Show. Another offer's events leave the wait
  // pending with nothing counted, and a destroyed owner ends it without calling either callback.
  const Case cases[] = {
      {"rewarded then closed", {Event::Rewarded, Event::Closed}, 1, 1, false},
      {"a reward raised twice pays once",
       {Event::Rewarded, Event::Rewarded, Event::Closed},
       1,
       1,
       false},
      {"closed early", {Event::Closed}, 0, 1, false},
      {"the show failed", {Event::ShowFailed}, 0, 1, false},
      {"another offer's video", {Event::OtherRewarded, Event::OtherClosed}, 0, 0, true},
      {"the owner went first",
       {Event::OwnerDestroyed, Event::Rewarded, Event::Closed},
       0,
       0,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Boot();
    // No frame is stepped after this, so the video itself does not advance and only the events
    // raised below decide the outcome.
    ASSERT_TRUE(Show());
    AdManager* ads = AdManager::SceneInstance();
    RVDatum own{kType, "shop_qzrv"};
    // Differs from `own` in its type alone.
    RVDatum other{kOtherType, "shop_qzrv"};
    for (Event e : c.events) {
      switch (e) {
        case Event::Rewarded:
          ads->onRewardedVideoAdRewarded.Invoke(&own);
          break;
        case Event::Closed:
          ads->onRewardedVideoAdClosed.Invoke(&own);
          break;
        case Event::ShowFailed:
          ads->onRewardedVideoAdShowFailedEvent.Invoke(&own);
          break;
        case Event::OtherRewarded:
          ads->onRewardedVideoAdRewarded.Invoke(&other);
          break;
        case Event::OtherClosed:
          ads->onRewardedVideoAdClosed.Invoke(&other);
          break;
        case Event::OwnerDestroyed:
          // The following events come without a frame in between, so the wait has to fall silent
          // at once and not at the next update.
          engine->Destroy(button->Owner());
          break;
      }
    }
    EXPECT_EQ(rewards, c.rewards);
    EXPECT_EQ(ends, c.ends);
    EXPECT_EQ(wait.Pending(), c.pending);
    // The case of another offer's video ends still pending; without this the next case's Show
    // would be refused.
    wait.Cancel();
    ShutdownEngine();
  }
}

}  // namespace
}  // namespace game
