/*
 * Checks how two kinds of singleton find their instance across scene loads, and what the game
 * event hub reports about its events. The scene-bound kind must be the only one present to be
 * found, while the other keeps its first instance through loads and removes later copies. The
 * build list supplies the scenes: both create a session, so loading the second after the first
 * produces the duplicate.
 */
#include <gtest/gtest.h>

#include "game/core/game_events.h"
#include "game/core/scene_singleton.h"

namespace {

using engine::Engine;

class Manager : public game::SceneSingleton<Manager> {};

class Session : public game::Singleton<Session> {
 public:
  int state = 0;
};

struct SingletonTest : ::testing::Test {
  SingletonTest() : e({.logToConsole = false}), capture(e.GetLog()) {
    e.Registry().Register<Manager>("Manager");
    // LoadScene() takes positions in this list: 0 is "Boot" and 1 is "Level".
    e.Scenes().SetBuildList(
        {{"Boot",
          [](Engine&, engine::Scene& s) { s.CreateObject("Session").AddComponent<Session>(); }},
         {"Level", [](Engine&, engine::Scene& s) {
            s.CreateObject("Manager").AddComponent<Manager>();
            s.CreateObject("Session copy").AddComponent<Session>();
          }}});
  }
  Engine e;
  engine::LogCapture capture;
};

TEST_F(SingletonTest, SceneInstanceWithZeroOneAndTwoComponents) {
  e.Scenes().CreateScene("Test");
  EXPECT_EQ(Manager::SceneInstance(), nullptr);
  EXPECT_TRUE(capture.Errors().empty());

  auto& first = e.CreateGameObject("A").AddComponent<Manager>();
  EXPECT_EQ(Manager::SceneInstance(), &first);

  // Found even while disabled, as long as its object is active.
  first.SetEnabled(false);
  e.Destroy(first);
  e.Step(0.02f);
  auto& again = e.CreateGameObject("B").AddComponent<Manager>();
  again.SetEnabled(false);
  EXPECT_EQ(Manager::SceneInstance(), &again);

  e.CreateGameObject("C").AddComponent<Manager>();
  e.Destroy(again);
  e.Step(0.02f);
  // B is gone by now, so C and D make the two that the error text counts.
  e.CreateGameObject("D").AddComponent<Manager>();
  EXPECT_EQ(Manager::SceneInstance(), nullptr);
  EXPECT_EQ(Manager::SceneInstance(), nullptr);
  auto errors = capture.Errors();
  ASSERT_EQ(errors.size(), 2u);  // logged on every access
  EXPECT_EQ(errors[0], "There is more than one object (2)of type Manager in a scene");
}

TEST_F(SingletonTest, ReloadedSceneGivesItsNewComponent) {
  e.Scenes().LoadScene(1);
  Manager* old = Manager::SceneInstance();
  ASSERT_NE(old, nullptr);
  // A Ref turns false once its component is destroyed. Comparing raw pointers would prove nothing,
  // as the new component may get the old address.
  engine::Ref<Manager> oldRef(old);
  e.Scenes().LoadScene(1);  // a single load replaces the scene
  Manager* fresh = Manager::SceneInstance();
  EXPECT_FALSE(oldRef);
  ASSERT_NE(fresh, nullptr);
}

TEST_F(SingletonTest, SingletonCopiesArrivingWithALaterSceneAreRemoved) {
  e.Scenes().LoadScene(0);
  Session* first = Session::Instance();
  ASSERT_NE(first, nullptr);
  // Marks the first session, as a copy would start with 0.
  first->state = 7;
  engine::Ref<Session> firstRef(first);
  e.Scenes().LoadScene(1);  // single load: the first survives, kept across loads
  EXPECT_TRUE(firstRef);
  EXPECT_EQ(Session::Instance(), first);
  EXPECT_EQ(first->state, 7);
  // The step lets the copy's removal finish before the sessions are counted.
  e.Step(0.02f);
  EXPECT_EQ(e.FindObjectsOfType<Session>().size(), 1u);
  EXPECT_TRUE(Session::DoesInstanceExist());
}

TEST(GameEvents, DeclaresEveryEventInOrderAndTracesRaises) {
  Engine e({.logToConsole = false});
  auto& hub = e.CreateGameObject("Hub").AddComponent<game::GameEvents>();
  const auto& names = game::GameEvents::EventNames();
  // Count and positions pin the order of declaration, so adding an event means updating them.
  // ASSERT stops the test before names[9] if the list is too short.
  ASSERT_EQ(names.size(), 96u);
  EXPECT_EQ(names.front(), "onLevelGenerationStarted");
  EXPECT_EQ(names[9], "onPlayerHitObstacle");
  EXPECT_EQ(names.back(), "onAccessibilityChanged");
  std::vector<std::pair<std::string, std::string>> seen;
  hub.SetTrace([&](const std::string& n, const std::string& a) { seen.emplace_back(n, a); });
  hub.onCharacterUnlocked.Invoke(3);
  hub.onAdsEnabledChanged.Invoke(false);
  hub.onWaterColorChanged.Invoke(game::Color(1, 0, 0, 1));
  hub.onSkinUnlocked.Invoke();  // no listener: nothing happens but the trace
  EXPECT_EQ(seen,
            (std::vector<std::pair<std::string, std::string>>{{"onCharacterUnlocked", "3"},
                                                              {"onAdsEnabledChanged", "false"},
                                                              {"onWaterColorChanged", "[1,0,0,1]"},
                                                              {"onSkinUnlocked", "null"}}));
}

}  // namespace
