// Press feedback: the control shrinks while pressed and springs back when released or
// left, each change starting from the scale it has.
#include "ui/button_effect.h"

#include <gtest/gtest.h>

#include "backends/headless/headless_host.h"
#include "engine/tween.h"

namespace {

struct ButtonEffectTest : ::testing::Test {
  ButtonEffectTest() {
    host.engine.screens().Register("Menu", [this](engine::Screen& s) {
      engine::Node& button = s.CreateRoot("Button");
      effect = &button.AddComponent<ButtonEffect>();
      other = &s.CreateRoot("Icon");
      custom = &other->AddComponent<ButtonEffect>();
      custom->holder = &button.CreateChild("Label");
    });
    host.engine.screens().LoadNow("Menu");
    host.Frame();
  }
  backends::headless::HeadlessHost host;
  ButtonEffect* effect = nullptr;
  ButtonEffect* custom = nullptr;
  engine::Node* other = nullptr;
};

TEST_F(ButtonEffectTest, PressScalesItsOwnNodeToPointNineInPointOne) {
  ASSERT_EQ(effect->holder, &effect->node());
  effect->OnPointerDown();
  host.Frames(5);
  EXPECT_NE(effect->node().localScale(), 0.9f);
  host.Frame();
  EXPECT_FLOAT_EQ(effect->node().localScale(), 0.9f);
}

TEST_F(ButtonEffectTest, ReleaseOrSlidingOffDuringThePressStartsFromTheCurrentScale) {
  for (bool slideOff : {false, true}) {
    SCOPED_TRACE(slideOff ? "exit" : "up");
    effect->node().SetLocalScale(1.0f);
    effect->OnPointerDown();
    host.Frames(3);
    const float mid = effect->node().localScale();
    ASSERT_LT(mid, 1.0f);
    if (slideOff)
      effect->OnPointerExit();
    else
      effect->OnPointerUp();
    host.Frame();
    // One frame of a 0.1 s out-back move from `mid` to 1: the press is no longer pulling.
    EXPECT_NEAR(effect->node().localScale(),
                mid + (1.0f - mid) * engine::Evaluate(engine::Ease::OutBack, 1.0f / 6), 1e-5);
    host.Frames(5);
    EXPECT_FLOAT_EQ(effect->node().localScale(), 1.0f);
  }
}

TEST_F(ButtonEffectTest, AGivenHolderIsScaledInsteadOfItsOwnNode) {
  custom->OnPointerDown();
  host.Frames(6);
  EXPECT_FLOAT_EQ(custom->holder->localScale(), 0.9f);
  EXPECT_FLOAT_EQ(other->localScale(), 1.0f);
}

}  // namespace
