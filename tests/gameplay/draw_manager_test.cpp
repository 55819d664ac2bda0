// Drawing input on the headless engine: a camera, the cursor body, the manager with its line
// template, and a few resting bodies for the cursor to touch. Everything goes through the
// pointer, the frame and the contact detector.
#include "gameplay/draw_manager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gameplay/draw_cursor.h"
#include "gameplay/draw_line.h"
#include "engine/camera.h"
#include "engine/collider.h"
#include "backends/headless/headless_host.h"
#include "engine/ui.h"

namespace {

using engine::Vec2;

constexpr engine::Vec3 kCursorHome{0, 5, 0};  // away from the bodies

engine::Node& MakeLine(engine::Node& parent) {
  engine::Node& node = parent.CreateChild("Line");
  auto& polyline = node.AddComponent<engine::Polyline>();
  node.AddComponent<DrawLine>().lineRenderer = &polyline;
  return node;
}

struct GameplayDrawTest : ::testing::Test {
  explicit GameplayDrawTest(bool withCamera = true) {
    host.engine.screens().Register("Draw", [this, withCamera](engine::Screen& s) {
      camera = &s.CreateRoot("Camera").AddComponent<engine::Camera>(8.0f);
      for (int i = 0; i < 3; ++i) {
        engine::Node& body = s.CreateRoot("Body" + std::to_string(i));
        body.SetLocalPosition({-2.0f + 2.0f * i, 0, 0});
        body.AddComponent<engine::CircleCollider>(0.25f, false);
      }
      engine::Node& cursorNode = s.CreateRoot("Cursor");
      cursorNode.SetActive(false);
      cursorNode.SetLocalPosition(kCursorHome);
      cursorNode.AddComponent<engine::CircleCollider>(0.1f, true);
      cursor = &cursorNode.AddComponent<DrawCursor>();
      draw = &s.CreateRoot("Draw").AddComponent<DrawManager>();
      draw->mainCamera = withCamera ? camera : nullptr;
      draw->drawCursor = cursor;
      draw->drawLineTemplate = MakeLine;
    });
    host.engine.screens().LoadNow("Draw");
    host.Frame();  // start: the line instance is made
    draw->OnDrawStartEvent.Subscribe([this] { Record("start"); });
    draw->OnDrawEndEvent.Subscribe([this] { Record("end"); });
    draw->OnCursorEnterEvent.Subscribe([this](engine::Node& n) { Record("enter " + n.name()); });
  }

  void Record(std::string what) {
    events.push_back(what + "@" + std::to_string(host.engine.frameCount()));
  }
  Vec2 Screen(Vec2 world) const {
    const engine::Vec3 s = camera->WorldToScreenPoint({world.x, world.y, 0});
    return {s.x, s.y};
  }
  void Down(Vec2 world) {
    host.input.Down(Screen(world));
    host.Frame();
  }
  void Move(Vec2 world) {
    host.input.Move(Screen(world));
    host.Frame();
  }
  void Up() {
    host.input.Up();
    host.Frame();
  }
  std::string At(const char* what, int framesAgo = 0) const {
    return std::string(what) + "@" + std::to_string(host.engine.frameCount() - framesAgo);
  }
  bool CursorShown() const { return cursor->node().activeSelf(); }
  bool LineShown() const { return draw->lineObject()->activeSelf(); }
  std::size_t Points() const { return draw->currentLine->drawPoints.size(); }
  Vec2 CursorAt() const { return cursor->node().WorldPosition().xy(); }

  backends::headless::HeadlessHost host;
  engine::Camera* camera = nullptr;
  DrawCursor* cursor = nullptr;
  DrawManager* draw = nullptr;
  std::vector<std::string> events;
};

void ExpectNear(Vec2 a, Vec2 b) {
  EXPECT_NEAR(a.x, b.x, 1e-4f);
  EXPECT_NEAR(a.y, b.y, 1e-4f);
}

TEST_F(GameplayDrawTest, StartMakesOneHiddenLineAndLeavesTheCursorAlone) {
  ASSERT_NE(draw->currentLine, nullptr);
  EXPECT_EQ(draw->lineObject()->parent(), &draw->node());
  EXPECT_FALSE(LineShown());
  EXPECT_EQ(draw->currentLine->lineRenderer->positionCount(), 0);
  EXPECT_FALSE(CursorShown());  // as the scene data left it
}

TEST_F(GameplayDrawTest, AStrokeRaisesStartAndEndAroundTheRecordedLine) {
  draw->SetActive(true);
  std::size_t pointsAtEnd = 0;
  bool lineShownAtEnd = false;
  draw->OnDrawEndEvent.Subscribe([&] {
    pointsAtEnd = Points();
    lineShownAtEnd = LineShown();
  });

  Down({-3, 1});
  EXPECT_EQ(events, (std::vector<std::string>{At("start")}));
  // UpdateLine runs twice in the down frame; the second is at distance 0.
  EXPECT_EQ(Points(), 1u);
  EXPECT_TRUE(CursorShown());
  EXPECT_TRUE(LineShown());
  ExpectNear(CursorAt(), {-3, 1});

  Move({-2.5f, 1});
  Move({-2, 1});
  EXPECT_EQ(Points(), 3u);
  const auto& renderer = *draw->currentLine->lineRenderer;
  ASSERT_EQ(renderer.positionCount(), 3);
  for (int i = 0; i < 3; ++i) {
    const Vec2 p = draw->currentLine->drawPoints[i];
    EXPECT_EQ(renderer.GetPosition(i), (engine::Vec3{p.x, p.y, 0}));
  }

  Up();
  EXPECT_EQ(events.back(), At("end"));
  EXPECT_EQ(pointsAtEnd, 3u);  // the end event still sees the finished stroke
  EXPECT_TRUE(lineShownAtEnd);
  EXPECT_EQ(Points(), 0u);
  EXPECT_EQ(renderer.positionCount(), 0);
  EXPECT_FALSE(LineShown());
  EXPECT_FALSE(CursorShown());
}

TEST_F(GameplayDrawTest, PressAndReleaseInOneFrameRaisesStartThenEnd) {
  draw->SetActive(true);
  host.input.Down(Screen({0, 3}));
  host.input.Up();
  host.Frame();
  EXPECT_EQ(events, (std::vector<std::string>{At("start"), At("end")}));
  EXPECT_EQ(Points(), 0u);
  EXPECT_FALSE(LineShown());
  EXPECT_FALSE(CursorShown());
}

TEST_F(GameplayDrawTest, InactiveIgnoresThePointerEntirely) {
  Down({-2, 0});  // over a body
  Move({2, 0});
  Up();
  EXPECT_TRUE(events.empty());
  EXPECT_FALSE(CursorShown());
  ExpectNear(CursorAt(), kCursorHome.xy());  // never moved
  EXPECT_EQ(Points(), 0u);
}

TEST_F(GameplayDrawTest, SetActiveTrueKeepsTheCursorHiddenUntilTheNextPress) {
  cursor->node().SetActive(true);  // the scene data may leave it shown
  draw->SetActive(true);
  EXPECT_FALSE(CursorShown());
  host.Frames(3);
  EXPECT_FALSE(CursorShown());
  Down({1, 1});
  EXPECT_TRUE(CursorShown());
}

TEST_F(GameplayDrawTest, SetActiveFalseMidStrokeHidesOnlyTheCursor) {
  draw->SetActive(true);
  Down({-3, 2});
  Move({-2, 2});
  Move({-1, 2});
  draw->SetActive(false);
  EXPECT_FALSE(CursorShown());
  EXPECT_TRUE(LineShown());
  Move({0, 2});
  Up();
  EXPECT_EQ(events, (std::vector<std::string>{At("start", 4)}));  // no end for this stroke
  EXPECT_EQ(Points(), 3u);
  EXPECT_TRUE(LineShown());

  // The next stroke clears it, and its start is raised before the old line is cleared.
  draw->SetActive(true);
  std::size_t pointsAtStart = 0;
  draw->OnDrawStartEvent.Subscribe([&] { pointsAtStart = Points(); });
  Down({3, 3});
  EXPECT_EQ(pointsAtStart, 3u);
  EXPECT_EQ(Points(), 1u);
  ExpectNear(draw->currentLine->drawPoints[0], {3, 3});
}

TEST_F(GameplayDrawTest, CursorMovesEveryFrameEvenWhenTheLineRecordsNothing) {
  draw->SetActive(true);
  Down({1, 1});
  Move({1.05f, 1});
  EXPECT_EQ(Points(), 1u);
  ExpectNear(CursorAt(), {1.05f, 1});
}

TEST_F(GameplayDrawTest, SlowMovementRecordsOnceItAddsUpBeyondTheSpacing) {
  draw->SetActive(true);
  Down({0, 3});
  std::vector<std::size_t> counts;
  for (int i = 1; i <= 6; ++i) {
    Move({0.04f * i, 3});
    counts.push_back(Points());
  }
  // 0.04, 0.08 stay within 0.1 of the first point; 0.12 is beyond it; then from 0.12 on.
  EXPECT_EQ(counts, (std::vector<std::size_t>{1, 1, 2, 2, 2, 3}));
}

TEST_F(GameplayDrawTest, TouchingTwoBodiesInOneFrameReportsBoth) {
  draw->SetActive(true);
  Down({-3, 0});
  Move({1, 0});  // one frame's path passes over Body0 and Body1
  EXPECT_EQ(events,
            (std::vector<std::string>{At("start", 1), At("enter Body0"), At("enter Body1")}));
  Move({1.2f, 0});  // still touching: nothing begins again
  EXPECT_EQ(events.size(), 3u);
}

TEST_F(GameplayDrawTest, PressingOnABodyReportsItInThatFrame) {
  draw->SetActive(true);
  Down({2, 0.2f});
  EXPECT_EQ(events, (std::vector<std::string>{At("start"), At("enter Body2")}));
}

struct GameplayDrawNoCameraTest : GameplayDrawTest {
  GameplayDrawNoCameraTest() : GameplayDrawTest(false) {}
};

TEST_F(GameplayDrawNoCameraTest, WithoutACameraNothingMovesButEventsStillCome) {
  draw->SetActive(true);
  Down({-2, 0});
  Move({2, 0});
  Up();
  EXPECT_EQ(events, (std::vector<std::string>{At("start", 2), At("end")}));
  ExpectNear(CursorAt(), kCursorHome.xy());
  EXPECT_EQ(Points(), 0u);
}

// The spacing rule itself, on exact positions.
TEST(GameplayDrawLineTest, RecordsOnlyBeyondTheSpacingFromTheLastRecordedPoint) {
  backends::headless::HeadlessHost host;
  host.engine.screens().Register("L", [](engine::Screen& s) { MakeLine(s.CreateRoot("Root")); });
  host.engine.screens().LoadNow("L");
  auto* line = host.engine.FindNode("L/Root/Line")->GetComponent<DrawLine>();
  struct Case {
    Vec2 offer;
    bool recorded;
  };
  const Case cases[] = {
      {{0, 0}, true},                                  // the first point of a stroke always
      {{0.1f, 0}, false},                              // exactly the spacing is not enough
      {{0, 0.1f}, false},    {{0.06f, 0.08f}, false},  // 0.1 along a diagonal
      {{0.1001f, 0}, true},                            // slightly more is
      {{0.1501f, 0}, false},  // measured from the last recorded point, not the last offer
      {{0.2002f, 0}, true},
  };
  std::size_t expected = 0;
  for (const Case& c : cases) {
    line->UpdateLine(c.offer);
    expected += c.recorded;
    EXPECT_EQ(line->drawPoints.size(), expected) << c.offer.x << "," << c.offer.y;
    EXPECT_EQ(line->lineRenderer->positionCount(), static_cast<int>(expected));
  }
  line->SetPoint({0.2002f, 0});  // unconditional
  EXPECT_EQ(line->drawPoints.size(), expected + 1);
  line->ResetLine();
  EXPECT_TRUE(line->drawPoints.empty());
  EXPECT_EQ(line->lineRenderer->positionCount(), 0);
}

}  // namespace
