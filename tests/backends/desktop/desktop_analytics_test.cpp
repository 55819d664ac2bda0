#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include "backends/adsim/simulated_ad_network.h"
#include "backends/desktop/desktop_analytics_platform.h"
#include "backends/desktop/desktop_analytics_service.h"
#include "backends/desktop/desktop_second_analytics.h"
#include "backends/desktop/desktop_test_util.h"
#include "backends/headless/headless_scheduler.h"
#include "engine/log.h"

namespace {

using backends::desktop::EventParam;
using engine::DependencyStatus;

class DesktopAnalyticsTest : public ::testing::Test {
 protected:
  desktoptest::TempDir dir;
  backends::desktop::EventStore store{dir.path() / "events.db"};
  engine::Dispatcher dispatcher;
};

// The continuation of the check runs on a worker thread and uses the services from there
// while the main thread keeps logging (run under ThreadSanitizer as well).
TEST_F(DesktopAnalyticsTest, ThreadedDependencyCheckContinuesOnAWorkerThread) {
  backends::desktop::DesktopAnalyticsService analytics(&store);
  backends::desktop::DesktopAnalyticsPlatform platform(dispatcher);
  std::promise<std::pair<std::thread::id, DependencyStatus>> continued;
  auto task = platform.CheckAndFixDependencies();
  task.ContinueWith([&](const engine::Task<DependencyStatus>& done) {
    analytics.SetCollectionEnabled(true);
    analytics.LogEvent("from_worker", {{"n", std::int64_t{1}}});
    platform.ObtainDefaultApp();
    platform.SetLogLevel(engine::PlatformLogLevel::Debug);
    continued.set_value({std::this_thread::get_id(), done.Result()});
  });
  // The worker answers only after the main thread has drained its dispatcher once.
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  EXPECT_FALSE(task.IsCompleted());
  auto result = continued.get_future();
  for (int frame = 0; frame < 500; ++frame) {
    dispatcher.Drain();
    analytics.LogEvent("from_main", {});
    if (result.wait_for(std::chrono::milliseconds(2)) == std::future_status::ready) break;
  }
  ASSERT_EQ(result.wait_for(std::chrono::seconds(5)), std::future_status::ready);
  const auto [thread, status] = result.get();
  EXPECT_NE(thread, std::this_thread::get_id());
  EXPECT_EQ(status, DependencyStatus::Available);
  EXPECT_TRUE(platform.HasDefaultApp());
  EXPECT_EQ(platform.LogLevel(), engine::PlatformLogLevel::Debug);
  bool fromWorker = false;
  for (const auto& event : store.Last(1000)) fromWorker |= event.name == "from_worker";
  EXPECT_TRUE(fromWorker);
}

TEST_F(DesktopAnalyticsTest, ThreadedDependencyOutcomeIsConfigurableAndUnansweredChecksEnd) {
  for (auto outcome : {DependencyStatus::UnavailableMissing, DependencyStatus::UnavailableOther}) {
    backends::desktop::DesktopAnalyticsPlatform platform(dispatcher, DependencyStatus::Available);
    platform.SetDependencyOutcome(outcome);
    auto task = platform.CheckAndFixDependencies();
    ASSERT_TRUE(desktoptest::DrainUntil(dispatcher, task));
    EXPECT_EQ(task.Result(), outcome);
  }
  std::atomic<bool> ran{false};
  {
    backends::desktop::DesktopAnalyticsPlatform platform(dispatcher);
    platform.CheckAndFixDependencies().ContinueWith(
        [&](const engine::Task<DependencyStatus>&) { ran = true; });
  }  // destroyed before the main thread drained: the check is abandoned, and joined
  dispatcher.Drain();
  EXPECT_FALSE(ran);
}

TEST_F(DesktopAnalyticsTest, FirstServiceKeepsEventsWithTheirKindsWhileCollecting) {
  backends::desktop::DesktopAnalyticsService analytics(&store);
  analytics.LogEvent("before", {});
  EXPECT_EQ(store.Count(), 0);  // collection is off until the app enables it
  analytics.SetCollectionEnabled(true);
  analytics.LogEvent(
      "level_complete",
      {{"event_type", std::string("level")}, {"level", std::int64_t{-1}}, {"value", 1.5}});
  analytics.LogEvent("ad_rewarded_shohint", {});
  const auto events = store.Last(10);
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].service, "first");
  EXPECT_EQ(events[0].name, "level_complete");
  EXPECT_EQ(events[0].params, (std::vector<EventParam>{{"event_type", std::string("level")},
                                                       {"level", std::int64_t{-1}},
                                                       {"value", 1.5}}));
  EXPECT_TRUE(events[1].params.empty());
  analytics.SetCollectionEnabled(false);
  analytics.LogEvent("after", {});
  EXPECT_EQ(store.Count(), 2);
}

TEST_F(DesktopAnalyticsTest, SecondServiceWritesProgressionDesignAndRevenueRows) {
  backends::adsim::SteppedAdClock clock;
  backends::adsim::AdNetworkScript script;
  backends::adsim::SimulatedAdNetwork ads(clock, script);
  backends::desktop::DesktopSecondAnalytics second(&store, dispatcher, &ads);
  second.Initialize();
  EXPECT_TRUE(second.Initialized());
  second.NewProgressionEvent(engine::ProgressionStatus::Start, "7");
  second.NewProgressionEvent(engine::ProgressionStatus::Complete, "7");
  second.NewProgressionEvent(engine::ProgressionStatus::Fail, "8");
  second.NewDesignEvent("level_restart",
                        {{"event_type", std::string("level")},
                         {"level", std::int32_t{8}},
                         {"big", std::int64_t{1} << 40},
                         {"ratio", 0.5},
                         {"nothing", std::monostate{}}},
                        false);
  second.SubscribeAdImpressions();
  second.SubscribeAdImpressions();  // once only
  ads.Raise(backends::adsim::AdReport::Impression, engine::AdUnit::RewardedVideo);
  script.impressionData = false;
  ads.SetScript(script);
  ads.Raise(backends::adsim::AdReport::Impression,
            engine::AdUnit::RewardedVideo);  // nothing to report

  std::optional<engine::TrackingAuthorization> answer;
  second.RequestTrackingAuthorization([&](engine::TrackingAuthorization a) { answer = a; });
  EXPECT_FALSE(answer);
  dispatcher.Drain();
  EXPECT_EQ(answer, engine::TrackingAuthorization::NotDetermined);

  const auto events = store.Last(10);
  ASSERT_EQ(events.size(), 5u);
  for (const auto& event : events) EXPECT_EQ(event.service, "second");
  EXPECT_EQ(events[0].name, "progression:start");
  EXPECT_EQ(events[0].params, (std::vector<EventParam>{{"progression", std::string("7")}}));
  EXPECT_EQ(events[1].name, "progression:complete");
  EXPECT_EQ(events[2].name, "progression:fail");
  EXPECT_EQ(events[3].name, "level_restart");
  EXPECT_EQ(events[3].params, (std::vector<EventParam>{{"event_type", std::string("level")},
                                                       {"level", std::int32_t{8}},
                                                       {"big", std::int64_t{1} << 40},
                                                       {"ratio", 0.5},
                                                       {"nothing", std::monostate{}}}));
  EXPECT_EQ(events[4].name, "ad_revenue");
  EXPECT_EQ(events[4].params,
            (std::vector<EventParam>{{"ad_network", std::string("demo")},
                                     {"ad_unit", std::string("rewarded_video")},
                                     {"instance_name", std::string("demo_rewarded")},
                                     {"revenue", 0.001}}));
}

TEST_F(DesktopAnalyticsTest, StoreFailureIsLoggedNotThrown) {
  backends::desktop::EventStore readOnly(dir.path() / "events.db",
                                         backends::desktop::EventStore::Access::ReadOnly);
  backends::desktop::DesktopAnalyticsService analytics(&readOnly);
  analytics.SetCollectionEnabled(true);
  engine::LogCapture log;
  EXPECT_NO_THROW(analytics.LogEvent("level_start", {}));
  readOnly.Flush();  // the store's writer thread meets the failure
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "level_start"));
  backends::desktop::DesktopAnalyticsService without(
      nullptr);  // no store at all: events are dropped
  without.SetCollectionEnabled(true);
  EXPECT_NO_THROW(without.LogEvent("level_start", {}));
}

}  // namespace
