// The developer code gesture, fed through the input module as a finger would.
#include "game/devtools/dev_code_manager.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/core/game_object.h"
#include "engine/input/input.h"
#include "tests/support/scene_test.h"

namespace game {
namespace {

// An exact binary fraction, so pauses add up to the interval exactly.
constexpr float kStep = 0.125f;
constexpr float kInterval = 0.5f;  // four steps

class DevCodeGestureTest : public test_support::SceneTest {
 protected:
  // A manager watching the given codes (each a list of "Up"/"Down"); counts
  // each code's completions.
  DevCodeManager& Build(const std::vector<nlohmann::json>& codes) {
    nlohmann::json list = nlohmann::json::array();
    for (std::size_t i = 0; i < codes.size(); ++i) {
      const std::string path = "data/devcodes/code" + std::to_string(i);
      Write(path + ".json", nlohmann::json{{"keys", codes[i]}});
      list.push_back({{"devCode", path}});
    }
    Write(
        "templates/devcode_watcher.json",
        nlohmann::json{
            {"name", "Watcher"},
            {"components",
             {{{"type", "DevCodeManager"}, {"maxTimeInterval", kInterval}, {"devCodes", list}}}}});
    ConnectEngine();
    CreateGameScene();
    engine::GameObject* watcher = templates->Instantiate("templates/devcode_watcher");
    EXPECT_NE(watcher, nullptr);
    auto* manager = watcher->GetComponent<DevCodeManager>();
    fired.assign(codes.size(), 0);
    for (std::size_t i = 0; i < codes.size(); ++i) {
      const DevCode* code = assets->Load<DevCode>("data/devcodes/code" + std::to_string(i));
      manager->OnCodeRegistered(code)->AddListener(manager, [this, i] { ++fired[i]; });
    }
    return *manager;
  }

  // A tap at a height given as a fraction of the screen from the top, then
  // `frames` frames until the next tap (the tap's own frame included; the
  // release takes the frame after the press, so at least two).
  void Tap(float fromTop, int frames = 2) {
    auto* input = engine->GetModule<engine::Input>();
    const glm::vec2 screen = input->ScreenSize();
    input->Program().Press({screen.x * 0.5f, screen.y * fromTop});
    input->Program().Release();
    StepFrames(frames, kStep);
  }

  std::vector<int> fired;
};

constexpr float kUp = 0.25f;
constexpr float kDown = 0.75f;
constexpr float kHalf = 0.5f;

TEST_F(DevCodeGestureTest, TapSequencesCompleteCodesAsTheirKeysAndPausesSay) {
  struct TapAt {
    float fromTop;
    int frames;  // frames from this tap to the next
  };
  struct Case {
    const char* name;
    nlohmann::json keys;
    std::vector<TapAt> taps;
    int completions;
  } cases[] = {
      {"unmatched taps in between are ignored",
       {"Up", "Up", "Down"},
       {{kUp, 2}, {kDown, 2}, {kUp, 2}, {kDown, 2}},
       1},
      {"a pause exactly at the interval keeps the code", {"Up", "Down"}, {{kUp, 4}, {kDown, 2}}, 1},
      {"a pause just above the interval restarts it", {"Up", "Down"}, {{kUp, 5}, {kDown, 2}}, 0},
      {"after a restart the code completes from its first key",
       {"Up", "Down"},
       {{kUp, 5}, {kDown, 2}, {kUp, 2}, {kDown, 2}},
       1},
      {"a one-key code fires on every matching tap",
       {"Down"},
       {{kDown, 2}, {kUp, 2}, {kDown, 2}, {kDown, 2}},
       3},
      {"a tap at exactly half the height is Up", {"Up"}, {{kHalf, 2}}, 1},
      {"so it is not Down", {"Down"}, {{kHalf, 2}}, 0},
      {"a code completes and starts again",
       {"Up", "Down"},
       {{kUp, 2}, {kDown, 2}, {kUp, 2}, {kDown, 2}},
       2},
      {"an empty code reads as one Up", nlohmann::json::array(), {{kUp, 2}, {kDown, 2}}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetAssets();
    Build({c.keys});
    StepFrames(1, kStep);
    for (const TapAt& tap : c.taps) Tap(tap.fromTop, tap.frames);
    StepFrames(1, kStep);
    EXPECT_EQ(fired[0], c.completions);
    ShutdownEngine();
  }
}

TEST_F(DevCodeGestureTest, CodesProgressIndependentlyAndCanCompleteOnOneTap) {
  DevCodeManager& manager = Build({{"Up", "Down"}, {"Down"}, {"Up", "Up"}});
  StepFrames(1, kStep);
  Tap(kUp);
  EXPECT_EQ(manager.IndexOfLastKeyRead(0), 0);
  EXPECT_EQ(manager.IndexOfLastKeyRead(2), 0);
  Tap(kDown);  // completes the first two at once; the third waits for its Up
  EXPECT_EQ(fired, (std::vector<int>{1, 1, 0}));
  EXPECT_EQ(manager.IndexOfLastKeyRead(0), -1);
  EXPECT_EQ(manager.IndexOfLastKeyRead(2), 0);
  Tap(kUp);
  EXPECT_EQ(fired, (std::vector<int>{1, 1, 1}));
}

TEST_F(DevCodeGestureTest, ScaledTimeStandsStillWhileTheGameIsPaused) {
  Build({{"Up", "Down"}});
  StepFrames(1, kStep);
  Tap(kUp);
  engine->GetTime().SetTimeScale(0.0f);
  StepFrames(20, kStep);
  Tap(kDown);
  EXPECT_EQ(fired[0], 1);
}

}  // namespace
}  // namespace game

namespace game {
namespace {

TEST_F(DevCodeGestureTest, AnEmptyCodeWarnsInPlayAndIsAContentError) {
  DevCodeManager& manager = Build({nlohmann::json::array(), {"Down"}});
  EXPECT_TRUE(capture->Contains("devtools: the developer code data/devcodes/code0 has no keys"));
  StepFrames(1, kStep);
  Tap(kUp);
  EXPECT_EQ(fired, (std::vector<int>{1, 0}));
  EXPECT_EQ(manager.IndexOfLastKeyRead(1), -1);

  std::vector<engine::AssetError> found;
  for (const engine::AssetError& error : assets->CheckAll())
    if (error.file.rfind("data/devcodes/", 0) == 0) found.push_back(error);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].file, "data/devcodes/code0.json");
  EXPECT_EQ(found[0].jsonPath, "keys");
}

}  // namespace
}  // namespace game
