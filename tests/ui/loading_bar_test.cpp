// The loading display over a real screen change: shown from the controller's start, its fill
// as wide as each count says, hidden at completion; and gone quietly with its screen.
#include "ui/loading_bar.h"

#include <gtest/gtest.h>

#include <vector>

#include "backends/headless/headless_host.h"
#include "engine/ui.h"
#include "scenes/scene_controller.h"

namespace {

// Puts a scene controller and the loading bar on one "System" screen, with "Content" as the screen
// to load. The bar sits on the holder, while the panel it is given is a child of that holder, with
// the fill and the label text beneath or on it. The node pointers belong to the screen and are
// invalid once "System" is unloaded.
struct UiLoadingBarTest : ::testing::Test {
  UiLoadingBarTest() {
    auto& screens = host.engine.screens();
    screens.Register("Content", [](engine::Screen& s) { s.CreateRoot("Content"); });
    screens.Register("System", [this](engine::Screen& s) {
      engine::Node& root = s.CreateRoot("System");
      auto& controller = root.AddComponent<SceneController>();
      controller.sceneData.sceneInfoList = {{SceneType::GAMEPLAY, "Content"}};
      engine::Node& holder = root.CreateChild("Loading");
      panel = &holder.CreateChild("Panel");
      fill = &panel->CreateChild("Fill");
      fill->SetSize({0, 0.4f});
      auto& bar = holder.AddComponent<LoadingBar>();
      bar.panel = panel;
      bar.fill = fill;
      bar.label = &panel->AddComponent<engine::Text>();
      // With a full width of 6, a count of 50 must give a fill 3 wide.
      bar.fullWidth = 6;
    });
    screens.LoadNow("System");
    host.Frame();
  }

  backends::headless::HeadlessHost host;
  engine::Node* panel = nullptr;
  engine::Node* fill = nullptr;
};

TEST_F(UiLoadingBarTest, ShownFromStartToCompleteWithTheFillFollowingEveryCount) {
  LoadingBar& bar = *LoadingBar::Instance;
  EXPECT_FALSE(bar.shown());
  std::vector<int> counts;
  engine::Connection recorder(SceneController::onProgressEvent,
                              [&](int v) { counts.push_back(v); });

  SceneController::LoadScene(SceneType::GAMEPLAY);
  // Checked before any frame has run: the bar reacts to the start event inside the LoadScene call.
  EXPECT_TRUE(bar.shown());
  EXPECT_EQ(fill->size().x, 0);
  EXPECT_FLOAT_EQ(fill->size().y, 0.4f);  // only the width follows the count
  bool completed = false;
  // The limit of 200 frames turns a load that never finishes into a failed check instead of an
  // endless test.
  for (int frame = 0; frame < 200 && !completed; ++frame) {
    host.Frame();
    // If the content counted as loaded while the bar was still shown, the loop would end and the
    // hidden check below would fail, so the bar has to be gone by that frame.
    completed = host.engine.screens().IsLoaded("Content");
    if (!bar.shown()) break;
    ASSERT_FALSE(counts.empty());
    EXPECT_EQ(bar.progress(), counts.back());
    EXPECT_FLOAT_EQ(fill->size().x, 6.0f * counts.back() / 100);
    if (counts.back() == 50) {
      EXPECT_FLOAT_EQ(fill->size().x, 3);
      EXPECT_EQ(panel->GetComponent<engine::Text>()->text, "50%");
    }
  }
  recorder.Reset();
  EXPECT_FALSE(bar.shown());
  EXPECT_EQ(bar.progress(), 100);
  EXPECT_FLOAT_EQ(fill->size().x, 6);
  // The percentages 0 to 100 are 101 values, so 102 reports within that range repeat at least one;
  // listeners must accept the same count twice.
  ASSERT_EQ(counts.size(), 102u);
  host.Frames(3);
  EXPECT_TRUE(host.engine.screens().IsLoaded("Content"));
}

TEST_F(UiLoadingBarTest, LeavesTheControllerEventsWhenDestroyed) {
  // These events are static and shared, so the test compares with the counts taken here rather
  // than assuming that the bar is the sole listener.
  const std::size_t start = SceneController::onStartEvent.Count();
  const std::size_t progress = SceneController::onProgressEvent.Count();
  const std::size_t complete = SceneController::onCompleteEvent.Count();
  host.engine.screens().UnloadAsync("System");
  // Unloading is asynchronous and takes effect during these frames, not in the call.
  host.Frames(2);
  EXPECT_EQ(LoadingBar::Instance, nullptr);
  // Exactly one listener fewer on each of the three events: the bar removes its own connections
  // and disturbs no others.
  EXPECT_EQ(SceneController::onStartEvent.Count(), start - 1);
  EXPECT_EQ(SceneController::onProgressEvent.Count(), progress - 1);
  EXPECT_EQ(SceneController::onCompleteEvent.Count(), complete - 1);

  // A screen change by another controller reaches nothing freed.
  host.engine.screens().Register("Again", [](engine::Screen& s) {
    auto& controller = s.CreateRoot("Again").AddComponent<SceneController>();
    controller.sceneData.sceneInfoList = {{SceneType::GAMEPLAY, "Content"}};
  });
  host.engine.screens().LoadNow("Again");
  host.Frame();
  int completed = 0;
  engine::Connection onComplete(SceneController::onCompleteEvent, [&] { ++completed; });
  // LoadScene is static and "System" is gone, so the controller of the "Again" screen has to carry
  // out this change.
  SceneController::LoadScene(SceneType::GAMEPLAY);
  for (int frame = 0; frame < 200 && completed == 0; ++frame) host.Frame();
  EXPECT_EQ(completed, 1);
}

}  // namespace
