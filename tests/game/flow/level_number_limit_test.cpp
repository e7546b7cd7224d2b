// A stored level number at the very end of the int range: a win keeps it
// there (no wrap to a negative number, which reads back as level 1), and
// that level still generates and plays.
#include <climits>

#include "tests/game/flow/flow_fixture.h"

namespace flow_test {
namespace {

class LevelNumberLimitTest : public FlowScene {};

TEST_F(LevelNumberLimitTest, AWinAtTheLastLevelNumberStaysThere) {
  Boot();
  Save()->SetCurrentLevel(INT_MAX);
  Save()->SetCurrenSkintLevel(INT_MAX);
  game::LevelManager* first = Manager();
  engine::Ref<game::LevelManager> old(first);
  first->ReloadLevel(true);
  EXPECT_EQ(Save()->CurrentLevel(), INT_MAX);
  EXPECT_EQ(Save()->CurrenSkintLevel(), INT_MAX);
  ASSERT_TRUE(StepUntil([&] { return !old && Manager(); }));
  ASSERT_TRUE(StepUntil([this] { return EnabledPhase() == "MainMenuState"; }));
  EXPECT_EQ(game::LevelGenerator::SceneInstance()->LevelNumber(), INT_MAX);
}

}  // namespace
}  // namespace flow_test
