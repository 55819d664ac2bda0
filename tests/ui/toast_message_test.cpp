// The toast on a headless engine: its slide and fade timings, and a second toast that
// restarts the cycle from any point of the first.
#include "ui/toast_message.h"

#include <gtest/gtest.h>

#include <vector>

#include "backends/headless/headless_host.h"
#include "engine/ui.h"

namespace {

constexpr engine::Color kWhite{1, 1, 1, 1};

struct ToastMessageTest : ::testing::Test {
  ToastMessageTest() {
    host.engine.screens().Register("System", [this](engine::Screen& s) {
      engine::Node& root = s.CreateRoot("System");
      engine::Node& panel = root.CreateChild("Toast");
      group = &panel.AddComponent<engine::UIGroup>();
      group->alpha = 0;
      text = &panel.CreateChild("Message").AddComponent<engine::Text>();
      auto& toast = root.AddComponent<ToastMessage>();
      toast.canvasGroup = group;
      toast.holder = &panel;
      toast.messageText = text;
      toast.hidePivot = -1;
      toast.showPivot = 2;
      panel.SetPivotY(-1);
      holder = &panel;
    });
    host.engine.screens().LoadNow("System");
    host.Frame();
  }

  struct Sample {
    float pivot, alpha;
  };
  // The panel after each of `frames` frames.
  std::vector<Sample> Run(int frames) {
    std::vector<Sample> out;
    for (int i = 0; i < frames; ++i) {
      host.Frame();
      out.push_back({holder->pivotY(), group->alpha});
    }
    return out;
  }

  backends::headless::HeadlessHost host;
  engine::UIGroup* group = nullptr;
  engine::Text* text = nullptr;
  engine::Node* holder = nullptr;
};

// Frame i of the run is (i + 1) / 60 s after Show. With speedDuration 0.3 and duration 1.5:
// in after 0.4 s (frame 24) and shown through 1.9 s (frame 114), gone at 2.0 s (frame 120).
void ExpectCycle(const std::vector<ToastMessageTest::Sample>& s, bool fromHidden) {
  ASSERT_GE(s.size(), 125u);
  if (fromHidden) {
    EXPECT_FLOAT_EQ(s[11].alpha, 1.0f) << "faded in after 0.2 s";
  }
  EXPECT_FLOAT_EQ(s[5].pivot, -1.0f) << "the slide waits 0.1 s";
  EXPECT_GT(s[6].pivot, -1.0f) << "then starts";
  EXPECT_LT(s[22].pivot, 2.0f) << "still arriving before 0.4 s";
  for (int i = 23; i < 113; ++i) {
    EXPECT_FLOAT_EQ(s[i].pivot, 2.0f) << "shown, frame " << i + 1;
    EXPECT_FLOAT_EQ(s[i].alpha, 1.0f) << "shown, frame " << i + 1;
  }
  EXPECT_LT(s[116].alpha, 1.0f) << "leaving";
  EXPECT_FLOAT_EQ(s[119].pivot, -1.0f) << "gone after 2.0 s";
  EXPECT_FLOAT_EQ(s[119].alpha, 0.0f) << "gone after 2.0 s";
}

TEST_F(ToastMessageTest, SlidesInAfterPointOneStaysItsDurationAndLeavesInPointOne) {
  ToastMessage::Show("Ads Break!", kWhite, 1.5f, 0.3f);
  EXPECT_EQ(text->text, "Ads Break!");
  EXPECT_EQ(text->color, kWhite);
  ExpectCycle(Run(130), /*fromHidden=*/true);
}

TEST_F(ToastMessageTest, ASecondToastShowsAtOnceAndRestartsTheCycleFromAnyPoint) {
  // Arriving, shown (0.5 s: the case players meet), leaving, and just gone.
  for (int offset : {6, 30, 117, 121}) {
    SCOPED_TRACE(offset);
    ToastMessage::Show("first", kWhite, 1.5f, 0.3f);
    Run(offset);
    const engine::Color red{1, 0, 0, 1};
    ToastMessage::Show("second", red, 1.5f, 0.3f);
    EXPECT_EQ(text->text, "second");
    EXPECT_EQ(text->color, red);
    EXPECT_FLOAT_EQ(holder->pivotY(), -1.0f);
    // The first toast's leaving steps are gone: the second stays its full duration.
    ExpectCycle(Run(130), /*fromHidden=*/offset > 120);
  }
}

TEST(ToastMessageNoInstanceTest, ShowWithoutAToastDoesNothing) {
  ASSERT_EQ(ToastMessage::Instance, nullptr);
  ToastMessage::Show("nobody", kWhite, 1.5f, 0.3f);
}

}  // namespace
