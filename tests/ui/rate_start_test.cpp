// One rating star: its press reports its index, its image shows and hides, its caption.
#include "ui/rate_start.h"

#include <gtest/gtest.h>

#include <vector>

#include "backends/headless/headless_host.h"
#include "engine/ui.h"

namespace {

struct RateStartTest : ::testing::Test {
  RateStartTest() {
    host.engine.screens().Register("Rate", [this](engine::Screen& s) {
      engine::Node& row = s.CreateRoot("Row");
      // The button on the row (it outlives the star); the star's parts under it.
      button = &row.AddComponent<engine::Button>();
      starNode = &row.CreateChild("Star");
      star = &starNode->AddComponent<RateStart>();
      star->button = button;
      star->background = &starNode->AddComponent<engine::Image>();
      star->starImage = &starNode->CreateChild("Fill").AddComponent<engine::Image>();
      star->nameText = &starNode->CreateChild("Caption").AddComponent<engine::Text>();
      star->index = 3;
    });
    host.engine.screens().LoadNow("Rate");
    host.Frame();
    star->OnButtonClicked.Subscribe([this](int32_t i) { reported.push_back(i); });
  }
  backends::headless::HeadlessHost host;
  engine::Button* button = nullptr;
  engine::Node* starNode = nullptr;
  RateStart* star = nullptr;
  std::vector<int32_t> reported;
};

TEST_F(RateStartTest, APressReportsTheIndexSetLast) {
  button->Click();
  star->SetData(5, "Great");
  button->Click();
  EXPECT_EQ(reported, (std::vector<int32_t>{3, 5}));
  EXPECT_EQ(star->nameText->text, "Great");
}

TEST_F(RateStartTest, SetActiveShowsAndHidesTheFilledStar) {
  star->SetActive(false);
  EXPECT_FALSE(star->starImage->node().activeSelf());
  star->SetActive(true);
  EXPECT_TRUE(star->starImage->node().activeSelf());
}

TEST_F(RateStartTest, AButtonThatOutlivesTheStarReportsNothingAfterIt) {
  host.engine.Destroy(*starNode);
  EXPECT_TRUE(button->Click());  // the listener is still there but the star is gone
  EXPECT_TRUE(reported.empty());
}

}  // namespace
