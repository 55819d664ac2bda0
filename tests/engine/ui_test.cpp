// UI element state: click rules of buttons, and fades that set an alpha at once.
#include "engine/ui.h"

#include <gtest/gtest.h>

#include "backends/headless/headless_host.h"

namespace engine {
namespace {

struct UiFixture : ::testing::Test {
  UiFixture() {
    host.engine.screens().Register("ui", [](Screen&) {});
    screen = &host.engine.screens().LoadNow("ui");
  }
  backends::headless::HeadlessHost host;
  Screen* screen = nullptr;
};

TEST_F(UiFixture, AButtonIgnoresClicksWhileHiddenDisabledOrUnderADisabledGroup) {
  Node& panel = screen->CreateRoot("panel");
  auto& group = panel.AddComponent<UIGroup>();
  Node& node = panel.CreateChild("hint");
  auto& button = node.AddComponent<Button>();
  int clicks = 0;
  button.onClick.Subscribe([&] { ++clicks; });

  struct Case {
    const char* what;
    bool shown, interactable, groupInteractable;
    int expected;
  };
  const Case cases[] = {
      {"shown and interactable", true, true, true, 1},
      {"hidden", false, true, true, 0},
      {"not interactable", true, false, true, 0},
      {"under a group that is not interactable", true, true, false, 0},
  };
  for (const auto& c : cases) {
    clicks = 0;
    node.SetActive(c.shown);
    button.interactable = c.interactable;
    group.interactable = c.groupInteractable;
    EXPECT_EQ(button.Click(), c.expected == 1) << c.what;
    EXPECT_EQ(clicks, c.expected) << c.what;
  }
}

TEST_F(UiFixture, AFadeAtOnceEndsAFadeStillRunningOnTheSameElement) {
  Node& marker = screen->CreateRoot("marker");
  auto& image = marker.AddComponent<Image>();
  image.SetAlpha(0);
  Fade(image, 1, 0.1f);  // the hint fades the marker in ...
  host.Frame();
  EXPECT_GT(image.alpha(), 0);
  Fade(image, 0, 0);  // ... and the next level sets it invisible at once
  EXPECT_EQ(image.alpha(), 0);
  host.Frames(10);
  EXPECT_EQ(image.alpha(), 0);
}

TEST_F(UiFixture, NodeTweensAreKilledWithTheNode) {
  Node& n = screen->CreateRoot("next");
  Scale(n, 2, 1.0f);
  EXPECT_TRUE(host.engine.tweens().IsTweening(&n));
  n.Destroy();
  EXPECT_FALSE(host.engine.tweens().IsTweening(&n));
  host.Frames(3);  // nothing writes into the freed node
}

}  // namespace
}  // namespace engine
