/*
 * Runs the analytics components on a headless host and checks what its two recording services
 * receive. A hub report passes through AnalyticsManager to TarvoAnalytics::OnLogEvent, where
 * GameAnalyticsSdk passes it to the second service and FirebaseSdk to the first. The second
 * listens from the first frame, the first only once its dependency check has answered, normally in
 * the second frame, so the number of frames run decides who hears a report. Platform outcomes are
 * scripted before Build, which puts the components on the screen.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "analytics/analytics_manager.h"
#include "analytics/firebase_push_notification.h"
#include "analytics/firebase_sdk.h"
#include "analytics/game_analytics_sdk.h"
#include "analytics/tarvo_analytics.h"
#include "backends/headless/headless_host.h"
#include "engine/log.h"
#include "engine/worker.h"
#include "hub/system_manager.h"

namespace {

using backends::headless::SecondAnalyticsRecord;
using CustomSystem::SystemManager;
using engine::AnalyticsParameter;
using engine::DependencyStatus;
using engine::ProgressionStatus;
using SDK::Analytics::AnalyticsManager;
using SDK::Analytics::FirebasePushNotification;
using SDK::Analytics::FirebaseSdk;
using SDK::Analytics::GameAnalyticsSdk;
using Tarvo::SDK::Internal::TarvoAnalytics;
using Op = SecondAnalyticsRecord::Op;

// The analytics services as they stand on the permanent screen.
class AnalyticsServices : public ::testing::Test {
 protected:
  // Called by each test rather than by a constructor, so that a test can script the platform
  // first. LoadNow only creates the components; they start in the first frame. Subscribing to the
  // ready event right after it therefore comes before the check can answer.
  void Build() {
    host.engine.screens().Register("System", [](engine::Screen& s) {
      engine::Node& root = s.CreateRoot("System");
      root.AddComponent<AnalyticsManager>();
      root.AddComponent<FirebaseSdk>();
      root.AddComponent<GameAnalyticsSdk>();
      root.AddComponent<FirebasePushNotification>();
    });
    host.engine.screens().LoadNow("System");
    // Runs on the thread that completes the check and takes no lock, so `readyOn` may be read only
    // after the frame, wait or join that let the check finish.
    FirebaseSdk::Instance->OnFirebaseInitialized.Subscribe(
        [this] { readyOn.push_back(std::this_thread::get_id()); });
  }

  std::vector<backends::headless::AnalyticsEventRecord> First() const {
    return host.services.analytics.Events();
  }
  // Keeps the records of one kind in the order they were made, so indexes in the tests follow the
  // order of the reports.
  std::vector<SecondAnalyticsRecord> Second(Op op) const {
    std::vector<SecondAnalyticsRecord> out;
    for (auto& r : host.services.secondAnalytics.Records())
      if (r.op == op) out.push_back(r);
    return out;
  }

  // Declared before the host, so it is in place while the host is built and outlives it.
  engine::LogCapture log;
  backends::headless::HeadlessHost host;
  std::vector<std::thread::id> readyOn;
};

TEST_F(AnalyticsServices, StartUpCompletesOnAWorkerThreadAndOnlyThenTheFirstServiceListens) {
  Build();
  host.Frame();  // components start: the check is out, the second service is up
  // Reported between the two frames: the second service counts it, while the first never gets it,
  // not even later as a replay.
  SystemManager::Progress(ProgressType::Start, 1, 0);
  EXPECT_TRUE(First().empty()) << "the first service listens only after its check";
  EXPECT_EQ(Second(Op::Progression).size(), 1u);
  EXPECT_FALSE(host.services.analytics.CollectionEnabled());

  host.Frame();  // the check answers; its continuation runs on the worker
  ASSERT_EQ(readyOn.size(), 1u);
  // Without threads the continuation has no other thread to run on, so the ids are compared only
  // where workers exist.
  if (engine::Worker::ThreadsAvailable()) {
    EXPECT_NE(readyOn[0], std::this_thread::get_id());
  }
  EXPECT_TRUE(host.services.analytics.CollectionEnabled());
  EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "depAvailable"));
  const auto calls = host.services.analyticsPlatform.calls().Calls();
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0].op, "CheckAndFixDependencies");
  EXPECT_EQ(calls[1].op, "ObtainDefaultApp");
  EXPECT_EQ(calls[2], (backends::headless::ServiceCall{"SetLogLevel", "1"}));  // debug
  // The push component hooks up on the ready event, so its listener appears only after a
  // successful check.
  EXPECT_EQ(host.services.push.ListenerCount(), 1u);

  // The same report again, now with both listening: the first service holds one event, the second
  // two.
  SystemManager::Progress(ProgressType::Start, 1, 0);
  ASSERT_EQ(First().size(), 1u);
  EXPECT_EQ(First()[0].name, "level_start");
  EXPECT_EQ(Second(Op::Progression).size(), 2u);
  host.Seconds(2);
  EXPECT_EQ(readyOn.size(), 1u) << "raised once per run";
}

TEST_F(AnalyticsServices, FailedDependencyCheckLeavesTheFirstServiceAndPushOut) {
  host.services.analyticsPlatform.SetDependencyOutcome(DependencyStatus::UnavailableMissing);
  Build();
  // One frame more than a successful start needs, so the empty lists below mean "refused" and not
  // "still on its way".
  host.Frames(3);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error,
                           "Firebase: Could not resolve all Firebase dependencies: "
                           "UnavailableMissing"));
  EXPECT_TRUE(host.services.analytics.CollectionEnabled()) << "enabled before the outcome";
  EXPECT_TRUE(readyOn.empty());
  EXPECT_EQ(host.services.push.ListenerCount(), 0u);
  // The hub and the second service do not depend on the check: the level report still becomes a
  // progression and the button a design event.
  SystemManager::Progress(ProgressType::Complete, 4, 0);
  SystemManager::LogEvent("button", "hint");
  EXPECT_TRUE(First().empty());
  EXPECT_EQ(Second(Op::Progression).size(), 1u);
  EXPECT_EQ(Second(Op::Design).size(), 1u);
}

TEST_F(AnalyticsServices, FirstServiceTakesEachParameterByItsExactKind) {
  Build();
  host.Frames(2);
  // Five entries go in and four come out in the same order: the absent "gone" is dropped. The
  // int32 -1 is widened to an int64 -1 with its sign kept, and 1 << 40 would not fit in 32 bits.
  ParamMap args{{"minus_one", int32_t{-1}},
                {"gone", ParamValue()},
                {"Text", "AbC"},
                {"big", int64_t{1} << 40},
                {"ratio", 0.25}};
  TarvoAnalytics::LogEvent("Mixed_Case", args);
  TarvoAnalytics::LogEvent("bare", nullptr);
  TarvoAnalytics::LogEvent("one", ParamMap{{"nothing", ParamValue()}, {"name", "x"}});
  const auto events = First();
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[0].name, "Mixed_Case") << "names pass unchanged";
  // The first of each pair only labels a failure; names and values are compared through the
  // second.
  const std::vector<std::pair<std::string, AnalyticsParameter>> expected = {
      {"minus_one", {"minus_one", std::int64_t{-1}}},
      {"Text", {"Text", std::string("AbC")}},
      {"big", {"big", std::int64_t{1} << 40}},
      {"ratio", {"ratio", 0.25}},
  };
  ASSERT_EQ(events[0].parameters.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(events[0].parameters[i].name, expected[i].second.name);
    EXPECT_EQ(events[0].parameters[i].value, expected[i].second.value) << expected[i].first;
  }
  EXPECT_TRUE(events[1].parameters.empty()) << "an event without parameters is still logged";
  ASSERT_EQ(events[2].parameters.size(), 1u);
  EXPECT_EQ(events[2].parameters[0].name, "name");
  EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "fire Mixed_Case"));
}

// Four of the six reports become progressions. A restart has no progression status here and goes
// out as a design event with its three fields, while the custom "level_start" counts as a start
// because the name alone decides, not the category. The level is passed on as text, so the number
// 7 becomes "7" and the text "9" stays as it is.
TEST_F(AnalyticsServices, SecondServiceSplitsProgressionFromDesignByNameOnly) {
  Build();
  host.Frames(2);
  SystemManager::Progress(ProgressType::Start, 7, 0);
  SystemManager::Progress(ProgressType::Complete, 7, 0);
  SystemManager::Progress(ProgressType::Fail, 12, 3);
  SystemManager::Progress(ProgressType::Restart, 7, 0);
  TarvoAnalytics::LogEvent("level_start", ParamMap{{"level", "9"}, {"extra", int32_t{1}}});
  SystemManager::LogEvent("Button", "Show_Hint");

  const auto progression = Second(Op::Progression);
  ASSERT_EQ(progression.size(), 4u);
  const std::pair<ProgressionStatus, std::string> want[] = {{ProgressionStatus::Start, "7"},
                                                            {ProgressionStatus::Complete, "7"},
                                                            {ProgressionStatus::Fail, "12"},
                                                            {ProgressionStatus::Start, "9"}};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(progression[i].status, want[i].first) << i;
    EXPECT_EQ(progression[i].text, want[i].second) << i;
  }
  const auto design = Second(Op::Design);
  ASSERT_EQ(design.size(), 2u);
  EXPECT_EQ(design[0].text, "level_restart");
  EXPECT_FALSE(design[0].merge);
  ASSERT_EQ(design[0].fields.size(), 3u);
  EXPECT_EQ(design[0].fields[0].name, "event_type");
  EXPECT_EQ(design[0].fields[0].value, engine::DesignFieldValue(std::string("level")));
  EXPECT_EQ(design[0].fields[1].value, engine::DesignFieldValue(int32_t{7}));
  EXPECT_EQ(design[0].fields[2].name, "score");
  EXPECT_EQ(design[1].text, "button");
  ASSERT_EQ(design[1].fields.size(), 1u);
  EXPECT_EQ(design[1].fields[0].value, engine::DesignFieldValue(std::string("show_hint")));
}

TEST_F(AnalyticsServices, LevelNamedCustomEventWithoutALevelSkipsOnlyTheSecondService) {
  Build();
  host.Frames(2);
  // The name selects the progression path but there is no level to report. The event is dropped
  // with a warning and does not fall back to a design event.
  TarvoAnalytics::LogEvent("level_complete", ParamMap{{"score", int32_t{5}}});
  EXPECT_TRUE(Second(Op::Progression).empty());
  EXPECT_TRUE(Second(Op::Design).empty());
  EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "\"level_complete\" has no \"level\""));
  // The second service subscribed a frame earlier and is called first, so a failure that escaped
  // from it would cost the first service this event.
  ASSERT_EQ(First().size(), 1u) << "the services after it still get the event";
}

TEST_F(AnalyticsServices, OnTheIPhoneEveryTrackingAnswerInitialisesTheService) {
  for (auto answer :
       {engine::TrackingAuthorization::NotDetermined, engine::TrackingAuthorization::Restricted,
        engine::TrackingAuthorization::Denied, engine::TrackingAuthorization::Authorized}) {
    SCOPED_TRACE(static_cast<int>(answer));
    // A new host for each answer, so its records start empty; platform and answer are set before
    // the component starts and asks.
    backends::headless::HeadlessHost phone;
    phone.services.device.SetPlatform(engine::RuntimePlatform::IPhone);
    phone.services.secondAnalytics.SetTrackingAnswer(answer);
    phone.engine.screens().Register("System", [](engine::Screen& s) {
      s.CreateRoot("System").AddComponent<GameAnalyticsSdk>();
    });
    phone.engine.screens().LoadNow("System");
    phone.Frame();
    std::vector<Op> ops;
    for (auto& r : phone.services.secondAnalytics.Records()) ops.push_back(r.op);
    // After one frame the question is out and the impressions are subscribed, but the service is
    // not initialised: that waits for the answer, even if it is Denied.
    EXPECT_EQ(ops, (std::vector<Op>{Op::RequestTrackingAuthorization, Op::SubscribeAdImpressions}));
    phone.Frame();  // the answer
    // Records() returns the whole history, so the list is rebuilt and the first two entries are
    // expected again.
    ops.clear();
    for (auto& r : phone.services.secondAnalytics.Records()) ops.push_back(r.op);
    EXPECT_EQ(ops, (std::vector<Op>{Op::RequestTrackingAuthorization, Op::SubscribeAdImpressions,
                                    Op::Initialize}));
  }
  // Elsewhere the service starts at once.
  Build();
  host.Frame();
  std::vector<Op> ops;
  for (auto& r : host.services.secondAnalytics.Records()) ops.push_back(r.op);
  // With no question to wait for, Initialize comes before the subscription, the reverse of the
  // order on the phone.
  EXPECT_EQ(ops, (std::vector<Op>{Op::Initialize, Op::SubscribeAdImpressions}));
}

TEST_F(AnalyticsServices, DestroyedServicesLeaveEveryListAndALateCheckDoesNothing) {
  // With kNever the frames do not deliver the answer; it comes only when WaitForCompletion is
  // called, here after the components are gone.
  host.services.analyticsPlatform.SetDependencyOutcome(
      DependencyStatus::Available, backends::headless::HeadlessScheduler::kNever);
  Build();
  host.Frames(2);
  EXPECT_FALSE(TarvoAnalytics::OnLogEvent.Empty());  // the second service
  host.engine.screens().UnloadAsync("System");
  host.Frame();
  EXPECT_EQ(FirebaseSdk::Instance, nullptr);
  EXPECT_TRUE(TarvoAnalytics::OnLogEvent.Empty());
  // The push component removes its listener as it goes, although the ready event that hooks it up
  // has not come.
  EXPECT_EQ(host.services.push.calls().Count("RemoveListener"), 1u);
  // The count of 1 shows that the check was still pending and has been answered now, so the checks
  // below are about a continuation that came too late.
  EXPECT_EQ(host.services.analyticsPlatform.WaitForCompletion(), 1u);
  EXPECT_TRUE(TarvoAnalytics::OnLogEvent.Empty()) << "the check came back after the component";
  EXPECT_TRUE(readyOn.empty());
  EXPECT_FALSE(host.services.analytics.CollectionEnabled());
}

// The worker's subscription and the ready event race with events raised on the main thread;
// run under ThreadSanitizer.
TEST_F(AnalyticsServices, ThreadedSubscriptionFromTheWorkerWhileTheMainThreadReports) {
  // Holding the answer back lets the releaser thread deliver it while the loop below is raising
  // events, so the first service subscribes in the middle of them.
  host.services.analyticsPlatform.SetDependencyOutcome(
      DependencyStatus::Available, backends::headless::HeadlessScheduler::kNever);
  Build();
  host.Frame();
  std::atomic<bool> answered = false;
  std::thread releaser([&] {
    host.services.analyticsPlatform.WaitForCompletion();
    answered = true;
  });
  // Each report uses the next number as its level, so `raised` is both the count of reports and
  // the last level sent.
  int raised = 0;
  while (!answered) {
    TarvoAnalytics::LevelStart(++raised, 0);
    if (raised > 2'000'000) break;  // never hangs the suite
  }
  releaser.join();
  // Raised after the join, when the first service is listening, so it has at least this event even
  // if the loop ended before it subscribed.
  TarvoAnalytics::LevelStart(++raised, 0);
  ASSERT_TRUE(answered);
  EXPECT_EQ(Second(Op::Progression).size(), static_cast<std::size_t>(raised));
  const auto first = First();
  ASSERT_FALSE(first.empty());
  EXPECT_LE(first.size(), static_cast<std::size_t>(raised));
  // Whatever reached the first service is a tail of the reports, without gaps.
  for (std::size_t i = 0; i < first.size(); ++i) {
    ASSERT_EQ(first[i].parameters.size(), 3u);
    // Index 1 is the level, between "event_type" and "score". With 10 reports of which the first
    // service got 3, the levels must be 10 - 3 + 1 = 8, then 9 and 10; a lost or repeated event
    // would break the run.
    EXPECT_EQ(std::get<std::int64_t>(first[i].parameters[1].value),
              raised - static_cast<int>(first.size()) + 1 + static_cast<int>(i));
  }
  EXPECT_EQ(readyOn.size(), 1u);
}

}  // namespace
