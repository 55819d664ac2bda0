// The new player's guide on the real gameplay screen: shown on a fresh install, faded out by
// the first stroke, shown again on the next visit while no level is solved, and never again
// once one is (the preference remembers it).
#include "gameplay/first_level_guide.h"

#include "gameplay_fixture.h"

namespace gameplay_test {
namespace {

struct FirstLevelGuideTest : GameplayScreenFixture {
  void Reopen() {
    host.engine.screens().UnloadAsync(app::kGameplayScreen);
    host.Frames(2);
    host.engine.screens().LoadNow(app::kGameplayScreen);
    host.Frame();
  }
};

TEST_F(FirstLevelGuideTest, ShownUntilTheFirstStrokeAndAgainUntilALevelIsSolved) {
  const std::vector<LevelData> levels{RowLevel("a", 4), RowLevel("b", 4)};
  Open(levels);
  ASSERT_NE(g.guide, nullptr);
  EXPECT_TRUE(g.guide->shown());
  EXPECT_EQ(g.guide->label->text, "Draw the missing part in one stroke");

  StrokeThrough(0, 1);  // a miss
  host.Seconds(0.6f);
  EXPECT_FALSE(g.guide->shown()) << "faded out after the first stroke";
  EXPECT_FALSE(g.guide->done());

  Reopen();  // back from the lobby, or the next run: still nothing solved
  EXPECT_TRUE(g.guide->shown());

  StrokeThrough(0, 3);  // solves
  host.Seconds(0.6f);
  EXPECT_FALSE(g.guide->shown());
  EXPECT_TRUE(g.guide->done());

  host.Seconds(1.0f);
  ASSERT_TRUE(g.hud->nextButton->Click());
  host.Frame();
  EXPECT_FALSE(g.guide->shown()) << "the next level has no guide";
  EXPECT_EQ(Pref(FirstLevelGuide::kDoneKey, 0), 1) << "stored with the next level's load";
  host.prefs().SetInt("game_level", 1);  // progress reset by hand: the guide stays over
  host.prefs().SetInt("current_level", 0);
  Reopen();
  EXPECT_FALSE(g.guide->shown()) << "nor any later visit";
}

}  // namespace
}  // namespace gameplay_test
