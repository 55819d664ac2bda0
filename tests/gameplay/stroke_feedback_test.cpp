// The board's answer to a stroke that does not solve, on the real gameplay screen with a toast
// beside it: the "Almost!" toast for a close stroke, a short shake that ends where it began,
// and nothing of it for a stroke that solves.
#include "gameplay/stroke_feedback.h"

#include <string>
#include <vector>

#include "gameplay_fixture.h"
#include "ui/toast_message.h"

namespace gameplay_test {
namespace {

struct StrokeFeedbackTest : GameplayScreenFixture {
  StrokeFeedbackTest() {
    host.engine.screens().Register("System", [](engine::Screen& s) {
      engine::Node& root = s.CreateRoot("System");
      engine::Node& panel = root.CreateChild("Toast");
      auto& toast = root.AddComponent<ToastMessage>();
      toast.holder = &panel;
      toast.canvasGroup = &panel.AddComponent<engine::UIGroup>();
      toast.messageText = &panel.AddComponent<engine::Text>();
    });
    host.engine.screens().LoadNow("System");
  }
  void OnToast(const std::string& text) { toasts.push_back(text); }
  std::vector<std::string> toasts;
  engine::Connection onToast{
      ToastMessage::OnShown,
      engine::Delegate<void(const std::string&)>::Bind<&StrokeFeedbackTest::OnToast>(this)};
};

TEST(StrokeFeedbackRule, CloseMeansFortyPercentUpToHalf) {
  struct Case {
    int touched, total;
    bool almost;
  };
  const Case cases[] = {{0, 10, false}, {3, 10, false}, {4, 10, true}, {5, 10, true},
                        {6, 10, false}, {1, 2, true},   {2, 5, true},  {1, 3, false},
                        {3, 7, true},   {4, 7, false},  {0, 0, false}, {1, 1, false}};
  for (const Case& c : cases)
    EXPECT_EQ(StrokeFeedback::IsAlmost(c.touched, c.total), c.almost)
        << c.touched << " of " << c.total;
}

// Played through the pointer: 40 % and 50 % of ten markers show "Almost!", 30 % does not, and
// a stroke over more than half solves the level with no toast at all.
TEST_F(StrokeFeedbackTest, AlmostToastForFortyAndFiftyPercentNotForMoreThanHalf) {
  Open({RowLevel("ten", 10), RowLevel("next", 10)});
  struct Case {
    int touched;
    std::vector<std::string> toasts;
    bool solved;
  };
  const Case cases[] = {
      {3, {}, false}, {4, {"Almost!"}, false}, {5, {"Almost!"}, false}, {6, {}, true}};
  int misses = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.touched) + " of 10");
    toasts.clear();
    StrokeThrough(0, c.touched);
    EXPECT_EQ(toasts, c.toasts);
    EXPECT_EQ(Answered(), c.solved);
    misses += !c.solved;
    EXPECT_EQ(g.feedback->misses(), misses);
  }
}

// The shake starts with the stroke's end, moves the whole board sideways, never further than
// its distance, and is over (back at rest) within 0.3 s.
TEST_F(StrokeFeedbackTest, MissShakesTheBoardBrieflyAndPutsItBack) {
  Open({RowLevel("ten", 10)});
  engine::Node& board = g.board->node();
  const engine::Vec3 rest = board.localPosition();
  StrokeThrough(0, 2);
  float widest = 0;
  int framesMoving = 0;
  for (int i = 0; i < 30; ++i) {
    const float dx = board.localPosition().x - rest.x;
    widest = std::max(widest, std::abs(dx));
    framesMoving += dx != 0;
    EXPECT_EQ(board.localPosition().y, rest.y);
    host.Frame();
  }
  EXPECT_GT(widest, 0.05f);
  EXPECT_LE(widest, g.feedback->shakeDistance + 1e-4f);
  EXPECT_LE(framesMoving, 18);  // 0.3 s of frames at most
  EXPECT_EQ(board.localPosition(), rest);
  EXPECT_TRUE(toasts.empty());  // 2 of 10 is not close
}

TEST_F(StrokeFeedbackTest, SolvingStrokeDoesNotShake) {
  Open({RowLevel("four", 4), RowLevel("next", 4)});
  engine::Node& board = g.board->node();
  const engine::Vec3 rest = board.localPosition();
  StrokeThrough(0, 3);
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(board.localPosition(), rest);
    host.Frame();
  }
  EXPECT_EQ(g.feedback->misses(), 0);
}

}  // namespace
}  // namespace gameplay_test
