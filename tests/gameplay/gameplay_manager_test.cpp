// The board: pictures, the marker pool and the hint fade, on the real gameplay screen's
// board (the level controller is there too; these tests call the board directly, as the
// controller does).
#include "gameplay/gameplay_manager.h"

#include "gameplay_fixture.h"

namespace gameplay_test {
namespace {

// Each test starts after the first frame, with the eight-marker level already loaded, so the pool
// holds eight entries before a test calls Setup. Row takes only the positions from RowLevel:
// Row(12) gives eight markers at y = 3 and four more at y = 2.
struct GameplayBoardTest : GameplayScreenFixture {
  void SetUp() override { Open({RowLevel("first", 8)}); }
  std::vector<Vec2> Row(int count) { return RowLevel("x", count).positions; }
  GameplayManager& board() { return *g.board; }
};

TEST_F(GameplayBoardTest, SetupReusesThePoolInOrderAndGrowsItOnlyWhenNeeded) {
  ASSERT_EQ(board().points.size(), 8u);
  const std::vector<engine::Image*> firstEight = board().points;

  board().Setup(Row(12), {"q12", 8, 8}, {"a12", 8, 8});
  ASSERT_EQ(board().points.size(), 12u);
  // Compares pointers, so the first eight entries must be the same objects at the same index. The
  // size check above keeps this three-iterator form within bounds.
  EXPECT_TRUE(std::equal(firstEight.begin(), firstEight.end(), board().points.begin()));
  EXPECT_EQ(board().currentPoints, board().points);  // position i gets pool entry i
  const auto row = Row(12);
  for (std::size_t i = 0; i < 12; ++i) {
    const engine::Node& n = board().points[i]->node();
    EXPECT_TRUE(n.activeSelf());
    EXPECT_EQ(n.parent(), board().pointHolder);
    EXPECT_EQ(n.localPosition(), (engine::Vec3{row[i].x, row[i].y, 0}));
    EXPECT_EQ(board().points[i]->alpha(), 0.0f);
  }

  board().Setup(Row(3), {"q3", 8, 8}, {"a3", 8, 8});
  EXPECT_EQ(board().points.size(), 12u);
  ASSERT_EQ(board().currentPoints.size(), 3u);
  for (std::size_t i = 0; i < 12; ++i) {
    // Shrinking keeps entries 3 to 11 in the pool and only deactivates them.
    EXPECT_EQ(board().points[i]->node().activeSelf(), i < 3) << i;
    if (i < 3) {
      EXPECT_EQ(board().currentPoints[i], board().points[i]);
    }
  }
}

TEST_F(GameplayBoardTest, SetupWithNoPositionsClearsTheBoardAndShowsTheQuestion) {
  // Starts from the answer picture, so the checks below show that Setup itself switches back to
  // the question.
  board().ShowAnswerImage(true);
  board().Setup({}, {"empty_q", 8, 8}, {"empty_a", 8, 8});
  EXPECT_TRUE(board().currentPoints.empty());
  EXPECT_EQ(ShownMarkers(), 0);
  for (auto* m : board().points) EXPECT_FALSE(m->node().activeSelf());
  EXPECT_TRUE(board().questionImage->node().activeSelf());
  EXPECT_FALSE(board().answerImage->node().activeSelf());
  EXPECT_EQ(board().questionImage->sprite.name, "empty_q");
  EXPECT_EQ(board().answerImage->sprite.name, "empty_a");
}

TEST_F(GameplayBoardTest, AnswerAndQuestionSwapBackAndForth) {
  board().ShowAnswerImage(true);
  EXPECT_TRUE(board().answerImage->node().activeSelf());
  EXPECT_FALSE(board().questionImage->node().activeSelf());
  board().ShowAnswerImage(false);
  EXPECT_FALSE(board().answerImage->node().activeSelf());
  EXPECT_TRUE(board().questionImage->node().activeSelf());
}

TEST_F(GameplayBoardTest, TouchedMarkersStayInTheLevelAndComeBackWithTheirHint) {
  // Touch three markers in a stroke, then hint while they are hidden.
  host.input.Down(ToScreen(Marker(0)));
  host.Frame();
  // Jumps from marker 0 to marker 2 with no frame on marker 1. Five shown out of eight means
  // marker 1 was touched on the way.
  host.input.Move(ToScreen(Marker(2)));
  host.Frame();
  EXPECT_EQ(ShownMarkers(), 5);
  EXPECT_EQ(board().currentPoints.size(), 8u);

  board().ShowHint();
  host.Seconds(0.05f);
  const float midway = board().currentPoints[4]->alpha();
  EXPECT_GT(midway, 0.0f);
  EXPECT_LT(midway, 1.0f);
  host.Seconds(0.05f);
  for (auto* m : board().currentPoints) EXPECT_EQ(m->alpha(), 1.0f);  // hidden ones too

  board().ActiveCurrentPoints();
  EXPECT_EQ(ShownMarkers(), 8);
  for (auto* m : board().currentPoints) EXPECT_EQ(m->alpha(), 1.0f);  // alpha untouched
  host.input.Up();
  host.Frame();
}

TEST_F(GameplayBoardTest, DeactivateHidesTheWholePoolAndMakesItInvisible) {
  board().Setup(Row(12), {}, {});
  board().ShowHint();
  host.Seconds(0.2f);
  // Entries 4 to 11 leave currentPoints here, so the loop below must walk the whole pool to reach
  // them.
  board().Setup(Row(4), {}, {});
  board().DeactivateAllPoints();
  EXPECT_TRUE(board().currentPoints.empty());
  for (auto* m : board().points) {
    EXPECT_FALSE(m->node().activeSelf());
    EXPECT_EQ(m->alpha(), 0.0f);
  }
}

TEST_F(GameplayBoardTest, ATemplateWithoutAnImageIsRefused) {
  board().pointTemplate = [](engine::Node& parent) -> engine::Node& {
    return parent.CreateChild("NoImage");
  };
  // Nine is the smallest count that needs a new entry from the template. The rejected entry must
  // not stay in the pool, so its size is still eight.
  EXPECT_THROW(board().Setup(Row(9), {}, {}), std::logic_error);
  EXPECT_EQ(board().points.size(), 8u);
}

}  // namespace
}  // namespace gameplay_test
