#include "backends/desktop/desktop_services.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <fstream>
#include <optional>
#include <thread>

#include "backends/desktop/desktop_test_util.h"
#include "backends/desktop/test_http_server.h"
#include "engine/log.h"

namespace {

using engine::DesktopServices;

TEST(DesktopServicesTest, RunsOfflineOutOfTheBoxOnTheBundledAssets) {
  desktoptest::TempDir dir;
  const auto dataDir = dir.path() / "nested" / "data";  // made on demand
  engine::Dispatcher dispatcher;
  DesktopServices desktop(dataDir, ONESTROKE_ASSETS_DIR, dispatcher);
  const engine::Services s = desktop.services();
  EXPECT_EQ(s.http, &desktop.http());
  EXPECT_EQ(s.remoteConfig, &desktop.remoteConfig());
  EXPECT_EQ(s.analyticsPlatform, &desktop.analyticsPlatform());
  EXPECT_EQ(s.analytics, &desktop.analytics());
  EXPECT_EQ(s.secondAnalytics, &desktop.secondAnalytics());
  EXPECT_EQ(s.ads, &desktop.headless().ads);
  for (const void* service : {static_cast<const void*>(s.audio), static_cast<const void*>(s.push),
                              static_cast<const void*>(s.store), static_cast<const void*>(s.images),
                              static_cast<const void*>(s.notifications)}) {
    EXPECT_NE(service, nullptr);
  }

  auto check = s.analyticsPlatform->CheckAndFixDependencies();
  ASSERT_TRUE(desktoptest::DrainUntil(dispatcher, check));
  EXPECT_EQ(check.Result(), engine::DependencyStatus::Available);

  auto fetch = s.remoteConfig->Fetch(0);
  ASSERT_TRUE(desktoptest::DrainUntil(dispatcher, fetch));
  EXPECT_EQ(s.remoteConfig->LastFetchStatus(), engine::FetchStatus::Success);
  auto activate = s.remoteConfig->Activate();
  ASSERT_TRUE(desktoptest::DrainUntil(dispatcher, activate));
  EXPECT_NE(s.remoteConfig->Value("ads_data").find("adsActive"), std::string::npos);
  EXPECT_TRUE(std::filesystem::exists(dataDir / "remote_config.json"));

  s.analytics->SetCollectionEnabled(true);
  s.analytics->LogEvent("level_start", {{"level", std::int64_t{1}}});
  s.secondAnalytics->NewProgressionEvent(engine::ProgressionStatus::Start, "1");
  ASSERT_NE(desktop.eventStore(), nullptr);
  EXPECT_EQ(desktop.eventStore()->Count(), 2);
  EXPECT_EQ(desktop.eventStore()->File(), dataDir / "events.db");

  desktop.Shutdown();
  desktop.Shutdown();  // idempotent; the services stay callable until destroyed
  s.analytics->LogEvent("after_shutdown", {});
}

TEST(DesktopServicesTest, ExportsToAConfiguredCollector) {
  desktoptest::TempDir dir;
  testhttp::TestHttpServer collector;
  collector.Route("/collect", testhttp::Ok());
  engine::Dispatcher dispatcher;
  engine::DesktopServicesOptions options;
  options.collectorAddress = collector.Url("/collect");
  options.exporter.pollSeconds = 0.02;
  DesktopServices desktop(dir.path(), ONESTROKE_ASSETS_DIR, dispatcher, options);
  ASSERT_NE(desktop.exporter(), nullptr);
  desktop.analytics().SetCollectionEnabled(true);
  desktop.analytics().LogEvent("level_start", {});
  const auto start = std::chrono::steady_clock::now();
  while (desktop.eventStore()->UnexportedCount() != 0 && desktoptest::SecondsSince(start) < 10)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_EQ(desktop.eventStore()->UnexportedCount(), 0);
  EXPECT_EQ(collector.Count("/collect"), 1u);
}

TEST(DesktopServicesTest, RefusesAddressesAndSetsADamagedEventStoreAside) {
  desktoptest::TempDir dir;
  engine::Dispatcher dispatcher;
  for (int which = 0; which < 2; ++which) {
    engine::DesktopServicesOptions options;
    (which == 0 ? options.remoteAddress : options.collectorAddress) = "http://example.com/x";
    EXPECT_THROW(DesktopServices(dir.path(), ONESTROKE_ASSETS_DIR, dispatcher, options),
                 std::invalid_argument);
  }

  { std::ofstream(dir.path() / "events.db") << "not a database"; }
  engine::LogCapture log;
  DesktopServices desktop(dir.path(), ONESTROKE_ASSETS_DIR, dispatcher);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, (dir.path() / "events.db").string()));
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "events.db.bad"));
  ASSERT_NE(desktop.eventStore(), nullptr);
  EXPECT_EQ(desktop.eventStore()->Count(), 0);
}

class ScopedEnv {
 public:
  explicit ScopedEnv(const char* name) : name_(name) {
    if (const char* value = std::getenv(name)) saved_ = value;
  }
  ~ScopedEnv() {
    if (saved_) {
      ::setenv(name_, saved_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }
  void Set(const char* value) {
    if (value) {
      ::setenv(name_, value, 1);
    } else {
      ::unsetenv(name_);
    }
  }

 private:
  const char* name_;
  std::optional<std::string> saved_;
};

TEST(DesktopServicesTest, DefaultDataDirFollowsTheBaseDirectoryRules) {
  ScopedEnv xdg("XDG_DATA_HOME"), home("HOME");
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
  for (const auto& c : cases) {
    xdg.Set(c.xdg);
    home.Set(c.home);
    if (c.expected) {
      EXPECT_EQ(engine::DefaultDataDir(), std::filesystem::path(c.expected));
    } else {
      EXPECT_THROW(engine::DefaultDataDir(), std::runtime_error);
    }
  }
}

}  // namespace
