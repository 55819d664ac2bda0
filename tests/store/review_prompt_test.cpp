// The review pre-prompt on the real gameplay screen: when it joins the complete menu, what each
// choice of stars does, and that an install sees it once.
#include "store/review_prompt.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gameplay/gameplay_fixture.h"
#include "review_prompt_view.h"
#include "ui/rate_start.h"
#include "ui/toast_message.h"

namespace {

using CustomSystem::SystemManager;
using gameplay_test::GameplayScreenFixture;
using gameplay_test::HubLog;
using gameplay_test::RowLevel;

// Drives the prompt through the real complete menu and records its three outward effects: hub log
// lines, review requests and toasts.
class ReviewPromptTest : public GameplayScreenFixture {
 protected:
  void OpenAtLevel(int level) {
    // One test opens the gameplay screen several times, but the permanent screen stays loaded in
    // between and must not be registered again.
    if (!host.engine.screens().IsLoaded("System")) {
      // The toast lives on the permanent screen.
      host.engine.screens().Register("System", [](engine::Screen& s) {
        engine::Node& root = s.CreateRoot("System");
        engine::Node& panel = root.CreateChild("Toast");
        auto& toast = root.AddComponent<ToastMessage>();
        toast.canvasGroup = &panel.AddComponent<engine::UIGroup>();
        toast.holder = &panel;
        toast.messageText = &panel.CreateChild("Message").AddComponent<engine::Text>();
      });
      host.engine.screens().LoadNow("System");
    }
    // The level is stored before the screen opens, so the game starts on it.
    host.prefs().SetInt(GameManager::kGameLevelKey, level);
    Open({RowLevel("a", 4), RowLevel("b", 4)});
    prompt = app::FindReviewPrompt(host.engine);
    ASSERT_NE(prompt, nullptr);
  }
  // Solves the level on the board and waits for the complete menu.
  void Solve() {
    StrokeThrough(0, 4);
    host.Seconds(0.5f);
  }
  void Next() {
    ASSERT_TRUE(g.hud->nextButton->Click());
    host.Frame();
  }
  bool Tap(int star) {
    // Stars are numbered from 1 for the tests and from 0 in the list, so Tap(5) clicks stars[4].
    // The result tells whether the button accepted the click.
    const bool clicked = prompt->stars.at(star - 1)->button->Click();
    host.Frame();
    return clicked;
  }
  int FilledStars() const {
    int n = 0;
    for (RateStart* s : prompt->stars) n += s->starImage->node().activeSelf();
    return n;
  }

  ReviewPrompt* prompt = nullptr;
  HubLog hub;
  int reviews = 0;
  // The connections are declared after the counter and list they write to, so they are destroyed
  // first and no event can reach a member that is gone.
  engine::Connection askReview{SystemManager::OnAskReview, [this] { ++reviews; }};
  std::vector<std::string> toasts;
  engine::Connection toast{ToastMessage::OnShown,
                           [this](const std::string& t) { toasts.push_back(t); }};
};

TEST_F(ReviewPromptTest, JoinsTheCompleteMenuOfTheTenthLevelOnly) {
  OpenAtLevel(9);
  Solve();
  EXPECT_FALSE(prompt->shown()) << "level 9";
  Next();
  Solve();  // level 10
  EXPECT_TRUE(prompt->shown());
  EXPECT_EQ(prompt->caption->text, "Enjoying OneStroke?");
  EXPECT_EQ(FilledStars(), 0);
  // The flag is stored on showing, not on answering. That is why leaving with Next, without a
  // choice, still keeps the prompt away on level 11.
  EXPECT_EQ(Pref(ReviewPrompt::kShownKey, 0), 1) << "committed when shown";
  Next();
  EXPECT_FALSE(prompt->shown()) << "Next takes it away unanswered";
  Solve();  // level 11: asked once already
  EXPECT_FALSE(prompt->shown());
}

TEST_F(ReviewPromptTest, NotShownWhenThisInstallWasAskedBefore) {
  // Level 10 would normally bring the prompt up, so the stored flag is the one thing holding it
  // back.
  host.prefs().SetInt(ReviewPrompt::kShownKey, 1);
  OpenAtLevel(10);
  Solve();
  EXPECT_FALSE(prompt->shown());
  EXPECT_FALSE(Tap(5)) << "hidden stars take no taps";
  EXPECT_EQ(reviews, 0);
}

TEST_F(ReviewPromptTest, FourOrFiveStarsAskForTheReviewFewerThankThePlayer) {
  struct Case {
    int stars;
    int reviews;
    std::vector<std::string> toasts;
  };
  const Case cases[] = {
      {1, 0, {"Thanks for the feedback!"}},
      {2, 0, {"Thanks for the feedback!"}},
      {3, 0, {"Thanks for the feedback!"}},
      {4, 1, {}},
      {5, 1, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stars);
    // Showing the prompt in one case sets this flag, so without the delete the next case would
    // never see it.
    host.prefs().DeleteKey(ReviewPrompt::kShownKey);
    reviews = 0;
    toasts.clear();
    hub.lines.clear();
    // The unload needs a frame to finish before the screen is opened again; OpenAtLevel then looks
    // up the new prompt, because the old pointer belongs to the unloaded screen.
    host.engine.screens().UnloadAsync(app::kGameplayScreen);
    host.Frame();
    OpenAtLevel(12);  // a player who updated past the tenth level is asked once too
    Solve();
    ASSERT_TRUE(prompt->shown());
    // Solving the level can log lines of its own; clearing here leaves the line caused by the tap.
    hub.lines.clear();
    EXPECT_TRUE(Tap(c.stars));
    EXPECT_EQ(FilledStars(), c.stars);
    EXPECT_EQ(reviews, c.reviews);
    EXPECT_EQ(toasts, c.toasts);
    EXPECT_EQ(hub.lines, std::vector<std::string>{"log review_prompt " + std::to_string(c.stars)});
    EXPECT_EQ(prompt->chosen(), c.stars);
    // The second tap picks a star with another outcome: after 1 to 3 stars, an accepted tap on 5
    // would raise the review count, and after 5 stars, a tap on 1 would change the choice.
    Tap(c.stars == 5 ? 1 : 5);  // a second tap changes nothing
    EXPECT_EQ(reviews, c.reviews);
    EXPECT_EQ(prompt->chosen(), c.stars);
    host.Seconds(1);
    EXPECT_FALSE(prompt->shown()) << "goes once the choice has been seen";
  }
}

}  // namespace
