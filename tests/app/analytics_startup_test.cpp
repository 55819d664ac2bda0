// The composed game's start-up, end to end: the permanent screen's analytics and remote
// components come up in the documented order, the dependency check completes on a worker
// thread, remote configuration follows, and the first level's "level_start" reaches both
// analytics services, the first one only once its check has completed.
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "analytics/analytics_manager.h"
#include "analytics/firebase_sdk.h"
#include "analytics/tarvo_analytics.h"
#include "engine/worker.h"
#include "game_app.h"
#include "gameplay/game_manager.h"
#include "gameplay_screen.h"
#include "hub/system_manager.h"
#include "remote/remote_manager.h"
#include "scenes/scene_controller.h"

namespace {

// The platform's check answers on a worker thread where there are threads.
std::string OffMain() { return engine::Worker::ThreadsAvailable() ? " (worker)" : ""; }

using CustomSystem::SystemManager;
using SDK::Analytics::AnalyticsManager;
using SDK::Analytics::FirebaseSdk;
using Tarvo::SDK::Internal::TarvoAnalytics;
using Tarvo::SDK::Internal::TarvoEvent;
using Op = backends::headless::SecondAnalyticsRecord::Op;

// One timeline of what happened, from listeners (any thread) and from the services' call
// logs, read after every frame.
class Timeline {
 public:
  explicit Timeline(backends::headless::HeadlessServices& services) : services_(services) {}

  void Note(std::string what) {
    std::lock_guard lock(mutex_);
    if (std::this_thread::get_id() != main_) what += " (worker)";
    notes_.push_back(std::move(what));
  }
  void ReadCalls() {
    auto calls = services_.remoteConfig.calls().Calls();
    for (std::size_t i = remoteCalls_; i < calls.size(); ++i)
      Note("remote config " + calls[i].op + " " + calls[i].detail);
    remoteCalls_ = calls.size();
  }
  std::vector<std::string> Notes() {
    std::lock_guard lock(mutex_);
    return notes_;
  }

 private:
  backends::headless::HeadlessServices& services_;
  std::size_t remoteCalls_ = 0;
  std::mutex mutex_;
  std::vector<std::string> notes_;
  std::thread::id main_ = std::this_thread::get_id();
};

std::vector<Op> SecondOps(const backends::headless::HeadlessServices& s) {
  std::vector<Op> ops;
  for (const auto& r : s.secondAnalytics.Records()) ops.push_back(r.op);
  return ops;
}

TEST(AnalyticsStartUp, PermanentScreenStartsInOrderAndTheFirstLevelReachesBothServices) {
  backends::headless::HeadlessHost host;
  app::AppOptions options;
  app::GameApp game(host, options);
  game.Configure();
  Timeline timeline(host.services);
  engine::Connection events(TarvoAnalytics::OnLogEvent,
                            [&](const TarvoEvent& e) { timeline.Note("event " + e.EventName); });
  engine::Connection defaults(RemoteManager::OnDefaultInitialized,
                              [&] { timeline.Note("OnDefaultInitialized"); });
  engine::Connection remote(RemoteManager::OnRemoteInitialized,
                            [&] { timeline.Note("OnRemoteInitialized"); });
  engine::Connection fetched(RemoteManager::OnFetchCompleted,
                             [&] { timeline.Note("OnFetchCompleted"); });

  // 1. Created: every Instance is set and the hub's analytics listener is in place at once.
  game.Start();
  ASSERT_NE(AnalyticsManager::Instance, nullptr);
  ASSERT_NE(FirebaseSdk::Instance, nullptr);
  ASSERT_NE(RemoteManager::Instance, nullptr);
  EXPECT_EQ(AnalyticsManager::Instance->node().screen()->name(), "System");
  SystemManager::LogEvent("created");
  EXPECT_EQ(timeline.Notes(), (std::vector<std::string>{"event created"}));
  EXPECT_EQ(host.services.analyticsPlatform.calls().Count("CheckAndFixDependencies"), 0u);
  EXPECT_TRUE(SecondOps(host.services).empty());

  // 2. Started: the check is out, the second service is up and listening, the push hookup
  // and the remote manager wait for the platform.
  host.Frame();
  EXPECT_EQ(host.services.analyticsPlatform.calls().Count("CheckAndFixDependencies"), 1u);
  EXPECT_EQ(SecondOps(host.services),
            (std::vector<Op>{Op::Initialize, Op::SubscribeAdImpressions}));
  EXPECT_EQ(FirebaseSdk::Instance->OnFirebaseInitialized.Count(), 2u);
  EXPECT_TRUE(host.services.remoteConfig.calls().Calls().empty());
  SystemManager::Progress(ProgressType::Start, 1, 0);  // before the check: second service only
  EXPECT_TRUE(host.services.analytics.Events().empty());
  FirebaseSdk::Instance->OnFirebaseInitialized.Subscribe(
      [&] { timeline.Note("OnFirebaseInitialized"); });

  // 3. The check completes on a worker; remote configuration follows; then the game's level.
  // (The test's listener on the platform's ready event came after the components' ones.)
  auto levelLoaded = [&] {
    const GameManager* level = game.context().parts.Get<app::GameplayParts>().game;
    return level && level->levelLoaded();
  };
  for (int i = 0; i < 600 && !(game.context().ready() && RemoteManager::IsFetchCompleted); ++i) {
    host.Frame();
    timeline.ReadCalls();
  }
  ASSERT_TRUE(game.context().ready());
  // Whatever the start screen, the player's way leads to the first level.
  if (!levelLoaded() && SceneController::Instance) SceneController::LoadScene(SceneType::GAMEPLAY);
  for (int i = 0; i < 600 && !levelLoaded(); ++i) host.Frame();
  ASSERT_TRUE(levelLoaded()) << "the gameplay screen has loaded its level";
  EXPECT_EQ(timeline.Notes(),
            (std::vector<std::string>{
                "event created",
                "event level_start",  // raised by the test before the check
                "OnDefaultInitialized" + OffMain(), "OnFirebaseInitialized" + OffMain(),
                "remote config SetDefaults 0 keys", "remote config Fetch " + std::to_string(0.0),
                "remote config Activate ", "OnRemoteInitialized", "OnFetchCompleted",
                "event interstitial_loaded",  // the ad network started: the first load
                "event level_start",          // the first level, from the game
            }));

  ASSERT_TRUE(RemoteManager::Initialized());
  auto first = host.services.analytics.Events();
  std::erase_if(first, [](const auto& e) { return e.name == "interstitial_loaded"; });
  ASSERT_EQ(first.size(), 1u) << "only the event after the check";
  EXPECT_EQ(first[0].name, "level_start");
  ASSERT_EQ(first[0].parameters.size(), 3u);
  EXPECT_EQ(first[0].parameters[0].value,
            (engine::AnalyticsParameter{"", std::string("level")}.value));
  EXPECT_EQ(first[0].parameters[1].value, (engine::AnalyticsParameter{"", std::int64_t{1}}.value));
  EXPECT_EQ(first[0].parameters[2].value, (engine::AnalyticsParameter{"", std::int64_t{0}}.value));
  std::vector<std::string> progressions;
  for (const auto& r : host.services.secondAnalytics.Records())
    if (r.op == Op::Progression) progressions.push_back(r.text);
  EXPECT_EQ(progressions, (std::vector<std::string>{"1", "1"}));
}

}  // namespace
