// Presses on buttons, in the engine's frame on the headless host: the click rule (down and up
// on the same button), the press taken out of what the components see, the topmost button and
// the groups that let the pointer through, the rectangle's centre a tap aims at, and a click
// whose listener takes the button away.
#include "engine/pointer_buttons.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "backends/headless/headless_host.h"
#include "engine/camera.h"
#include "engine/scene_layout.h"
#include "engine/ui.h"

namespace engine {
namespace {

struct PointerProbe : Component {
  std::vector<std::tuple<bool, bool, bool>> seen;  // down, held, up
  void Update() override {
    const PointerState& p = engine().input().pointer;
    if (p.down || p.held || p.up) seen.emplace_back(p.down, p.held, p.up);
  }
};

// A camera of half height 8 on the 540 x 960 display (60 pixels a unit, origin in the middle),
// a probe of what components see, and one button 3 x 1.2 units at (0, -6): pixels 180..360 by
// 84..156.
struct PointerButtonsTest : ::testing::Test {
  PointerButtonsTest() {
    host.engine.screens().Register("s", [this](Screen& s) {
      s.CreateRoot("Camera").AddComponent<Camera>(8.0f);
      probe = &s.CreateRoot("Probe").AddComponent<PointerProbe>();
      button = &AddButton(s.CreateRoot("Buttons"), {0, -6, 0}, clicks);
    });
    host.engine.screens().LoadNow("s");
    host.Frame();
  }
  Button& AddButton(Node& parent, Vec3 at, int& counter) {
    Node& node = parent.CreateChild("Button");
    node.SetLocalPosition(at);
    node.SetSize({3, 1.2f});
    auto& b = node.AddComponent<Button>();
    b.onClick.Subscribe([&counter] { ++counter; });
    return b;
  }
  void Press(Vec2 down, Vec2 up) {
    host.input.Down(down);
    host.Frame();
    host.input.Move(up);
    host.Frame();
    host.input.Up();
    host.Frame();
  }

  backends::headless::HeadlessHost host;
  PointerProbe* probe = nullptr;
  Button* button = nullptr;
  int clicks = 0;
};

TEST_F(PointerButtonsTest, AClickIsDownAndUpOnTheSameButtonAndThePressIsTheButtonsAlone) {
  const struct {
    Vec2 down, up;
    int clicks;
    bool componentsSeeIt;
  } cases[] = {
      {{270, 120}, {270, 120}, 1, false},  // a tap
      {{190, 90}, {350, 150}, 1, false},   // a press that moves but stays on it
      {{270, 120}, {270, 300}, 0, false},  // slid off: still the button's press, no click
      {{270, 300}, {270, 120}, 0, true},   // slid on: the board's stroke, no click
      {{170, 120}, {170, 120}, 0, true},   // beside it
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.down.x << "," << c.down.y << " -> " << c.up.x << "," << c.up.y);
    clicks = 0;
    probe->seen.clear();
    Press(c.down, c.up);
    EXPECT_EQ(clicks, c.clicks);
    EXPECT_FALSE(host.engine.pointerButtons().pressing());
    if (c.componentsSeeIt)
      EXPECT_EQ(probe->seen, (std::vector<std::tuple<bool, bool, bool>>{
                                 {true, true, false}, {false, true, false}, {false, false, true}}));
    else
      EXPECT_TRUE(probe->seen.empty());
  }

  // Down and up within one frame click as well, and nobody else sees them.
  probe->seen.clear();
  host.input.Down({270, 120});
  host.input.Up();
  host.Frame();
  EXPECT_EQ(clicks, 1);
  EXPECT_TRUE(probe->seen.empty());
}

TEST_F(PointerButtonsTest, AButtonThatIgnoresTheClickStillTakesThePressAHiddenOneNeither) {
  button->interactable = false;
  Press({270, 120}, {270, 120});
  EXPECT_EQ(clicks, 0);
  EXPECT_TRUE(probe->seen.empty());

  button->interactable = true;
  button->node().SetActive(false);
  Press({270, 120}, {270, 120});
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(probe->seen.size(), 3u);  // nothing there: the press is the board's
}

TEST_F(PointerButtonsTest, TheTopmostButtonTakesItAndAGroupThatLetsRaysThroughIsPassedOver) {
  int upper = 0;
  Button& top = AddButton(*host.engine.FindNode("s/Buttons"), {0, -6, 0}, upper);
  host.Frame();
  EXPECT_EQ(PointerButtons::ButtonAt(host.engine, {270, 120}), &top);
  Press({270, 120}, {270, 120});
  EXPECT_EQ(std::tuple(clicks, upper), std::tuple(0, 1));

  auto& group = top.node().AddComponent<UIGroup>();
  group.blocksRaycasts = false;
  EXPECT_EQ(PointerButtons::ButtonAt(host.engine, {270, 120}), button);
  Press({270, 120}, {270, 120});
  EXPECT_EQ(std::tuple(clicks, upper), std::tuple(1, 1));
}

TEST_F(PointerButtonsTest, ATapAimsAtTheCentreOfTheDrawnRectangle) {
  // A pivot away from the centre moves the rectangle, and the aim with it.
  button->node().SetPivot({0, 1});  // the anchor is the top left corner
  const auto centre = PointerButtons::CentreOf(host.engine, *button);
  ASSERT_TRUE(centre.has_value());
  EXPECT_NEAR(centre->x, 270 + 1.5f * 60, 1e-3);
  EXPECT_NEAR(centre->y, 120 - 0.6f * 60, 1e-3);
  EXPECT_EQ(PointerButtons::ButtonAt(host.engine, *centre), button);
  const Vec2 world = SceneView::Of(host.engine).ScreenToWorld(*centre);
  EXPECT_NEAR(world.x, 1.5f, 1e-5);
  EXPECT_NEAR(world.y, -6.6f, 1e-5);

  button->node().SetActive(false);
  EXPECT_FALSE(PointerButtons::CentreOf(host.engine, *button).has_value());
}

TEST_F(PointerButtonsTest, AClickWhoseListenerTakesTheButtonAwayEndsCleanly) {
  Engine& e = host.engine;
  button->onClick.Subscribe([&e, this] { e.Destroy(button->node()); });
  std::vector<Button*> reported;
  const Connection watch(
      e.pointerButtons().OnClicked,
      Event<Button&>::Listener::From([&reported](Button& b) { reported.push_back(&b); }));
  Button* const pressed = button;
  Press({270, 120}, {270, 120});
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(reported, (std::vector<Button*>{pressed}));  // reported while it still stood
  EXPECT_EQ(e.FindNode("s/Buttons/Button"), nullptr);
  probe->seen.clear();
  Press({270, 120}, {270, 120});  // nothing left there: the press is the board's
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(probe->seen.size(), 3u);
}

// What the button's own components hear, as press feedback needs it.
struct Notes : Component, PointerHandler {
  std::vector<std::string> heard;
  void OnPointerDown() override { heard.push_back("down"); }
  void OnPointerUp() override { heard.push_back("up"); }
  void OnPointerEnter() override { heard.push_back("enter"); }
  void OnPointerExit() override { heard.push_back("exit"); }
};

TEST_F(PointerButtonsTest, TheButtonsComponentsHearDownExitAndUpAndAHoveringMouse) {
  auto& notes = button->node().AddComponent<Notes>();
  host.Frame();
  using Heard = std::vector<std::string>;

  Press({270, 120}, {270, 120});
  EXPECT_EQ(notes.heard, (Heard{"down", "up"}));
  EXPECT_EQ(clicks, 1);

  notes.heard.clear();
  host.input.Down({270, 120});
  host.Frame();
  host.input.Move({270, 300});  // off
  host.Frame();
  host.input.Move({270, 130});  // back on
  host.Frame();
  host.input.Up();
  host.Frame();
  EXPECT_EQ(notes.heard, (Heard{"down", "exit", "down", "up"}));
  EXPECT_EQ(clicks, 2);

  // A press shrinks the button (its look); a release near the old edge still clicks.
  notes.heard.clear();
  host.input.Down({185, 90});
  host.Frame();
  button->node().SetLocalScale(0.9f);
  host.Frames(2);
  host.input.Up();
  host.Frame();
  EXPECT_EQ(notes.heard, (Heard{"down", "up"}));
  EXPECT_EQ(clicks, 3);
  button->node().SetLocalScale(1);

  // A hovering mouse: enter over it, exit off it; a touch press elsewhere hears nothing.
  notes.heard.clear();
  host.input.Hover({270, 300});
  host.Frame();
  host.input.Hover({270, 120});
  host.Frame();
  host.Frame();
  EXPECT_EQ(host.engine.pointerButtons().hovered(), button);
  host.input.Hover({270, 300});
  host.Frame();
  EXPECT_EQ(notes.heard, (Heard{"enter", "exit"}));
  EXPECT_EQ(host.engine.pointerButtons().hovered(), nullptr);
  notes.heard.clear();
  Press({270, 400}, {270, 120});
  EXPECT_TRUE(notes.heard.empty());
}

// A panel (PointerTarget) takes presses as a button does but clicks nothing: beside the
// button it keeps the press from the board, drawn over the button it keeps the button out of
// reach; hidden, or under a group that lets rays through, it takes nothing.
TEST_F(PointerButtonsTest, APanelTakesThePressAndCoversTheButtonsUnderIt) {
  Node& panel = host.engine.FindNode("s/Buttons")->CreateChild("Panel");
  panel.SetLocalPosition({0, -5, 0});
  panel.SetSize({8, 4});  // pixels 30..510 by 60..300, over the button
  panel.AddComponent<PointerTarget>();
  host.Frame();
  const struct {
    const char* what;
    bool shown, passThrough;
    int clicks;
    std::size_t seen;
  } cases[] = {{"over the button", true, false, 0, 0},
               {"hidden", false, false, 1, 0},
               {"letting rays through", true, true, 1, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    panel.SetActive(c.shown);
    if (c.passThrough) panel.AddComponent<UIGroup>().blocksRaycasts = false;
    clicks = 0;
    probe->seen.clear();
    Press({270, 120}, {270, 120});  // where the button is
    EXPECT_EQ(clicks, c.clicks);
    EXPECT_EQ(probe->seen.size(), c.seen);
    EXPECT_EQ(PointerButtons::UiAt(host.engine, {270, 120}), true);
  }
  // Beside the button, on the panel only: the press is the UI's when the panel blocks.
  panel.GetComponent<UIGroup>()->blocksRaycasts = true;
  probe->seen.clear();
  Press({60, 250}, {60, 250});
  EXPECT_TRUE(probe->seen.empty()) << "no stroke from a panel";
  EXPECT_FALSE(host.engine.pointerButtons().pressing());
  panel.SetActive(false);
  Press({60, 250}, {60, 250});
  EXPECT_EQ(probe->seen.size(), 3u) << "the board's once the panel is gone";
}

}  // namespace
}  // namespace engine
