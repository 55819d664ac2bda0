// The review and update managers on a headless host with the scripted store: which store
// calls each request makes, in what order, and what reaches analytics.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "backends/headless/headless_host.h"
#include "engine/log.h"
#include "hub/system_manager.h"
#include "store/google_review_manager.h"
#include "store/google_update_manger.h"

namespace {

using backends::headless::ServiceCall;
using CustomSystem::SystemManager;

// A headless host whose one "System" screen carries both managers, plus a recorder of the
// analytics events they raise. Member initialisers run before the constructor body, so the
// recorder is connected before the screen loads and misses nothing raised during loading. Keep
// analytics declared last: its handler writes into events, and members are destroyed in reverse
// order, so the connection goes before the list it fills.
struct Store {
  explicit Store(engine::RuntimePlatform platform = engine::RuntimePlatform::Linux,
                 bool checkOnAwake = false, float delay = 1.0f) {
    host.services.device.SetPlatform(platform);
    host.engine.screens().Register("System", [checkOnAwake, delay](engine::Screen& s) {
      engine::Node& root = s.CreateRoot("System");
      root.AddComponent<GoogleReviewManager>();
      auto& update = root.AddComponent<GoogleUpdateManger>();
      // Both values are set while the screen is being built, before a test runs its first frame,
      // so the automatic check sees the case's settings from the start.
      update.CheckOnAwake = checkOnAwake;
      update.delayTime = delay;
    });
    host.engine.screens().LoadNow("System");
  }
  // Keeps the operation names in call order and drops the details such as "client 1"; tests that
  // care which client was used compare the full calls instead.
  std::vector<std::string> Ops() {
    std::vector<std::string> out;
    for (const ServiceCall& c : host.services.store.calls().Calls()) out.push_back(c.op);
    return out;
  }
  // Follows the manager's static instance, so it is valid only while this fixture's screen is
  // loaded.
  GoogleUpdateManger& update() { return *GoogleUpdateManger::Instance; }

  backends::headless::HeadlessHost host;
  std::vector<std::string> events;
  engine::Connection analytics{SystemManager::OnLogEvent,
                               [this](const std::string& name, const ParamMap& args) {
                                 // Parameters leave a mark on the name, so comparing with the bare
                                 // "app_update_immediate" also proves that the event carried none.
                                 events.push_back(name + (args.Empty() ? "" : " +params"));
                               }};
};

TEST(GoogleReviewManager, AReviewErrorSkipsTheLaunch) {
  struct Case {
    engine::ReviewErrorCode error;
    std::vector<std::string> ops;
  };
  const Case cases[] = {
      {engine::ReviewErrorCode::NoError,
       {"CreateReviewClient", "RequestReviewFlow", "LaunchReviewFlow"}},
      {engine::ReviewErrorCode::RequestFailed, {"CreateReviewClient", "RequestReviewFlow"}},
      {engine::ReviewErrorCode::StoreNotFound, {"CreateReviewClient", "RequestReviewFlow"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.error));
    // A new host for each case starts with an empty call list, so the expected operations can be
    // compared whole.
    Store store;
    // The outcome has to be scripted before AskReview, because the request is answered in the
    // frames that follow.
    store.host.services.store.SetReviewOutcome(c.error);
    SystemManager::AskReview();
    store.host.Frames(5);
    EXPECT_EQ(store.Ops(), c.ops);
    EXPECT_FALSE(GoogleReviewManager::instance()->running());
    // The review info is dropped after a successful launch as well as after an error, so no later
    // request can find an old one.
    EXPECT_EQ(GoogleReviewManager::instance()->_playReviewInfo, nullptr);
    EXPECT_TRUE(store.events.empty()) << "nothing is reported";
  }
}

TEST(GoogleReviewManager, ARequestWhileOneRunsIsIgnoredAndTheNextOneGetsAFreshClient) {
  Store store;
  auto& scripted = store.host.services.store;
  // While held, the request gets no answer, which keeps the manager running across frames and
  // leaves room for an overlapping request.
  scripted.SetReviewHeld(true);
  SystemManager::AskReview();
  store.host.Frames(2);
  ASSERT_TRUE(GoogleReviewManager::instance()->running());
  SystemManager::AskReview();  // overlaps the first
  store.host.Frames(2);
  EXPECT_EQ(scripted.calls().Count("CreateReviewClient"), 1u);
  // The overlapping request is dropped rather than queued: the store still holds one request, and
  // the six calls expected at the end leave no place for a late third review.
  EXPECT_EQ(scripted.HeldReviewRequests(), 1u);

  scripted.SetReviewHeld(false);
  store.host.Frames(3);
  EXPECT_FALSE(GoogleReviewManager::instance()->running());
  SystemManager::AskReview();
  store.host.Frames(3);
  const auto calls = scripted.calls().Calls();
  // The details tie each launch to its own request: the second review launches with client 2 and
  // ticket 2, so nothing is reused from the first.
  EXPECT_EQ(calls, (std::vector<ServiceCall>{{"CreateReviewClient", "client 1"},
                                             {"RequestReviewFlow", "client 1"},
                                             {"LaunchReviewFlow", "client 1 ticket 1"},
                                             {"CreateReviewClient", "client 2"},
                                             {"RequestReviewFlow", "client 2"},
                                             {"LaunchReviewFlow", "client 2 ticket 2"}}));
}

TEST(GoogleUpdateManger, OnlyAnAvailableUpdateIsReportedAndStarted) {
  struct Case {
    const char* name;
    std::optional<engine::AppUpdateInfo> info;  // nullopt: the request fails
    bool started;
  };
  const Case cases[] = {
      {"available", engine::AppUpdateInfo{engine::UpdateAvailability::Available, 7}, true},
      {"none", engine::AppUpdateInfo{engine::UpdateAvailability::NotAvailable, 0}, false},
      {"not determined", engine::AppUpdateInfo{engine::UpdateAvailability::Unknown, 0}, false},
      {"in progress", engine::AppUpdateInfo{engine::UpdateAvailability::InProgress, 7}, false},
      {"request fails", std::nullopt, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Declared before the store, so it captures the log from the fixture's construction until
    // after its destruction.
    engine::LogCapture log;
    Store store;
    store.host.services.store.SetUpdateInfo(c.info);
    store.update().CheckUpdate();
    // The event comes before the flow starts: look at the store's calls as it arrives.
    std::vector<std::string> opsAtEvent;
    // Connected after CheckUpdate has returned, which works because the event comes in a later
    // frame. If it were raised inside the call, opsAtEvent would stay empty and the "available"
    // case would fail.
    engine::Connection watch(SystemManager::OnLogEvent, [&](const std::string&, const ParamMap&) {
      opsAtEvent = store.Ops();
    });
    store.host.Frames(5);
    // The count is of checks made, not of updates found: it is 1 even when the request fails.
    EXPECT_EQ(store.update().count, 1);
    EXPECT_FALSE(store.update().running());
    if (c.started) {
      EXPECT_EQ(store.events, std::vector<std::string>{"app_update_immediate"});
      EXPECT_EQ(opsAtEvent, (std::vector<std::string>{"CreateUpdateClient", "RequestUpdateInfo"}));
      // The start must be the last store call, made by the client that asked for the information,
      // and of the immediate kind.
      EXPECT_EQ(store.host.services.store.calls().Calls().back(),
                (ServiceCall{"StartUpdate", "client 1 immediate"}));
    } else {
      EXPECT_TRUE(store.events.empty());
      EXPECT_EQ(store.host.services.store.calls().Count("StartUpdate"), 0u);
    }
    EXPECT_FALSE(log.Contains(engine::LogLevel::Error, "")) << "a failed check ends silently";
  }
}

TEST(GoogleUpdateManger, TheAutomaticCheckRunsOnceOnAndroidWhenSwitchedOn) {
  struct Case {
    const char* name;
    engine::RuntimePlatform platform;
    bool checkOnAwake;
    int checksAfterTwoSeconds;
  };
  const Case cases[] = {
      {"off, Android", engine::RuntimePlatform::Android, false, 0},
      {"on, Linux", engine::RuntimePlatform::Linux, true, 0},
      {"on, Windows", engine::RuntimePlatform::Windows, true, 0},
      {"on, Android", engine::RuntimePlatform::Android, true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Store store(c.platform, c.checkOnAwake, 1.0f);
    // 0.9 s is short of the 1 s delay, so even the Android case must not have checked yet; the
    // next 1.1 s bring the total to 2 s, well past it.
    store.host.Seconds(0.9f);
    EXPECT_EQ(store.update().count, 0);
    store.host.Seconds(1.1f);
    EXPECT_EQ(store.update().count, c.checksAfterTwoSeconds);
    EXPECT_EQ(store.host.services.store.calls().Count("RequestUpdateInfo"),
              static_cast<std::size_t>(c.checksAfterTwoSeconds));
    // By hand it always checks.
    store.update().CheckUpdate();
    store.host.Frames(3);
    // The check by hand ignores both the platform and the switch, so the first three cases end at
    // 1 and the Android case, after its automatic check, at 2.
    EXPECT_EQ(store.update().count, c.checksAfterTwoSeconds + 1);
  }
}

TEST(GoogleUpdateManger, TheAutomaticCheckWaitsOnTheGameClock) {
  Store store(engine::RuntimePlatform::Android, true, 1.0f);
  // One frame at normal speed lets the wait begin before the clock stops, so the test covers a
  // delay already under way.
  store.host.Frames(1);
  store.host.engine.SetTimeScale(0);  // a full-screen ad is open
  // Three seconds of frames are three times the delay, but at time scale 0 none of it counts
  // towards the wait.
  store.host.Seconds(3);
  EXPECT_EQ(store.update().count, 0);
  store.host.engine.SetTimeScale(1);
  // The wait resumes instead of being lost: a little over one delay of running clock is enough for
  // the check.
  store.host.Seconds(1.1f);
  EXPECT_EQ(store.update().count, 1);
}

TEST(GoogleUpdateManger, ACheckAskedForWhileOneRunsIsIgnored) {
  Store store;
  store.host.services.store.SetUpdateInfo(
      engine::AppUpdateInfo{engine::UpdateAvailability::Available, 7});
  store.update().CheckUpdate();
  store.update().CheckUpdate();  // the first has not had its answer yet
  // One frame is enough for the answer to arrive but not for the whole check to end, so the third
  // call meets a later stage than the second did.
  store.host.Frames(1);
  store.update().CheckUpdate();  // its update flow runs
  store.host.Frames(5);
  // Ignored calls do not raise the count: three requests give one check, one client and one event.
  EXPECT_EQ(store.update().count, 1);
  EXPECT_EQ(store.host.services.store.calls().Count("CreateUpdateClient"), 1u);
  EXPECT_EQ(store.events, std::vector<std::string>{"app_update_immediate"});
  store.update().CheckUpdate();  // done: a new check runs
  store.host.Frames(5);
  EXPECT_EQ(store.update().count, 2);
}

}  // namespace
