// The headless back end is what every system test stands on, so these check the parts of
// it that a scripted run relies on: time-driven audio, platform-dependent failures, the
// worker-thread dependency check and the scripted network and remote-config answers.
#include "backends/headless/headless_services.h"

#include <gtest/gtest.h>

#include <thread>

namespace engine {
namespace {

// Drives a HeadlessServices set by hand: a test scripts an answer, starts a request, then calls
// Advance and checks what has fallen due. Time moves only in those Advance calls, so ten simulated
// seconds cost no real waiting and the frame counts are exact. The services in one set share its
// clock and device state, which is why each test, and each table case, builds a new set.
// Continuations are checked for the thread they run on as well as for their result.
constexpr float kFrame = 1.0f / 60.0f;

void Frames(backends::headless::HeadlessServices& s, int n) {
  for (int i = 0; i < n; ++i) s.Advance(kFrame);
}

TEST(HeadlessServicesAudio, ChannelPlaysForClipLengthAtItsPitch) {
  struct Case {
    bool loop;
    float pitch;
    int pauseFrames;       // paused for this many frames after frame 30
    int lastPlayingFrame;  // -1: still playing after 10 s
  };
  // A 1 s clip at 60 frames a second.
  const Case cases[] = {
      {false, 1.0f, 0, 59},   // ends as its length is reached
      {false, 2.0f, 0, 29},   // twice as fast
      {false, 1.0f, 20, 79},  // the pause holds the position
      {true, 1.0f, 0, -1},    // a looping clip never ends by itself
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "loop " << c.loop << " pitch " << c.pitch << " pause " << c.pauseFrames);
    backends::headless::HeadlessServices s;
    s.audio.SetClipLength("click", 1.0f);
    auto channel = s.audio.CreateChannel("AudioSource_0");
    channel->SetClip(s.audio.LoadClip("click"));
    channel->SetLoop(c.loop);
    channel->SetPitch(c.pitch);
    channel->Play();
    int lastPlaying = -1;
    for (int frame = 1; frame <= 600; ++frame) {
      // Pause and UnPause come before the Advance of their frame, so frame 31 is the first one
      // held and frame 31 + pauseFrames the first to move again. Without the pauseFrames test,
      // both calls would fall in frame 31 for the cases that have no pause.
      if (frame == 31 && c.pauseFrames > 0) channel->Pause();
      if (frame == 31 + c.pauseFrames && c.pauseFrames > 0) channel->UnPause();
      s.Advance(kFrame);
      // IsPlaying is read after the Advance, so the frame in which the clip ends does not count as
      // playing.
      if (channel->IsPlaying()) lastPlaying = frame;
    }
    if (c.lastPlayingFrame < 0) {
      EXPECT_EQ(lastPlaying, 600);
    } else {
      EXPECT_EQ(lastPlaying, c.lastPlayingFrame);
    }
  }
}

TEST(HeadlessServicesAudio, PausedChannelIsNotPlayingAndPlayRestartsIt) {
  backends::headless::HeadlessServices s;
  auto channel = s.audio.CreateChannel("AudioSource_0");
  channel->SetClip(s.audio.LoadClip("music"));
  channel->SetLoop(true);
  channel->Play();
  Frames(s, 10);
  channel->Pause();
  EXPECT_FALSE(channel->IsPlaying());
  channel->SetClip(s.audio.LoadClip("click"));  // another cue borrows the paused channel
  channel->Play();
  // The pause belonged to "music", but Play has since restarted the channel with "click". UnPause
  // must neither stop it nor bring the earlier clip back.
  channel->UnPause();  // resuming now plays whatever the channel holds
  EXPECT_TRUE(channel->IsPlaying());
  EXPECT_EQ(s.audio.Channel("AudioSource_0")->clip()->name, "click");
}

// The bridge has no platform of its own: it follows the one set on the device, so a single set can
// go from throwing to answering.
TEST(HeadlessServicesDevice, AndroidBridgeThrowsOffAndroid) {
  backends::headless::HeadlessServices s;
  s.device.SetPlatform(RuntimePlatform::Linux);
  EXPECT_THROW(s.android.GetStaticIntField("android.os.Build$VERSION", "SDK_INT"),
               AndroidBridgeError);
  EXPECT_THROW(s.android.IsNetworkAvailable(), AndroidBridgeError);

  s.device.SetPlatform(RuntimePlatform::Android);
  s.android.SetStaticIntField("android.os.Build$VERSION", "SDK_INT", 29);
  EXPECT_EQ(s.android.GetStaticIntField("android.os.Build$VERSION", "SDK_INT"), 29);
  // Being on Android is not enough: a field that was not scripted throws as well, instead of
  // giving a default such as 0.
  EXPECT_THROW(s.android.GetStaticIntField("android.os.Build$VERSION", "NO_SUCH"),
               AndroidBridgeError);
}

TEST(HeadlessServicesAnalyticsThreaded, DependencyCheckContinuesOnAWorkerThread) {
  for (DependencyStatus outcome :
       {DependencyStatus::Available, DependencyStatus::UnavailableMissing}) {
    backends::headless::HeadlessServices s;
    // kNever keeps the check unanswered however many frames pass, until WaitForCompletion releases
    // it.
    s.analyticsPlatform.SetDependencyOutcome(outcome,
                                             backends::headless::HeadlessScheduler::kNever);
    std::thread::id continuedOn;
    // Starts as a status that neither case uses, so a continuation that never ran cannot pass the
    // comparison with outcome.
    DependencyStatus seen = DependencyStatus::UnavailableOther;
    auto task = s.analyticsPlatform.CheckAndFixDependencies();
    task.ContinueWith([&](const Task<DependencyStatus>& t) {
      continuedOn = std::this_thread::get_id();
      seen = t.Result();
      s.analytics.SetCollectionEnabled(true);
    });
    Frames(s, 3);
    EXPECT_FALSE(task.IsCompleted()) << "answered before it was released";
    // The continuation writes locals of this test from another thread. They are read only after
    // WaitForCompletion has returned, which must not happen before the continuation is done.
    EXPECT_EQ(s.analyticsPlatform.WaitForCompletion(), 1u);
    // A default-constructed id stands for no thread, so this line shows that the continuation ran
    // and the next that it ran somewhere other than here.
    EXPECT_NE(continuedOn, std::thread::id());
    EXPECT_NE(continuedOn, std::this_thread::get_id());
    EXPECT_EQ(seen, outcome);
    EXPECT_TRUE(s.analytics.CollectionEnabled());
  }
}

TEST(HeadlessServicesAnalyticsThreaded, DependencyCheckAnswersOnItsOwnWithinAFrame) {
  backends::headless::HeadlessServices s;
  std::thread::id continuedOn;
  auto task = s.analyticsPlatform.CheckAndFixDependencies();
  task.ContinueWith(
      [&](const Task<DependencyStatus>&) { continuedOn = std::this_thread::get_id(); });
  s.Advance(kFrame);
  ASSERT_TRUE(task.IsCompleted());  // the frame waited for the continuation
  EXPECT_NE(continuedOn, std::this_thread::get_id());
}

TEST(HeadlessServicesAnalyticsThreaded, UnansweredCheckIsAbandonedOnShutdown) {
  // Declared outside the inner block so that it outlives the services: a continuation run during
  // their destruction would still have a live variable to write to, and would be noticed.
  bool continued = false;
  {
    backends::headless::HeadlessServices s;
    s.analyticsPlatform.SetDependencyOutcome(DependencyStatus::Available,
                                             backends::headless::HeadlessScheduler::kNever);
    s.analyticsPlatform.CheckAndFixDependencies().ContinueWith(
        [&](const Task<DependencyStatus>&) { continued = true; });
  }
  EXPECT_FALSE(continued);
}

TEST(HeadlessServicesRemoteConfig, FetchAndActivateFollowTheScript) {
  struct Case {
    FetchStatus outcome;
    std::string valueAfter;  // of "ads_data" once activation has run
  };
  // The server always holds a new value; only a successful fetch may bring it in. After a failed
  // or throttled one, activation leaves the value of the earlier run in place.
  const Case cases[] = {
      {FetchStatus::Success, "server"},
      {FetchStatus::Failure, "earlier run"},
      {FetchStatus::Throttled, "earlier run"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(FetchStatusName(c.outcome));
    backends::headless::HeadlessServices s;
    s.remoteConfig.SetActiveValues({{"ads_data", "earlier run"}});
    s.remoteConfig.SetServerValues({{"ads_data", "server"}, {"cross_promo", "promo"}});
    s.remoteConfig.SetFetchOutcome(c.outcome, 0.5);
    auto defaults = s.remoteConfig.SetDefaults({{"local_notification", "local"}});
    auto fetch = s.remoteConfig.Fetch(0);
    EXPECT_EQ(s.remoteConfig.LastFetchStatus(), FetchStatus::Pending);
    s.Advance(kFrame);
    EXPECT_TRUE(defaults.IsCompleted());
    EXPECT_FALSE(fetch.IsCompleted()) << "the server answers after 0.5 s";
    // The clock now stands at about 0.517 s, past the scripted 0.5 s. The single frame before it
    // was too short for the fetch but enough for SetDefaults.
    s.Advance(0.5f);
    ASSERT_TRUE(fetch.IsCompleted());
    EXPECT_EQ(fetch.IsFaulted(), c.outcome != FetchStatus::Success);
    EXPECT_EQ(s.remoteConfig.LastFetchStatus(), c.outcome);
    EXPECT_EQ(s.remoteConfig.Value("ads_data"), "earlier run") << "fetched is not active yet";

    auto activate = s.remoteConfig.Activate();
    s.Advance(kFrame);
    ASSERT_TRUE(activate.IsCompleted());
    // Activating with nothing newly fetched is not an error: the task completes and its result is
    // false.
    EXPECT_EQ(activate.Result(), c.outcome == FetchStatus::Success);
    EXPECT_EQ(s.remoteConfig.Value("ads_data"), c.valueAfter);
    // This key is in neither the active nor the server values, so the lookup falls back to the
    // defaults. A key unknown to all of them reads as an empty string.
    EXPECT_EQ(s.remoteConfig.Value("local_notification"), "local");
    EXPECT_EQ(s.remoteConfig.Value("no_such_key"), "");
  }
}

TEST(HeadlessServicesRemoteConfig, MainThreadContinuationRunsAtTheDrainAndCarriesItsError) {
  backends::headless::HeadlessServices s;
  Dispatcher mainThread;
  s.remoteConfig.SetFetchOutcome(FetchStatus::Failure);
  bool ran = false;
  auto handled =
      ContinueOnMainThread(s.remoteConfig.Fetch(0), mainThread, [&](const Task<Unit>& fetch) {
        ran = true;
        fetch.Result();  // rethrows the failed fetch
      });
  // The fetch fails in this frame, but its continuation is only queued on mainThread, which
  // Advance does not drain.
  s.Advance(kFrame);
  EXPECT_FALSE(ran) << "ran before the main thread drained its steps";
  mainThread.Drain();
  EXPECT_TRUE(ran);
  // The exception rethrown inside the continuation ends up in the returned task; it does not
  // escape from Drain.
  EXPECT_TRUE(handled.IsFaulted());
}

TEST(HeadlessServicesNetwork, HttpAnswersAsScriptedAndNeverWithinTheCall) {
  backends::headless::HeadlessServices s;
  s.http.SetResponse("https://a.example/", backends::headless::HeadlessHttpClient::Ok("hi"));
  s.http.SetResponse("https://b.example/", backends::headless::HeadlessHttpClient::Status(503),
                     2.0);
  s.http.SetResponse("https://c.example/", backends::headless::HeadlessHttpClient::Ok(),
                     backends::headless::HeadlessScheduler::kNever);

  // Four requests are open at once, each with its own fate: a answers in the next frame, b after 2
  // s and within its 4 s timeout, c only when released, and the unscripted address fails to
  // connect.
  auto a = s.http.Get("https://a.example/", {});
  auto b = s.http.Get("https://b.example/", {.timeoutSeconds = 4});
  auto c = s.http.Get("https://c.example/", {});
  auto unscripted = s.http.Get("https://offline.example/", {});
  EXPECT_FALSE(a.IsCompleted());

  s.Advance(kFrame);
  ASSERT_TRUE(a.IsCompleted());
  EXPECT_EQ(a.Result().result, HttpResult::Success);
  EXPECT_EQ(a.Result().body, "hi");
  ASSERT_TRUE(unscripted.IsCompleted());
  EXPECT_EQ(unscripted.Result().result, HttpResult::ConnectionError);
  EXPECT_FALSE(b.IsCompleted());

  // Together with the frame before, 2.017 s have passed, so b is due. A 503 is an answer from the
  // server, hence ProtocolError with the status kept, unlike the ConnectionError above.
  s.Advance(2.0f);
  ASSERT_TRUE(b.IsCompleted());
  EXPECT_EQ(b.Result().result, HttpResult::ProtocolError);
  EXPECT_EQ(b.Result().status, 503);

  Frames(s, 600);
  EXPECT_FALSE(c.IsCompleted()) << "a held request waits for Release";
  // Release completes the waiting request within the call, with no Advance needed, and returns how
  // many it answered.
  EXPECT_EQ(s.http.Release("https://c.example/", backends::headless::HeadlessHttpClient::Ok()), 1u);
  EXPECT_TRUE(c.IsCompleted());

  // Requests are logged in the order of the calls, whatever became of them, so index 1 is b
  // although it was answered after the unscripted one.
  const auto requests = s.http.Requests();
  ASSERT_EQ(requests.size(), 4u);
  EXPECT_EQ(requests[1].url, "https://b.example/");
  EXPECT_EQ(requests[1].options.timeoutSeconds, 4);
}

// Records the order of the reports an adapter would see.
struct AdReports : InterstitialAdListener, RewardedAdListener {
  // Shared by both listener interfaces, so the order between interstitial and rewarded reports is
  // kept too. Both use the words "opened" and "closed", so the test shows one ad at a time.
  std::vector<std::string> seen;
  void OnInterstitialReady(const AdInfo&) override { seen.push_back("ready"); }
  void OnInterstitialOpened(const AdInfo&) override { seen.push_back("opened"); }
  void OnInterstitialShowFailed(const AdError&, const AdInfo&) override {
    seen.push_back("show failed");
  }
  void OnInterstitialClosed(const AdInfo&) override { seen.push_back("closed"); }
  void OnRewardedAvailable(const AdInfo&) override { seen.push_back("available"); }
  void OnRewardedUnavailable() override { seen.push_back("unavailable"); }
  void OnRewardedOpened(const AdInfo&) override { seen.push_back("opened"); }
  void OnRewardedEarned(const AdReward&, const AdInfo&) override { seen.push_back("earned"); }
  void OnRewardedClosed(const AdInfo&) override { seen.push_back("closed"); }
};

// The set's ad network is the simulated one, on the set's scheduler: its delays fall due with
// every other scripted answer.
TEST(HeadlessServicesAds, FullScreenAdsOpenForTheScriptedTimeAndReportInOrder) {
  backends::headless::HeadlessServices s;
  AdReports reports;
  s.ads.AddInterstitialListener(&reports);
  s.ads.AddRewardedListener(&reports);
  int started = 0;
  s.ads.AddInitializationListener([&] { ++started; });
  backends::adsim::AdNetworkScript script;
  script.openSeconds = 5;
  script.loadSeconds = 0;
  s.ads.SetScript(script);

  // Showing without a loaded ad is reported to the listener as a failure, which is why "show
  // failed" heads the expected list.
  s.ads.ShowInterstitial();  // nothing loaded, service not started
  s.ads.Init("key", {AdUnit::RewardedVideo, AdUnit::Interstitial, AdUnit::Banner});
  s.Advance(kFrame);
  EXPECT_EQ(started, 1);
  // An interstitial has to be asked for. The rewarded ad was not: its "available" arrives before
  // "ready" without any load call here.
  s.ads.LoadInterstitial();
  Frames(s, 2);
  ASSERT_TRUE(s.ads.IsInterstitialReady());
  s.ads.ShowInterstitial();
  // Showing uses up the loaded ad at once, before the ad has opened in the next frame.
  EXPECT_FALSE(s.ads.IsInterstitialReady());
  s.Advance(kFrame);
  EXPECT_TRUE(s.ads.FullScreenOpen());
  // The ad is open for 5 s: after 4.9 s it is still up, and the 0.2 s that follow carry it past
  // the end.
  s.Advance(4.9f);
  EXPECT_TRUE(s.ads.FullScreenOpen());
  s.Advance(0.2f);
  EXPECT_FALSE(s.ads.FullScreenOpen());
  EXPECT_EQ(reports.seen,
            (std::vector<std::string>{"show failed", "available", "ready", "opened", "closed"}));

  reports.seen.clear();
  script.openSeconds = 0;  // watched to the end in the frame after it opened
  s.ads.SetScript(script);
  ASSERT_TRUE(s.ads.IsRewardedVideoAvailable());
  s.ads.ShowRewardedVideo();
  Frames(s, 3);
  // Showing takes the only rewarded ad, hence "unavailable" first. The reward comes before the
  // close, and with loadSeconds at 0 the next ad is available within the same three frames.
  EXPECT_EQ(reports.seen,
            (std::vector<std::string>{"unavailable", "opened", "earned", "closed", "available"}));
}

TEST(HeadlessServicesNotifications, ScheduledUntilTheLocalClockReachesTheFireTime) {
  backends::headless::HeadlessServices s;
  s.notifications.RegisterChannel(
      {"channel_0", "Per 8 Hours", "Generic notifications", NotificationImportance::High});
  // The fire time is given twice, by the device's local clock and by its Now clock, both 30
  // minutes ahead.
  LocalNotification reminder{"Come back", "A puzzle waits", "icon_0", "",
                             s.device.LocalNow() + std::chrono::minutes(30),
                             s.device.Now() + std::chrono::minutes(30)};
  const int id = s.notifications.Send(reminder, "channel_0");
  EXPECT_EQ(s.notifications.Status(id), NotificationStatus::Scheduled);
  // One step of 1800 s reaches the fire time exactly, and that already counts as delivered.
  s.Advance(30 * 60.0f);
  EXPECT_EQ(s.notifications.Status(id), NotificationStatus::Delivered);
  s.notifications.CancelAll();
  // CancelAll forgets delivered notifications too, so the id is no longer known.
  EXPECT_EQ(s.notifications.Status(id), NotificationStatus::Unknown);
  // A channel must be registered before anything is sent on it.
  EXPECT_THROW(s.notifications.Send(reminder, "channel_9"), std::invalid_argument);
}

}  // namespace
}  // namespace engine
