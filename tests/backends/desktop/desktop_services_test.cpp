/*
 * Builds the complete set of desktop services and uses it through the pointers that `services()`
 * hands out, then looks at the results: return values, log lines and files in a data directory.
 * Task-based calls that go through the dispatcher finish while the test drains it, which is what
 * `DrainUntil` does. Files are written by worker threads, so a test flushes, or pauses the app,
 * before it looks on disk. The directory and the dispatcher are declared before the set, so the
 * set is destroyed first and never outlives what it was given.
 */
#include "backends/desktop/desktop_services.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <optional>
#include <thread>

#include "backends/desktop/desktop_test_util.h"
#include "backends/desktop/test_http_server.h"
#include "engine/log.h"

namespace {

using backends::desktop::DesktopServices;

TEST(DesktopServicesTest, RunsOfflineOutOfTheBoxOnTheBundledAssets) {
  desktoptest::TempDir dir;
  const auto dataDir = dir.path() / "nested" / "data";  // made on demand
  engine::Dispatcher dispatcher;
  DesktopServices desktop(dataDir, ONESTROKE_ASSETS_DIR, dispatcher);
  // The struct holds plain pointers to objects owned by `desktop`, so it must not be used after
  // the set is gone. Comparing addresses proves that both routes lead to the same instance.
  const engine::Services s = desktop.services();
  EXPECT_EQ(s.http, &desktop.http());
  EXPECT_EQ(s.remoteConfig, &desktop.remoteConfig());
  EXPECT_EQ(s.analyticsPlatform, &desktop.analyticsPlatform());
  EXPECT_EQ(s.analytics, &desktop.analytics());
  EXPECT_EQ(s.secondAnalytics, &desktop.secondAnalytics());
  EXPECT_EQ(s.ads, &desktop.ads());
  EXPECT_EQ(s.device, &desktop.device());
  EXPECT_EQ(s.notifications, &desktop.notifications());
  EXPECT_EQ(s.store, &desktop.appStore());
  EXPECT_EQ(s.images, &desktop.images());
  EXPECT_EQ(s.urlOpener, &desktop.urlOpener());
  // These four have unrelated types, so the cast to `const void*` lets one list hold them. They
  // are checked for presence only.
  for (const void* service :
       {static_cast<const void*>(s.audio), static_cast<const void*>(s.push),
        static_cast<const void*>(s.haptics), static_cast<const void*>(s.android)}) {
    EXPECT_NE(service, nullptr);
  }

  auto check = s.analyticsPlatform->CheckAndFixDependencies();
  ASSERT_TRUE(desktoptest::DrainUntil(dispatcher, check));
  EXPECT_EQ(check.Result(), engine::DependencyStatus::Available);

  // No remote address is configured, so the fetch has to succeed without one. The value is read
  // after both steps, fetch and then activate.
  auto fetch = s.remoteConfig->Fetch(0);
  ASSERT_TRUE(desktoptest::DrainUntil(dispatcher, fetch));
  EXPECT_EQ(s.remoteConfig->LastFetchStatus(), engine::FetchStatus::Success);
  auto activate = s.remoteConfig->Activate();
  ASSERT_TRUE(desktoptest::DrainUntil(dispatcher, activate));
  EXPECT_NE(s.remoteConfig->Value("ads_data").find("adsActive"), std::string::npos);
  desktop.remoteConfig().Flush();  // saved on the writer thread
  EXPECT_TRUE(std::filesystem::exists(dataDir / "remote_config.json"));

  s.analytics->SetCollectionEnabled(true);
  s.analytics->LogEvent("level_start", {{"level", std::int64_t{1}}});
  s.secondAnalytics->NewProgressionEvent(engine::ProgressionStatus::Start, "1");
  // The store can be null, as it is when the set has no data directory, so this stops the test
  // before the pointer is used.
  ASSERT_NE(desktop.eventStore(), nullptr);
  // One event came from each analytics service: 1 + 1 = 2 shows that both write to the same store.
  EXPECT_EQ(desktop.eventStore()->Count(), 2);
  EXPECT_EQ(desktop.eventStore()->File(), dataDir / "events.db");

  desktop.Shutdown();
  desktop.Shutdown();  // idempotent; the services stay callable until destroyed
  // No expectation follows because returning normally is the whole check.
  s.analytics->LogEvent("after_shutdown", {});
}

TEST(DesktopServicesTest, ExportsToAConfiguredCollector) {
  desktoptest::TempDir dir;
  // Declared before the set, so the server still answers while the set is being destroyed.
  testhttp::TestHttpServer collector;
  collector.Route("/collect", testhttp::Ok());
  engine::Dispatcher dispatcher;
  backends::desktop::DesktopServicesOptions options;
  options.collectorAddress = collector.Url("/collect");
  // A poll every 20 ms keeps the wait below short.
  options.exporter.pollSeconds = 0.02;
  DesktopServices desktop(dir.path(), ONESTROKE_ASSETS_DIR, dispatcher, options);
  ASSERT_NE(desktop.exporter(), nullptr);
  desktop.analytics().SetCollectionEnabled(true);
  desktop.analytics().LogEvent("level_start", {});
  const auto start = std::chrono::steady_clock::now();
  // The exporter works on its own, so the test polls the store instead of draining the dispatcher.
  // After 10 seconds the loop gives up and the next expectation fails, rather than the test
  // hanging.
  while (desktop.eventStore()->UnexportedCount() != 0 && desktoptest::SecondsSince(start) < 10)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_EQ(desktop.eventStore()->UnexportedCount(), 0);
  // A single event must arrive as a single request; a second one would mean it was sent twice.
  EXPECT_EQ(collector.Count("/collect"), 1u);
}

TEST(DesktopServicesTest, RefusesAddressesAndSetsADamagedEventStoreAside) {
  desktoptest::TempDir dir;
  engine::Dispatcher dispatcher;
  // Turn 0 puts the address in `remoteAddress`, turn 1 in `collectorAddress`. The options are new
  // each turn, so each field is shown to be refused by itself, already in the constructor.
  for (int which = 0; which < 2; ++which) {
    backends::desktop::DesktopServicesOptions options;
    (which == 0 ? options.remoteAddress : options.collectorAddress) = "http://example.com/x";
    EXPECT_THROW(DesktopServices(dir.path(), ONESTROKE_ASSETS_DIR, dispatcher, options),
                 std::invalid_argument);
  }

  { std::ofstream(dir.path() / "events.db") << "not a database"; }
  // Capturing starts before the set is built, or a warning logged during opening could be missed.
  engine::LogCapture log;
  DesktopServices desktop(dir.path(), ONESTROKE_ASSETS_DIR, dispatcher);
  ASSERT_NE(desktop.eventStore(), nullptr);
  // This read must stay ahead of the next two checks: the warning and the renamed file are certain
  // to be there only once opening has finished.
  EXPECT_EQ(desktop.eventStore()->Count(), 0);  // a read waits for the store's own opening
  EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, (dir.path() / "events.db").string()));
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "events.db.bad"));
}

// What the desktop lacks answers as a platform without it: no store, no notifications shown,
// no Android runtime; each says so once, at info, and only when reached. Its ads come from the
// simulated network.
TEST(DesktopServicesTest, WhatTheDesktopLacksAnswersAsAPlatformWithoutItAndSaysSoOnce) {
  desktoptest::TempDir dir;
  engine::Dispatcher dispatcher;
  engine::LogCapture log;
  DesktopServices desktop(dir.path(), ONESTROKE_ASSETS_DIR, dispatcher);
  const engine::Services s = desktop.services();
  // Building the set and copying its pointers must not count as reaching a service.
  EXPECT_FALSE(log.Contains(engine::LogLevel::Info, "is not available on the desktop"));

  EXPECT_EQ(s.device->Platform(), engine::RuntimePlatform::Linux);
  EXPECT_FALSE(s.device->IsEditor());
  EXPECT_GT(s.device->TotalRamMegabytes(), 0);
  // This call also produces the first notice in the list at the end of the test.
  EXPECT_EQ(s.device->Reachability(), engine::NetworkReachability::ViaLocalArea);
  const auto now =
      std::chrono::time_point_cast<std::chrono::milliseconds>(std::chrono::system_clock::now());
  // `LocalNow` counts wall-clock time from the epoch, so subtracting the real instant leaves the
  // zone's offset: 2 hours at UTC+2. The largest offset in use is 14 hours, and the limit of 15
  // leaves room for the moment between the two readings.
  const auto local = s.device->LocalNow().time_since_epoch() - now.time_since_epoch();
  EXPECT_LE(std::chrono::abs(local), std::chrono::hours(15)) << "a time zone's offset at most";

  // The ads come from the simulated network, on the set's own clock: it moves with Advance,
  // and the set is idle no longer than the network's next step.
  struct AdProbe : engine::InterstitialAdListener {
    // Keeps the callbacks in order, so comparing with a lone "ready" also rules out a failure or a
    // repeat.
    std::vector<std::string> heard;
    void OnInterstitialReady(const engine::AdInfo&) override { heard.push_back("ready"); }
    void OnInterstitialLoadFailed(const engine::AdError&) override { heard.push_back("failed"); }
  } ads;
  int started = 0;
  s.ads->AddInitializationListener([&started] { ++started; });
  s.ads->AddInterstitialListener(&ads);
  // Infinity stands for no scheduled step, as opposed to 0, which means work is due now.
  EXPECT_TRUE(std::isinf(desktop.IdleSeconds())) << "nothing due";
  s.ads->Init("key", {engine::AdUnit::Interstitial, engine::AdUnit::RewardedVideo});
  EXPECT_EQ(desktop.IdleSeconds(), 0) << "start-up is due in the next frame";
  EXPECT_EQ(started, 0);
  // `Init` only schedules the start-up; the listener is called from `Advance`, so `started` stays
  // 0 until this frame.
  desktop.Advance(1.0f / 60);
  EXPECT_EQ(started, 1);
  s.ads->LoadInterstitial();
  EXPECT_NEAR(desktop.IdleSeconds(), 0.5, 1e-6) << "the load takes half a second";
  // 0.6 is past the 0.5 seconds the load takes, so the callback runs inside this call and no real
  // waiting is needed.
  desktop.Advance(0.6f);
  EXPECT_EQ(ads.heard, std::vector<std::string>{"ready"});
  EXPECT_TRUE(s.ads->IsInterstitialReady());
  // The probe is a local declared after the set and dies before it, so it is taken off the list
  // while still valid.
  s.ads->RemoveInterstitialListener(&ads);

  // No store: a review is granted (its launch thanks the player in the window), an update
  // check is not successful.
  auto review = s.store->CreateReviewClient()->RequestReviewFlow();
  // The task is already complete on return, so nothing has to be drained.
  ASSERT_TRUE(review.IsCompleted());
  EXPECT_EQ(review.Result().error, engine::ReviewErrorCode::NoError);
  auto update = s.store->CreateUpdateClient()->RequestUpdateInfo();
  ASSERT_TRUE(update.IsCompleted());
  EXPECT_TRUE(update.IsFaulted());

  auto picture = s.images->Load("https://example.com/a.png", {});
  ASSERT_TRUE(picture.IsFaulted());
  EXPECT_THROW(picture.Result(), engine::ImageLoadError);

  // Reminders are kept in the data directory (an hour out: nothing reaches a real desktop).
  EXPECT_THROW(s.notifications->Send({}, "daily"), std::invalid_argument);
  s.notifications->RegisterChannel({"daily", "Per 8 Hours", "", engine::NotificationImportance::High});
  // An hour ahead of `now`, so the reminder is still waiting when its status is read.
  engine::LocalNotification later{"title", "text", "", "", {}, now + std::chrono::hours(1)};
  const int id = s.notifications->Send(later, "daily");
  EXPECT_EQ(s.notifications->Status(id), engine::NotificationStatus::Scheduled);
  // Sending the same content again makes a second reminder with its own id, hence the two in the
  // snapshot.
  EXPECT_NE(s.notifications->Send(later, "daily"), id);
  EXPECT_EQ(desktop.notifications().Snapshot().reminders.size(), 2u);
  desktop.notifications().Flush();  // written by the reminders' worker
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "reminders.json"));
  s.notifications->CancelAll();

  EXPECT_THROW(s.android->GetStaticIntField("android.os.Build$VERSION", "SDK_INT"),
               engine::AndroidBridgeError);
  EXPECT_THROW(s.android->IsNetworkAvailable(), engine::AndroidBridgeError);
  // Two calls, but one haptics line in the list below.
  s.haptics->Play(engine::HapticKind::Success);
  s.haptics->Play(engine::HapticKind::Failure);

  auto clip = s.audio->LoadClip("click");
  EXPECT_EQ(clip->name, "click");
  auto channel = s.audio->CreateChannel("sfx");
  channel->SetClip(clip);
  channel->Play();
  // Playing is accepted without error, yet the channel never reports that it plays.
  EXPECT_FALSE(channel->IsPlaying());

  // The lines are gathered in log order, so the expected list follows the order of the calls
  // above. Moving a call, or adding one that gives a notice, means changing the list too.
  std::vector<std::string> notices;
  for (const auto& line : log.Lines())
    if (line.level == engine::LogLevel::Info &&
        line.text.find("is not available on the desktop") != std::string::npos)
      notices.push_back(line.text);
  EXPECT_EQ(notices, (std::vector<std::string>{
                         "a network reachability report is not available on the desktop",
                         "downloading pictures is not available on the desktop",
                         "the Android runtime bridge is not available on the desktop",
                         "haptics is not available on the desktop",
                         "sound is not available on the desktop",
                     }));
}

// The level editor runs the set without a data directory: it works, and keeps nothing.
TEST(DesktopServicesTest, WithoutADataDirectoryNothingIsKept) {
  engine::Dispatcher dispatcher;
  DesktopServices desktop({}, ONESTROKE_ASSETS_DIR, dispatcher);
  EXPECT_EQ(desktop.eventStore(), nullptr);
  const engine::Services s = desktop.services();
  auto fetch = s.remoteConfig->Fetch(0);
  ASSERT_TRUE(desktoptest::DrainUntil(dispatcher, fetch));
  auto activate = s.remoteConfig->Activate();
  ASSERT_TRUE(desktoptest::DrainUntil(dispatcher, activate));
  EXPECT_NE(s.remoteConfig->Value("ads_data").find("adsActive"), std::string::npos);
  s.analytics->SetCollectionEnabled(true);
  // There is no event store here, so the call has to cope without one.
  s.analytics->LogEvent("level_start", {});
  s.notifications->RegisterChannel({"daily", "Per 8 Hours", "", engine::NotificationImportance::High});
  const auto inAnHour = std::chrono::time_point_cast<std::chrono::milliseconds>(
                            std::chrono::system_clock::now()) + std::chrono::hours(1);
  const int id = s.notifications->Send({"t", "m", "", "", {}, inAnHour}, "daily");
  EXPECT_EQ(s.notifications->Status(id), engine::NotificationStatus::Scheduled);
  s.notifications->CancelAll();
  // Joining an empty directory with a file name gives a relative path, so a file saved by mistake
  // would land in the working directory. That is why bare names are checked.
  EXPECT_FALSE(std::filesystem::exists("remote_config.json"));
  EXPECT_FALSE(std::filesystem::exists("events.db"));
  EXPECT_FALSE(std::filesystem::exists("reminders.json"));
}

// Restores an environment variable when the scope ends, even if an assertion leaves the test
// early. The environment belongs to the whole process, so a leftover value would reach later
// tests.
class ScopedEnv {
 public:
  explicit ScopedEnv(const char* name) : name_(name) {
    // Copied at once, since a later `setenv` may invalidate the pointer from `getenv`.
    if (const char* value = std::getenv(name)) saved_ = value;
  }
  ~ScopedEnv() {
    if (saved_) {
      ::setenv(name_, saved_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }
  // Null removes the variable, while "" sets it to empty; the case table needs both.
  void Set(const char* value) {
    if (value) {
      ::setenv(name_, value, 1);
    } else {
      ::unsetenv(name_);
    }
  }

 private:
  // The pointer is kept, not the text, so the name must outlive the object, as a string literal
  // does.
  const char* name_;
  // Empty when the variable was not set, which is different from holding "".
  std::optional<std::string> saved_;
};

// Analytics events are written by the event store's thread, off the frame; going to the
// background puts them on disk at once, where another reader (the events command) finds them.
TEST(DesktopServicesTest, GoingToTheBackgroundWritesOutTheQueuedEvents) {
  desktoptest::TempDir dir;
  engine::Dispatcher dispatcher;
  DesktopServices desktop(dir.path(), ONESTROKE_ASSETS_DIR, dispatcher);
  desktop.analytics().SetCollectionEnabled(true);
  for (int i = 0; i < 30; ++i) desktop.analytics().LogEvent("level_start", {});
  desktop.SetAppPaused(true);
  // A second, read-only store on the same file sees what is on disk, not what the first still has
  // queued. It opens right after the pause without waiting, so the pause must not return before
  // the writing is done.
  backends::desktop::EventStore reader(dir.path() / "events.db",
                                       backends::desktop::EventStore::Access::ReadOnly);
  EXPECT_EQ(reader.Count(), 30);
}

TEST(DesktopServicesTest, DefaultDataDirFollowsTheBaseDirectoryRules) {
  ScopedEnv xdg("XDG_DATA_HOME"), home("HOME");
  // An absolute XDG_DATA_HOME wins; a relative, empty or unset one falls back to HOME. If HOME is
  // not absolute either, there is no usable directory and the call throws.
  struct Case {
    const char* xdg;
    const char* home;
    const char* expected;  // null: refused
  } cases[] = {
      {"/data/xdg", "/home/player", "/data/xdg/onestroke"},
      {"relative/xdg", "/home/player", "/home/player/.local/share/onestroke"},
      {"", "/home/player", "/home/player/.local/share/onestroke"},
      {nullptr, "/home/player", "/home/player/.local/share/onestroke"},
      {nullptr, nullptr, nullptr},
      {"relative", "also/relative", nullptr},
  };
  // Both variables are set on every turn, so no case depends on the one before.
  for (const auto& c : cases) {
    xdg.Set(c.xdg);
    home.Set(c.home);
    if (c.expected) {
      EXPECT_EQ(backends::desktop::DefaultDataDir(), std::filesystem::path(c.expected));
    } else {
      EXPECT_THROW(backends::desktop::DefaultDataDir(), std::runtime_error);
    }
  }
}

}  // namespace
