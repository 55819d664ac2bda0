/*
 * Checks the hub as a relay between callers and services: a test subscribes listeners, calls a
 * SystemManager function and compares the strings gathered in `seen`, where the order of entries
 * is the order of events. Ad calls run in both directions, because the request hands the listener
 * a callback, and an answer of true runs the caller's callback and then raises a log event. The
 * hub's events are static and so outlive a test; subscriptions made through Listen are undone in
 * TearDown, which then requires the sinks to be empty.
 */
#include "hub/system_manager.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using CustomSystem::SystemManager;

// Listens to the hub the way the services do and records, in one sequence, what reached it.
// Every subscription is undone at the end of the test, and the hub must then be empty again.
class HubSystemManager : public ::testing::Test {
 protected:
  // Subscribes and records the matching removal. The undo step keeps a reference to the sink, so
  // the sink must outlive the test body, which the hub's static ones do. Listeners may capture a
  // test's locals by reference although TearDown runs after those are gone, because TearDown
  // unsubscribes and raises nothing.
  template <typename... A, typename F>
  auto Listen(const engine::Sink<A...>& sink, F&& listener) {
    auto d = sink.Subscribe(std::forward<F>(listener));
    undo_.push_back([&sink, d] { sink.Unsubscribe(d); });
    return d;
  }

  // Name and parameters go into separate lists: maps[i] belongs to the i-th "log" entry, not to
  // seen[i], once other listeners write to `seen` too.
  void ListenToLogs() {
    Listen(SystemManager::OnLogEvent, [this](const std::string& name, const ParamMap& args) {
      seen.push_back("log " + name);
      maps.push_back(args);
    });
  }

  // An ad system that answers every request at once with `answer`, `times` times.
  void AnswerAds(bool answer, int times = 1) {
    // `answer` and `times` are captured by value because the listener runs long after AnswerAds
    // has returned.
    Listen(SystemManager::OnRequestingAd, [=, this](AdsType type, const CompletionCallback& cb) {
      seen.push_back("request " + LowerName(type));
      for (int i = 0; i < times; ++i) cb(answer);
    });
  }

  // The tag is copied into the callback, which may run after the statement that made it, as in
  // CallbackMayBeCalledAfterTheRaiseReturned.
  CompletionCallback Recording(const std::string& tag) {
    return [this, tag](bool done) { seen.push_back(tag + (done ? " true" : " false")); };
  }

  // Removal goes backwards through the subscriptions, and the checks come after it. A listener
  // left behind would hold a pointer to a destroyed fixture and be called by the next test that
  // raises the same event.
  void TearDown() override {
    for (auto it = undo_.rbegin(); it != undo_.rend(); ++it) (*it)();
    EXPECT_TRUE(SystemManager::OnLogEvent.Empty());
    EXPECT_TRUE(SystemManager::OnProgressEvent.Empty());
    EXPECT_TRUE(SystemManager::OnAskReview.Empty());
    EXPECT_TRUE(SystemManager::OnCrossPromo.Empty());
    EXPECT_TRUE(SystemManager::OnRequestingAd.Empty());
    EXPECT_TRUE(SystemManager::OnRequestInterstitialAds.Empty());
  }

  std::vector<std::string> seen;
  std::vector<ParamMap> maps;

 private:
  std::vector<std::function<void()>> undo_;
};

using Strings = std::vector<std::string>;

TEST_F(HubSystemManager, LogEventLowerCasesNameAndParameter) {
  ListenToLogs();
  SystemManager::LogEvent("Hint_SUCCESS:", std::string("Level_07 ÄB"));
  EXPECT_EQ(seen, Strings{"log hint_success:"});
  // Fatal on purpose: maps[0] below would read past the end if no event had arrived.
  ASSERT_EQ(maps.size(), 1u);
  // ASCII letters only; other bytes pass unchanged.
  EXPECT_EQ(maps[0], (ParamMap{{"custom_event_data", "level_07 Äb"}}));
}

TEST_F(HubSystemManager, LogEventWithAbsentOrEmptyParamGivesAnEmptyMap) {
  ListenToLogs();
  // A null pointer typed as text, the case that differs from "no argument". Building a std::string
  // from it would be undefined behaviour, so the call has to recognise the null first.
  const char* null_text = nullptr;
  SystemManager::LogEvent("A");
  SystemManager::LogEvent("B", std::nullopt);
  SystemManager::LogEvent("C", "");
  SystemManager::LogEvent("D", null_text);
  SystemManager::LogEvent("E", std::string_view());
  EXPECT_EQ(seen, (Strings{"log a", "log b", "log c", "log d", "log e"}));
  // The five names above also prove that `maps` holds five entries, so this loop cannot pass by
  // being empty.
  for (const ParamMap& m : maps) EXPECT_TRUE(m.Empty()) << m;
}

TEST_F(HubSystemManager, ReportsPassTheirArgumentsUnchanged) {
  Listen(SystemManager::OnProgressEvent, [this](ProgressType type, int32_t level, int32_t score) {
    seen.push_back(std::string(EnumName(type)) + " " + std::to_string(level) + " " +
                   std::to_string(score));
  });
  Listen(SystemManager::OnAskReview, [this] { seen.push_back("review"); });
  Listen(SystemManager::OnCrossPromo,
         [this](bool status) { seen.push_back(status ? "promo on" : "promo off"); });
  SystemManager::Progress(ProgressType::Complete, 7, 0);
  // 9 lies past the last named ProgressType, so EnumName gives an empty string and the entry
  // begins with a space. The hub does not filter or clamp: the unnamed type, the negative level
  // and the largest int32 all arrive.
  SystemManager::Progress(static_cast<ProgressType>(9), -1, 2147483647);
  SystemManager::AskReview();
  SystemManager::CrossPromo(true);
  SystemManager::CrossPromo(false);
  EXPECT_EQ(seen, (Strings{"Complete 7 0", " -1 2147483647", "review", "promo on", "promo off"}));
}

TEST_F(HubSystemManager, NoListenerDropsEveryRaise) {
  ListenToLogs();
  // With nobody listening for ad requests the callback is dropped, not called with false. A caller
  // must not hold up its own progress on the assumption that an answer will come.
  SystemManager::ShowAds(AdsType::REWARDED, Recording("cb"), AdsPlacement::ShoHint);
  SystemManager::LevelEndAdsShow(8, Recording("cb"));
  SystemManager::Progress(ProgressType::Start, 1, 0);
  SystemManager::AskReview();
  SystemManager::CrossPromo(true);
  EXPECT_TRUE(seen.empty());  // the callbacks never ran, and no ad was reported
}

TEST_F(HubSystemManager, ShownAdRunsTheCallerCallbackThenTheAdReport) {
  ListenToLogs();
  AnswerAds(true);
  // The report's name is "ad_", the ad type and the placement in lower case: REWARDED and ShoHint
  // give ad_rewarded_shohint. The caller's callback runs before the report is raised.
  SystemManager::ShowAds(AdsType::REWARDED, Recording("cb"), AdsPlacement::ShoHint);
  EXPECT_EQ(seen, (Strings{"request rewarded", "cb true", "log ad_rewarded_shohint"}));
  ASSERT_EQ(maps.size(), 1u);
  EXPECT_TRUE(maps[0].Empty());
}

TEST_F(HubSystemManager, RefusedAdRunsTheCallbackWithFalseAndReportsNothing) {
  ListenToLogs();
  AnswerAds(false);
  // A refusal still reaches the caller as false; the report depends on the answer being true.
  SystemManager::ShowAds(AdsType::REWARDED, Recording("cb"), AdsPlacement::ShoHint);
  EXPECT_EQ(seen, (Strings{"request rewarded", "cb false"}));
}

TEST_F(HubSystemManager, WrapperCountsNothingAndWorksWithoutACallback) {
  ListenToLogs();
  AnswerAds(true, 2);
  // One request answered twice runs the callback twice and reports twice, since nothing in the
  // wrapper remembers an earlier answer. An ad service that answers more than once therefore
  // inflates the reports.
  SystemManager::ShowAds(AdsType::INTERSTITIAL, Recording("cb"), AdsPlacement::TryAgain);
  // A null callback is skipped, but the two reports are still made.
  SystemManager::ShowAds(AdsType::BANNER, nullptr, AdsPlacement::None);
  EXPECT_EQ(seen, (Strings{"request interstitial", "cb true", "log ad_interstitial_tryagain",
                           "cb true", "log ad_interstitial_tryagain", "request banner",
                           "log ad_banner_none", "log ad_banner_none"}));
}

TEST_F(HubSystemManager, CallbackMayBeCalledAfterTheRaiseReturned) {
  ListenToLogs();
  CompletionCallback kept;
  Listen(SystemManager::OnRequestingAd,
         [&kept](AdsType, const CompletionCallback& cb) { kept = cb; });
  // The callback from Recording is a temporary that dies with this statement. The later call
  // through `kept` works because the wrapper holds its own copy along with the type and placement.
  SystemManager::ShowAds(AdsType::REWARDED, Recording("cb"), AdsPlacement::ShoHint);
  EXPECT_TRUE(seen.empty());
  ASSERT_TRUE(kept);
  kept(true);
  EXPECT_EQ(seen, (Strings{"cb true", "log ad_rewarded_shohint"}));
}

TEST_F(HubSystemManager, UnnamedValuesGiveTheirDecimalNumber) {
  ListenToLogs();
  AnswerAds(true);
  // Values without a name stay distinguishable in the report: 42 becomes ad_rewarded_42, and -3
  // keeps its sign in ad_-3_removeoneletter.
  SystemManager::ShowAds(AdsType::REWARDED, nullptr, static_cast<AdsPlacement>(42));
  SystemManager::ShowAds(static_cast<AdsType>(-3), nullptr, AdsPlacement::RemoveOneLetter);
  EXPECT_EQ(seen, (Strings{"request rewarded", "log ad_rewarded_42", "request -3",
                           "log ad_-3_removeoneletter"}));
}

TEST_F(HubSystemManager, LevelEndAdsShowPassesTheLevelAndReportsTheInterstitial) {
  ListenToLogs();
  // The listener reads `answer` by reference, so changing it between calls changes the next reply
  // without a new subscription.
  bool answer = true;
  Listen(SystemManager::OnRequestInterstitialAds, [&](int32_t level, const CompletionCallback& cb) {
    seen.push_back("level " + std::to_string(level));
    cb(answer);
  });
  SystemManager::LevelEndAdsShow(8);  // as the level play controller does: no callback
  answer = false;
  SystemManager::LevelEndAdsShow(9, Recording("cb"));
  answer = true;
  SystemManager::LevelEndAdsShow(10, Recording("cb"));
  EXPECT_EQ(seen, (Strings{"level 8", "log ad_interstitial_levelend", "level 9", "cb false",
                           "level 10", "cb true", "log ad_interstitial_levelend"}));
}

// Listeners made with Bind are matched by object and method. These subscriptions bypass Listen, so
// the test has to remove both itself or TearDown finds OnAskReview not empty.
TEST_F(HubSystemManager, DoubleSubscriptionAndRemoval) {
  struct Review {
    int calls = 0;
    void Ask() { ++calls; }
  } review, other;
  auto listener = SystemManager::AskReviewListener::Bind<&Review::Ask>(&review);
  SystemManager::OnAskReview.Subscribe(listener);
  SystemManager::OnAskReview.Subscribe(listener);
  SystemManager::AskReview();
  EXPECT_EQ(review.calls, 2);

  // Same method but another object, so nothing matches: both entries stay and the next raise adds
  // two, 2 + 2 = 4.
  SystemManager::OnAskReview.Unsubscribe(
      SystemManager::AskReviewListener::Bind<&Review::Ask>(&other));
  SystemManager::AskReview();
  EXPECT_EQ(review.calls, 4);

  // Removes one of the two equal entries, not both, so the next raise adds one, 4 + 1 = 5.
  SystemManager::OnAskReview.Unsubscribe(listener);
  SystemManager::AskReview();
  EXPECT_EQ(review.calls, 5);
  SystemManager::OnAskReview.Unsubscribe(listener);
  SystemManager::OnAskReview.Unsubscribe(listener);  // not there any more: no change
  SystemManager::AskReview();
  EXPECT_EQ(review.calls, 5);
}

TEST_F(HubSystemManager, AThrowingListenerReachesTheCallerAndStopsLaterListeners) {
  // Subscribed before the recorder because listeners run in subscription order. The exception
  // leaves the raise at this listener, so the recorder is not reached and `seen` stays empty.
  Listen(SystemManager::OnLogEvent,
         [](const std::string&, const ParamMap&) { throw std::runtime_error("analytics failed"); });
  ListenToLogs();
  EXPECT_THROW(SystemManager::LogEvent("button", "show_hint"), std::runtime_error);
  EXPECT_TRUE(seen.empty());
}

TEST_F(HubSystemManager, SubscribingDuringARaiseAffectsOnlyLaterRaises) {
  bool added = false;
  Listen(SystemManager::OnCrossPromo, [&, this](bool) {
    seen.push_back("first");
    // Without this guard each raise would add one more "second" listener and the expected sequence
    // would no longer hold.
    if (!added) {
      added = true;
      Listen(SystemManager::OnCrossPromo, [this](bool) { seen.push_back("second"); });
    }
  });
  // The listener added during this raise is left out of it. The next raise runs both, which gives
  // first, then first and second.
  SystemManager::CrossPromo(true);
  EXPECT_EQ(seen, Strings{"first"});
  SystemManager::CrossPromo(true);
  EXPECT_EQ(seen, (Strings{"first", "first", "second"}));
}

}  // namespace
