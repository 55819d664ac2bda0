/*
 * Checks a spinner that moves a dot in timed steps and reports its turns to listeners. The fixture
 * loads its screen on a bare engine with four steps of 0.25 s to a turn, and the tests then run
 * frames of 1/60 s by hand.
 */
#include "util/example_spinner.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/engine.h"

namespace {

constexpr float kFrame = 1.0f / 60;

struct ExampleSpinnerTest : ::testing::Test {
  ExampleSpinnerTest() {
    engine.screens().Register("loading", [](engine::Screen& s) {
      engine::Node& root = s.CreateRoot("spinner");
      auto& spinner = root.AddComponent<ExampleSpinner>();
      spinner.dot = &root.CreateChild("dot");
      spinner.steps = 4;
      spinner.stepSeconds = 0.25f;
    });
    engine.screens().LoadNow("loading");
  }
  engine::Engine engine;
};

TEST_F(ExampleSpinnerTest, TurnsOnTheRealClockAndReportsEveryTurnWhileConnected) {
  ASSERT_NE(ExampleSpinner::Instance, nullptr);
  std::vector<int> turns;
  // A listener lasts as long as its connection.
  engine::Connection onTurn(ExampleSpinner::Instance->OnTurn, [&](int n) { turns.push_back(n); });
  engine.SetTimeScale(0);  // an open ad stops the game clock; the spinner goes on
  // 121 frames last just over 2 s: 2 / 0.25 = 8 steps, or two turns of four. The extra frame keeps
  // rounding from costing the last step.
  for (int i = 0; i < 121; ++i) engine.Frame(kFrame);
  EXPECT_EQ(ExampleSpinner::Instance->step(), 8);
  EXPECT_EQ(turns, (std::vector<int>{1, 2}));
  const auto dot = engine.FindNode("loading/spinner/dot")->localPosition();
  EXPECT_NEAR(dot.x, 0.5f, 1e-6);
  EXPECT_NEAR(dot.y, 0.0f, 1e-6);

  onTurn.Reset();
  // 182 frames in all pass 3 s, so step 12 ends a third turn with nobody listening.
  for (int i = 0; i < 61; ++i) engine.Frame(kFrame);
  EXPECT_EQ(ExampleSpinner::Instance->step(), 12);
  EXPECT_EQ(turns, (std::vector<int>{1, 2})) << "no report after the connection was reset";
  EXPECT_TRUE(ExampleSpinner::Instance->OnTurn.Empty());
}

TEST_F(ExampleSpinnerTest, InstanceIsClearedWithTheScreen) {
  engine.screens().UnloadAsync("loading");
  engine.Frame(kFrame);
  EXPECT_EQ(ExampleSpinner::Instance, nullptr);
}

}  // namespace
