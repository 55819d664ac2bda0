/*
 * Runs the remote manager on a headless host against a scripted configuration service and checks
 * when values become readable. A test sets the service's active and server values, builds the
 * screen, then runs frames through the hand-over of defaults, the fetch and the activation. Typed
 * async loads wait for the fetch to end, while raw and immediate loads read what is active without
 * waiting for it. The fixture records the manager's events with their threads, since the first may
 * come from a worker. Defaults must be registered before the hand-over to reach the service, so
 * several tests turn on that moment.
 */
#include "remote/remote_manager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "analytics/firebase_push_notification.h"
#include "analytics/firebase_sdk.h"
#include "backends/headless/headless_host.h"
#include "engine/log.h"
#include "engine/worker.h"

namespace remote_manager_test {

// Nested inside AdsRecord so that a decoding error has a path to name, as in
// "interstitialAdData.activeLevel".
struct Interstitial {
  int32_t activeLevel = 0;
};
ONESTROKE_RECORD(Interstitial, activeLevel)

struct AdsRecord {
  // Starts true, so a loaded false can only have come from the remote text.
  bool adsActive = true;
  Interstitial interstitialAdData;
  std::vector<int32_t> androidVersions;
  float initialGapTime = 0;
};
ONESTROKE_RECORD(AdsRecord, adsActive, interstitialAdData, androidVersions, initialGapTime)

}  // namespace remote_manager_test

namespace {

using engine::RecordToText;

using engine::FetchStatus;
using remote_manager_test::AdsRecord;
using SDK::Analytics::FirebaseSdk;
using Loaded = engine::Task<std::shared_ptr<AdsRecord>>;

// The gap acts as a marker: reading it back tells which default, or which service value, a load
// returned.
AdsRecord Local(float gap) {
  AdsRecord r;
  r.initialGapTime = gap;
  return r;
}

// Returns the message that a faulted load throws from Result, or an empty text if it throws
// nothing, so a search for an expected message then fails.
std::string ErrorOf(const Loaded& task) {
  try {
    task.Result();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "";
}

// The platform bootstrap and the remote manager on the permanent screen, with a record of
// the manager's events: which, in what order, on which thread.
class RemoteManagerTest : public ::testing::Test {
 protected:
  // Only registers the screen. Nothing exists until Build, which leaves a test room to script the
  // service first.
  RemoteManagerTest() {
    host.engine.screens().Register("System", [](engine::Screen& s) {
      engine::Node& root = s.CreateRoot("System");
      root.AddComponent<FirebaseSdk>();
      root.AddComponent<RemoteManager>();
    });
  }

  // Creates the components without running a frame, so a load made right after it registers its
  // default before start-up begins.
  void Build() { host.engine.screens().LoadNow("System"); }
  RemoteManager& Manager() { return *RemoteManager::Instance; }
  // Frames until `done` holds (at most `limit`); the number of frames run.
  template <class F>
  int FramesUntil(F done, int limit = 120) {
    // The condition is tested before each frame, so one that already holds costs no frame.
    // Reaching the limit is not reported as a failure; callers check the outcome themselves.
    int n = 0;
    while (!done() && n < limit) {
      host.Frame();
      ++n;
    }
    return n;
  }
  void RunStartUp() {
    FramesUntil([] { return RemoteManager::IsFetchCompleted.load(); });
    // The completed flag is not quite the end: a waiting load looks at it once per frame, so it
    // needs a further frame to finish.
    host.Frames(2);
  }
  // Copied under the lock, because a worker thread may be appending at the same time.
  std::vector<std::string> Events() {
    std::lock_guard lock(mutex_);
    return events_;
  }
  // Judges the first occurrence of the event; one that was never raised also gives false.
  bool OnMain(const std::string& event) {
    std::lock_guard lock(mutex_);
    for (std::size_t i = 0; i < events_.size(); ++i)
      if (events_[i] == event) return threads_[i] == main_;
    return false;
  }

  engine::LogCapture log;
  backends::headless::HeadlessHost host;
  backends::headless::HeadlessRemoteConfig& service = host.services.remoteConfig;

 private:
  // Runs on whichever thread raises the event and notes that thread. Both lists grow under one
  // lock, so equal indices belong to the same event.
  void Seen(const char* event) {
    std::lock_guard lock(mutex_);
    events_.push_back(event);
    threads_.push_back(std::this_thread::get_id());
  }
  std::mutex mutex_;
  std::vector<std::string> events_;
  std::vector<std::thread::id> threads_;
  std::thread::id main_ = std::this_thread::get_id();
  // The connections come after the mutex and the lists they write to, so they are dropped first
  // and no event can reach a destroyed member.
  engine::Connection defaultSeen_{RemoteManager::OnDefaultInitialized, [this] { Seen("default"); }};
  engine::Connection remoteSeen_{RemoteManager::OnRemoteInitialized, [this] { Seen("remote"); }};
  engine::Connection fetchedSeen_{RemoteManager::OnFetchCompleted, [this] { Seen("fetched"); }};
};

// Three values compete: the caller's default 1, the active 5 and the server's 30. Getting 30
// proves that the load waited through the activation and did not read the older active value.
TEST_F(RemoteManagerTest, EarlyLoadWaitsForTheFetchAndReadsTheActivatedValue) {
  service.SetActiveValues({{"ads_data", R"({"initialGapTime": 5})"}});
  service.SetServerValues(
      {{"ads_data", R"({"initialGapTime": 30, "interstitialAdData": {"activeLevel": 4}})"}});
  Build();
  Loaded load = RemoteManager::LoadAsync("ads_data", Local(1));
  for (int i = 0; i < 120 && !RemoteManager::IsFetchCompleted; ++i) {
    host.Frame();
    if (!RemoteManager::IsFetchCompleted) {
      ASSERT_FALSE(load.IsCompleted()) << "frame " << i;
    }
  }
  ASSERT_TRUE(RemoteManager::IsFetchCompleted);
  EXPECT_FALSE(load.IsCompleted()) << "the wait checks once per frame, on the next frame";
  host.Frame();
  ASSERT_TRUE(load.IsCompleted());
  const auto record = load.Result();
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->initialGapTime, 30);
  EXPECT_EQ(record->interstitialAdData.activeLevel, 4);
  EXPECT_TRUE(record->androidVersions.empty()) << "a missing list decodes empty";

  EXPECT_EQ(Events(), (std::vector<std::string>{"default", "remote", "fetched"}));
  EXPECT_EQ(OnMain("default"), !engine::Worker::ThreadsAvailable())
      << "raised on the platform's worker thread, where there are threads";
  EXPECT_TRUE(OnMain("remote"));
  EXPECT_TRUE(OnMain("fetched"));
  const auto calls = service.calls().Calls();
  // The order matters: the defaults go over before the fetch, and activation follows it. The
  // single key is the default that the early load registered.
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0], (backends::headless::ServiceCall{"SetDefaults", "1 keys"}));
  EXPECT_EQ(calls[1], (backends::headless::ServiceCall{"Fetch", std::to_string(0.0)}));
  EXPECT_EQ(calls[2].op, "Activate");
  EXPECT_TRUE(RemoteManager::Initialized());
  EXPECT_FALSE(RemoteManager::IsFetchFailed);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "Success"));
}

// Once the fetch is over nothing is left to wait for, so the task is complete without another
// frame. This overload registers no default.
TEST_F(RemoteManagerTest, LoadAfterTheFetchIsCompleteWhenTheCallReturns) {
  service.SetServerValues({{"ads_data", R"({"adsActive": false})"}});
  Build();
  RunStartUp();
  Loaded load = RemoteManager::LoadAsync<AdsRecord>("ads_data");
  ASSERT_TRUE(load.IsCompleted());
  EXPECT_FALSE(load.Result()->adsActive);
}

// By the time this event is raised the defaults have been handed over. The new one is kept in the
// manager's snapshot but is unknown to the service, and as the server has no such key the load
// ends with a null record, not an error.
TEST_F(RemoteManagerTest, ReaderLoadingFromOnRemoteInitializedGetsNoRecordForAKeyTheServerLacks) {
  service.SetServerValues({{"cross_promo", "{}"}});
  Build();
  std::optional<Loaded> load;
  engine::Connection reader(RemoteManager::OnRemoteInitialized, [&] {
    load = RemoteManager::LoadAsync("local_notification", Local(2));
  });
  RunStartUp();
  reader.Reset();
  ASSERT_TRUE(load && load->IsCompleted());
  EXPECT_EQ(load->Result(), nullptr) << "the default came after the hand-over";
  EXPECT_EQ(Manager().DefaultsSnapshot().count("local_notification"), 1u);
}

// The counterpart of the previous test: this event comes before the hand-over, so a default added
// by its listener is still included. It is the one key in the SetDefaults call.
TEST_F(RemoteManagerTest, DefaultsRegisteredDuringOnDefaultInitializedAreHandedOver) {
  Build();
  std::optional<Loaded> late;  // written on the worker while the main thread waits for it
  engine::Connection listener(RemoteManager::OnDefaultInitialized,
                              [&] { late = RemoteManager::LoadAsync("late_key", Local(7)); });
  RunStartUp();
  listener.Reset();
  EXPECT_EQ(service.calls().Calls().at(0),
            (backends::headless::ServiceCall{"SetDefaults", "1 keys"}));
  ASSERT_TRUE(late && late->IsCompleted());
  ASSERT_NE(late->Result(), nullptr) << ErrorOf(*late);
  EXPECT_EQ(late->Result()->initialGapTime, 7) << "the service answers with the default";
}

// The flag and the event differ here: IsFetchCompleted turns true after a failed fetch so that
// waiting loads can go on, but OnFetchCompleted is not raised. Getting 12 and not the server's 99
// shows that nothing was activated.
TEST_F(RemoteManagerTest, FetchThatDoesNotSucceedStillAnnouncesAndLoadsReadWhatWasActive) {
  for (FetchStatus outcome : {FetchStatus::Failure, FetchStatus::Throttled}) {
    SCOPED_TRACE(engine::FetchStatusName(outcome));
    backends::headless::HeadlessHost other;
    other.engine.screens().Register("System", [](engine::Screen& s) {
      engine::Node& root = s.CreateRoot("System");
      root.AddComponent<FirebaseSdk>();
      root.AddComponent<RemoteManager>().allRemoteInfo.push_back({"scene", "entry"});
    });
    other.services.remoteConfig.SetActiveValues({{"ads_data", R"({"initialGapTime": 12})"}});
    other.services.remoteConfig.SetServerValues({{"ads_data", R"({"initialGapTime": 99})"}});
    other.services.remoteConfig.SetFetchOutcome(outcome);
    bool remote = false, fetched = false;
    engine::Connection r(RemoteManager::OnRemoteInitialized, [&] { remote = true; });
    engine::Connection f(RemoteManager::OnFetchCompleted, [&] { fetched = true; });
    other.engine.screens().LoadNow("System");
    Loaded load = RemoteManager::LoadAsync<AdsRecord>("ads_data");
    other.Frames(10);
    r.Reset();
    f.Reset();
    EXPECT_TRUE(remote);
    EXPECT_FALSE(fetched);
    EXPECT_TRUE(RemoteManager::IsFetchCompleted);
    EXPECT_TRUE(RemoteManager::IsFetchFailed);
    ASSERT_TRUE(load.IsCompleted());
    EXPECT_EQ(load.Result()->initialGapTime, 12);
    EXPECT_EQ(other.services.remoteConfig.calls().Count("Activate"), 0u);
    // Entries are appended on activation, so without one the scene's own entry stays alone.
    EXPECT_EQ(RemoteManager::Instance->allRemoteInfo.size(), 1u);
  }
}

// The new entries come in key order, not in the order the server listed them. A key known only
// through its default is included, with the record's text as its value.
TEST_F(RemoteManagerTest, EveryActivationAppendsOneEntryPerKeyBehindTheSceneEntries) {
  service.SetServerValues({{"b", "2"}, {"a", "1"}});
  Build();
  Manager().allRemoteInfo.push_back({"placed", "in the scene"});
  // The task is dropped on purpose; what counts is that the call registers the default.
  RemoteManager::LoadAsync("c", Local(0));  // a default before the hand-over: a key too
  RunStartUp();
  const auto& info = Manager().allRemoteInfo;
  ASSERT_EQ(info.size(), 4u);
  EXPECT_EQ(info[0].key, "placed");
  const std::vector<std::pair<std::string, std::string>> want = {
      {"a", "1"}, {"b", "2"}, {"c", RecordToText(Local(0))}};
  for (std::size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(info[i + 1].key, want[i].first);
    EXPECT_EQ(info[i + 1].value, want[i].second);
  }
}

// The fetch is set never to finish, so an answer on the next frame shows that the raw load does
// not depend on it. The text arrives undecoded, and a missing key gives an empty text, which the
// brackets turn into "[]".
TEST_F(RemoteManagerTest, RawLoadAnswersOneFrameLaterWithoutWaitingForTheFetch) {
  service.SetActiveValues({{"ads_data", "raw {text"}});
  service.SetFetchOutcome(FetchStatus::Success, backends::headless::HeadlessScheduler::kNever);
  Build();
  std::vector<std::string> got;
  RemoteManager::Load("ads_data", [&](const std::string& text) { got.push_back(text); });
  RemoteManager::Load("missing", [&](const std::string& text) { got.push_back("[" + text + "]"); });
  EXPECT_TRUE(got.empty());
  host.Frame();
  EXPECT_EQ(got, (std::vector<std::string>{"raw {text", "[]"}));
  host.Frames(5);
  EXPECT_FALSE(RemoteManager::IsFetchCompleted);
  // Each callback has run once; later frames do not repeat it.
  EXPECT_EQ(got.size(), 2u);
}

// The same call gives 3 before the activation and 4 after it. A key without a value gives null.
TEST_F(RemoteManagerTest, ImmediateLoadDecodesWhatIsActiveAtThatMoment) {
  service.SetActiveValues({{"ads_data", R"({"initialGapTime": 3})"}});
  service.SetServerValues({{"ads_data", R"({"initialGapTime": 4})"}});
  Build();
  EXPECT_EQ(RemoteManager::Load<AdsRecord>("ads_data")->initialGapTime, 3);
  EXPECT_EQ(RemoteManager::Load<AdsRecord>("none"), nullptr);
  RunStartUp();
  EXPECT_EQ(RemoteManager::Load<AdsRecord>("ads_data")->initialGapTime, 4);
}

// Only the second load fails, and it does so at once, without waiting for the fetch. The first
// keeps its registration, so its value 1 is what the service later answers with.
TEST_F(RemoteManagerTest, DefaultRegisteredTwiceFailsThatLoadNamingTheKeyAndKeepsTheFirst) {
  Build();
  Loaded first = RemoteManager::LoadAsync("ads_data", Local(1));
  Loaded second = RemoteManager::LoadAsync("ads_data", Local(2));
  ASSERT_TRUE(second.IsFaulted());
  EXPECT_NE(ErrorOf(second).find("\"ads_data\" registered twice"), std::string::npos)
      << ErrorOf(second);
  EXPECT_FALSE(first.IsCompleted());
  EXPECT_EQ(Manager().DefaultsSnapshot().at("ads_data"), RecordToText(Local(1)));
  RunStartUp();
  ASSERT_TRUE(first.IsCompleted());
  EXPECT_EQ(first.Result()->initialGapTime, 1) << "the handed-over default is what is active";
}

// Two ways to fail: text that is not JSON, and valid JSON with the wrong type inside. Both
// messages name the remote key, and the second adds the path of the field.
TEST_F(RemoteManagerTest, TextThatDoesNotDecodeFailsTheLoadWithAClearError) {
  service.SetServerValues(
      {{"broken", "{not json"}, {"wrong", R"({"interstitialAdData": {"activeLevel": "four"}})"}});
  Build();
  RunStartUp();
  Loaded broken = RemoteManager::LoadAsync<AdsRecord>("broken");
  Loaded wrong = RemoteManager::LoadAsync<AdsRecord>("wrong");
  ASSERT_TRUE(broken.IsFaulted());
  EXPECT_NE(ErrorOf(broken).find("remote value \"broken\": not valid JSON"), std::string::npos);
  ASSERT_TRUE(wrong.IsFaulted());
  EXPECT_NE(ErrorOf(wrong).find("remote value \"wrong\": key \"interstitialAdData.activeLevel\""),
            std::string::npos)
      << ErrorOf(wrong);
}

// The missing dependency stops start-up before the first event: no service call is made and an
// async load is still pending after 300 frames. The immediate load does not depend on start-up and
// reads the active 8.
TEST_F(RemoteManagerTest, WithoutTheServicesNothingIsHandedOverAndLoadsWaitOn) {
  host.services.analyticsPlatform.SetDependencyOutcome(engine::DependencyStatus::UnavailableOther);
  service.SetActiveValues({{"ads_data", R"({"initialGapTime": 8})"}});
  Build();
  Loaded load = RemoteManager::LoadAsync("ads_data", Local(1));
  host.Frames(300);
  EXPECT_FALSE(load.IsCompleted());
  EXPECT_TRUE(Events().empty());
  EXPECT_EQ(service.calls().Calls().size(), 0u);
  EXPECT_FALSE(RemoteManager::Initialized());
  EXPECT_EQ(RemoteManager::Load<AdsRecord>("ads_data")->initialGapTime, 8);
}

TEST_F(RemoteManagerTest, ManagerDestroyedDuringTheFetchStillAnnouncesAndFailsWaitingLoads) {
  service.SetFetchOutcome(FetchStatus::Success, 1.0);
  Build();
  Loaded load = RemoteManager::LoadAsync("ads_data", Local(1));
  // Unloading waits until the Fetch call is recorded, so the manager really goes away in the
  // middle of it.
  FramesUntil([this] { return service.calls().Count("Fetch") == 1; });
  host.engine.screens().UnloadAsync("System");
  host.Frame();
  ASSERT_TRUE(load.IsFaulted());
  EXPECT_NE(ErrorOf(load).find("destroyed during the load"), std::string::npos);
  // Two seconds outlast the one-second fetch, so its late answer arrives with the manager gone.
  // The completed flag is still set, but nothing is activated and OnFetchCompleted stays silent.
  host.Seconds(2);
  EXPECT_TRUE(RemoteManager::IsFetchCompleted);
  EXPECT_EQ(service.calls().Count("Activate"), 0u);
  EXPECT_EQ(Events(), (std::vector<std::string>{"default", "remote"}));
  // With no manager the two forms fail differently: the immediate load throws, while the async one
  // returns a task that is already faulted.
  EXPECT_THROW(RemoteManager::Load<AdsRecord>("ads_data"), RemoteError);
  Loaded orphan = RemoteManager::LoadAsync("x", Local(0));
  ASSERT_TRUE(orphan.IsFaulted());
  EXPECT_NE(ErrorOf(orphan).find("no remote manager"), std::string::npos);
}

// The platform component on a screen of its own that goes first, its ready event with it: the
// remote manager and the push hookup then let go of that event without touching it (under the
// address sanitizer a touch is a report), and the check coming back late reaches nobody.
TEST(RemotePlatformGoneFirst, ReadyListenersLetGoOfTheEventWithoutTouchingIt) {
  backends::headless::HeadlessHost host;
  host.services.analyticsPlatform.SetDependencyOutcome(
      engine::DependencyStatus::Available, backends::headless::HeadlessScheduler::kNever);
  auto& screens = host.engine.screens();
  screens.Register("Platform",
                   [](engine::Screen& s) { s.CreateRoot("Platform").AddComponent<FirebaseSdk>(); });
  screens.Register("Listeners", [](engine::Screen& s) {
    engine::Node& root = s.CreateRoot("Listeners");
    root.AddComponent<RemoteManager>();
    root.AddComponent<SDK::Analytics::FirebasePushNotification>();
  });
  screens.LoadNow("Platform");
  screens.LoadNow("Listeners");
  host.Frame();  // all start: the check is out, both listen to the ready event
  ASSERT_NE(FirebaseSdk::Instance, nullptr);
  // One listener is the remote manager, the other the push component.
  EXPECT_EQ(FirebaseSdk::Instance->OnFirebaseInitialized.Count(), 2u);
  screens.UnloadAsync("Platform");
  host.Frame();
  ASSERT_EQ(FirebaseSdk::Instance, nullptr);
  screens.UnloadAsync("Listeners");
  host.Frame();
  EXPECT_EQ(RemoteManager::Instance, nullptr);
  // The push component removes its listener when it goes, even though it never added one, as the
  // AddListener count below shows.
  EXPECT_EQ(host.services.push.calls().Count("RemoveListener"), 1u);
  // One answer was still pending and is delivered now, with both listeners gone; the two zero
  // counts that follow show that nobody acted on it.
  EXPECT_EQ(host.services.analyticsPlatform.WaitForCompletion(), 1u);
  EXPECT_EQ(host.services.push.calls().Count("AddListener"), 0u);
  EXPECT_EQ(host.services.remoteConfig.calls().Count("SetDefaults"), 0u);
}

// Unlike a failed fetch, a failed activation still raises OnFetchCompleted, so all three events
// appear.
TEST_F(RemoteManagerTest, FailedHandOverOrActivationDoesNotStopTheStartUp) {
  service.SetDefaultsFail(true);
  service.SetActivateFails(true);
  service.SetServerValues({{"k", "v"}});
  Build();
  RunStartUp();
  EXPECT_EQ(Events(), (std::vector<std::string>{"default", "remote", "fetched"}));
  EXPECT_TRUE(RemoteManager::IsFetchCompleted);
}

// The hand-over on the worker thread reads the defaults while the main thread adds more and
// subscribes to the events; run under ThreadSanitizer.
TEST_F(RemoteManagerTest, ThreadedHandOverWhileTheMainThreadRegistersDefaults) {
  host.services.analyticsPlatform.SetDependencyOutcome(
      engine::DependencyStatus::Available, backends::headless::HeadlessScheduler::kNever);
  Build();
  // Starts the components, which sends out the dependency check; until then there would be no
  // pending answer for the releaser to deliver.
  host.Frame();
  std::atomic<bool> answered = false;
  std::thread releaser([&] {
    host.services.analyticsPlatform.WaitForCompletion();
    answered = true;
  });
  std::vector<Loaded> loads;
  // The cap ends the loop even if the releasing thread is slow to get going.
  while (!answered && loads.size() < 20000) {
    loads.push_back(RemoteManager::LoadAsync("key_" + std::to_string(loads.size()), Local(1)));
    // Changes the listener list while the worker may be raising this very event.
    auto d = RemoteManager::OnDefaultInitialized.Subscribe([] {});
    RemoteManager::OnDefaultInitialized.Unsubscribe(d);
  }
  // Joined before any further frame, so start-up continues with the hand-over finished.
  releaser.join();
  RunStartUp();
  // The hand-over took the defaults registered up to its moment: a prefix of the loads.
  const std::string detail = service.calls().Calls().at(0).detail;
  // The detail reads like "57 keys"; the number before the space is how many defaults were handed
  // over.
  const std::size_t handed = std::stoul(detail.substr(0, detail.find(' ')));
  EXPECT_LE(handed, loads.size());
  for (std::size_t i = 0; i < loads.size(); ++i) {
    ASSERT_TRUE(loads[i].IsCompleted()) << i;
    // With 57 handed over, key_0 to key_56 get their default back as a record. Later keys reached
    // neither the service nor the server, so their loads complete with null.
    ASSERT_EQ(loads[i].Result() != nullptr, i < handed) << i;
  }
  EXPECT_EQ(Events(), (std::vector<std::string>{"default", "remote", "fetched"}));
}

}  // namespace
