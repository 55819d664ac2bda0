#include "backends/desktop/desktop_remote_config.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <condition_variable>
#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <thread>

#include "backends/desktop/desktop_test_util.h"
#include "backends/desktop/http_module/curl_http.h"
#include "backends/desktop/lazy_http.h"
#include "backends/desktop/test_http_server.h"
#include "engine/log.h"

namespace {

using engine::FetchStatus;
using Values = std::map<std::string, std::string>;

std::string ReadFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void WriteFile(const std::filesystem::path& file, const std::string& text) {
  std::ofstream(file, std::ios::binary) << text;
}

class DesktopRemoteConfigTest : public ::testing::Test {
 protected:
  std::unique_ptr<backends::desktop::DesktopRemoteConfig> Make(std::string address,
                                                               double timeoutSeconds = 5) {
    backends::desktop::DesktopRemoteConfigOptions options;
    options.address = std::move(address);
    options.embeddedFile = dir.path() / "remote_server.json";
    options.stateFile = dir.path() / "remote_config.json";
    options.timeoutSeconds = timeoutSeconds;
    options.clock = [this] { return now; };
    return std::make_unique<backends::desktop::DesktopRemoteConfig>(dispatcher, &http,
                                                                    std::move(options));
  }

  // Fetches and waits; returns the status the service reports afterwards.
  FetchStatus FetchAndWait(backends::desktop::DesktopRemoteConfig& config, double cacheExpiry = 0) {
    auto task = config.Fetch(cacheExpiry);
    EXPECT_TRUE(desktoptest::DrainUntil(dispatcher, task));
    EXPECT_EQ(task.IsFaulted(), config.LastFetchStatus() != FetchStatus::Success);
    return config.LastFetchStatus();
  }

  bool ActivateAndWait(backends::desktop::DesktopRemoteConfig& config) {
    auto task = config.Activate();
    EXPECT_FALSE(task.IsCompleted());  // answered through the dispatcher
    EXPECT_TRUE(desktoptest::DrainUntil(dispatcher, task));
    return task.Result();
  }

  desktoptest::TempDir dir;
  engine::Dispatcher dispatcher;
  backends::desktop::CurlHttpClient http{dispatcher};
  testhttp::TestHttpServer server;
  double now = 1000;
};

TEST_F(DesktopRemoteConfigTest, FetchActivatePersistAndReadBackWithoutNetwork) {
  server.Route("/config",
               testhttp::Ok(R"({"greeting": "hello", "ads_data": "{\"adsActive\":true}"})"));
  auto config = Make(server.Url("/config"));
  EXPECT_EQ(config->LastFetchStatus(), FetchStatus::Pending);
  auto defaults = config->SetDefaults({{"greeting", "default"}, {"only_default", "d"}});
  EXPECT_TRUE(desktoptest::DrainUntil(dispatcher, defaults));

  auto fetch = config->Fetch(0);
  EXPECT_EQ(config->LastFetchStatus(), FetchStatus::Pending);
  ASSERT_TRUE(desktoptest::DrainUntil(dispatcher, fetch));
  EXPECT_FALSE(fetch.IsFaulted());
  EXPECT_EQ(config->LastFetchStatus(), FetchStatus::Success);
  EXPECT_EQ(config->Value("greeting"), "default");  // fetched, not yet active

  EXPECT_TRUE(ActivateAndWait(*config));
  EXPECT_EQ(config->Value("greeting"), "hello");
  EXPECT_EQ(config->Value("ads_data"), R"({"adsActive":true})");
  EXPECT_EQ(config->Value("only_default"), "d");
  EXPECT_EQ(config->Value("missing"), "");
  EXPECT_EQ(config->Keys(), (std::vector<std::string>{"ads_data", "greeting", "only_default"}));
  EXPECT_FALSE(ActivateAndWait(*config));  // nothing new

  config->Flush();
  const Values persisted = backends::desktop::DesktopRemoteConfig::ParseDocument(
      ReadFile(dir.path() / "remote_config.json"), 1 << 20);
  EXPECT_EQ(persisted, (Values{{"ads_data", R"({"adsActive":true})"}, {"greeting", "hello"}}));
  for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
    EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();

  // The next run, with the server gone: the last activated values are in use at once.
  config.reset();
  const std::string gone = server.Url("/config");
  server.Stop();
  auto offline = Make(gone);
  EXPECT_EQ(offline->Value("greeting"), "hello");
  EXPECT_EQ(FetchAndWait(*offline), FetchStatus::Failure);
  EXPECT_FALSE(ActivateAndWait(*offline));
  EXPECT_EQ(offline->Value("greeting"), "hello");
}

struct FailureCase {
  const char* name;
  testhttp::Reply reply;
  FetchStatus status;
  const char* logged;  // a fragment of the warning
};

TEST_F(DesktopRemoteConfigTest, UnusableAnswersFailAndKeepTheActiveValues) {
  server.Route("/good", testhttp::Ok(R"({"k": "active"})"));
  {
    auto config = Make(server.Url("/good"));
    ASSERT_EQ(FetchAndWait(*config), FetchStatus::Success);
    ASSERT_TRUE(ActivateAndWait(*config));
  }
  const FailureCase cases[] = {
      {"not found", testhttp::Status(404), FetchStatus::Failure, "HTTP status 404"},
      {"unavailable", testhttp::Status(503), FetchStatus::Failure, "HTTP status 503"},
      {"hanging", testhttp::Hang(), FetchStatus::Failure, "ConnectionError"},
      {"oversized", testhttp::Streamed(std::string(300 * 1024, ' ') + "{}"), FetchStatus::Failure,
       "DataProcessingError"},
      {"not json", testhttp::Ok("{\"k\": "), FetchStatus::Failure, "not valid JSON"},
      {"array", testhttp::Ok("[\"k\", \"v\"]"), FetchStatus::Failure, "a list"},
      {"number value", testhttp::Ok(R"({"k": "v", "n": 3})"), FetchStatus::Failure,
       "key \"n\": expected text, got a number"},
      {"nested value", testhttp::Ok(R"({"k": {"inner": "v"}})"), FetchStatus::Failure, "nested"},
      {"deep nesting", testhttp::Ok(std::string(100000, '[')), FetchStatus::Failure, "nested"},
      {"empty body", testhttp::Ok(""), FetchStatus::Failure, "not valid JSON"},
      {"throttled", testhttp::Status(429), FetchStatus::Throttled, "HTTP 429"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = "/case/" + std::to_string(&c - cases);
    server.Route(path, c.reply);
    auto config = Make(server.Url(path), /*timeoutSeconds=*/1);
    engine::LogCapture log;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(engine::FetchStatusName(FetchAndWait(*config)),
              std::string(engine::FetchStatusName(c.status)));
    EXPECT_LT(desktoptest::SecondsSince(start), 5.0);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, c.logged)) << c.logged;
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, server.Url(path)));
    EXPECT_FALSE(ActivateAndWait(*config));
    EXPECT_EQ(config->Value("k"), "active");
  }
}

TEST_F(DesktopRemoteConfigTest, ThrottledServerIsNotAskedAgainWithinTheWindow) {
  server.Route("/config", testhttp::Status(429));
  auto config = Make(server.Url("/config"));
  EXPECT_EQ(FetchAndWait(*config), FetchStatus::Throttled);
  now += 30;
  EXPECT_EQ(FetchAndWait(*config), FetchStatus::Throttled);
  EXPECT_EQ(server.Count("/config"), 1u);
  now += 31;
  server.Route("/config", testhttp::Ok(R"({"k": "v"})"));
  EXPECT_EQ(FetchAndWait(*config), FetchStatus::Success);
  EXPECT_EQ(server.Count("/config"), 2u);
}

TEST_F(DesktopRemoteConfigTest, CacheExpiryReusesARecentFetchAndZeroAlwaysAsks) {
  server.Route("/config", testhttp::Ok(R"({"k": "v"})"));
  auto config = Make(server.Url("/config"));
  EXPECT_EQ(FetchAndWait(*config, 0), FetchStatus::Success);
  now += 10;
  EXPECT_EQ(FetchAndWait(*config, 100), FetchStatus::Success);
  EXPECT_EQ(server.Count("/config"), 1u);
  EXPECT_EQ(FetchAndWait(*config, 5), FetchStatus::Success);  // older than 5 s: asks
  EXPECT_EQ(FetchAndWait(*config, 0), FetchStatus::Success);
  EXPECT_EQ(server.Count("/config"), 3u);
}

TEST_F(DesktopRemoteConfigTest, FetchesWhileOneIsInFlightJoinIt) {
  server.Route("/config", testhttp::Delayed(0.3, R"({"k": "v"})"));
  auto config = Make(server.Url("/config"));
  auto first = config->Fetch(0);
  auto second = config->Fetch(0);
  ASSERT_TRUE(desktoptest::DrainUntil(dispatcher, second));
  EXPECT_TRUE(first.IsCompleted());
  EXPECT_EQ(server.Count("/config"), 1u);
}

TEST_F(DesktopRemoteConfigTest, BrokenStateFileIsSetAsideAndDefaultsServe) {
  const std::string broken = "{\"k\": \"half-written";
  WriteFile(dir.path() / "remote_config.json", broken);
  engine::LogCapture log;
  auto config = Make("");
  EXPECT_TRUE(
      log.Contains(engine::LogLevel::Warning, (dir.path() / "remote_config.json").string()));
  EXPECT_EQ(ReadFile(dir.path() / "remote_config.json.bad"), broken);
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "remote_config.json"));
  EXPECT_TRUE(config->Keys().empty());
  auto defaults = config->SetDefaults({{"k", "default"}});
  ASSERT_TRUE(desktoptest::DrainUntil(dispatcher, defaults));
  EXPECT_EQ(config->Value("k"), "default");
}

// A state file replaced by a FIFO (or a device, a folder) is refused at once, named, and set
// aside; start-up never waits on it.
TEST_F(DesktopRemoteConfigTest, AStateFileThatIsAFifoIsRefusedWithoutWaiting) {
  const auto file = dir.path() / "remote_config.json";
  ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
  engine::LogCapture log;
  const auto start = std::chrono::steady_clock::now();
  auto config = Make("");
  EXPECT_LT(desktoptest::SecondsSince(start), 2.0);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, file.string()));
  EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "not a regular file (a FIFO)"));
  EXPECT_TRUE(config->Keys().empty());
}

TEST_F(DesktopRemoteConfigTest, WithoutAnAddressTheEmbeddedServerAnswers) {
  {
    engine::LogCapture log;
    auto config = Make("");
    EXPECT_EQ(FetchAndWait(*config), FetchStatus::Failure);  // no file yet
    EXPECT_TRUE(
        log.Contains(engine::LogLevel::Warning, (dir.path() / "remote_server.json").string()));
  }
  WriteFile(dir.path() / "remote_server.json", R"({"k": "embedded"})");
  auto config = Make("");
  EXPECT_EQ(FetchAndWait(*config), FetchStatus::Success);
  EXPECT_TRUE(ActivateAndWait(*config));
  EXPECT_EQ(config->Value("k"), "embedded");
  EXPECT_TRUE(server.Requests().empty());
}

TEST_F(DesktopRemoteConfigTest, ActivationThatCannotBeSavedStillTakesEffect) {
  server.Route("/config", testhttp::Ok(R"({"k": "v"})"));
  backends::desktop::DesktopRemoteConfigOptions options;
  options.address = server.Url("/config");
  options.stateFile = dir.path() / "no such dir" / "remote_config.json";
  backends::desktop::DesktopRemoteConfig config(dispatcher, &http, options);
  ASSERT_EQ(FetchAndWait(config), FetchStatus::Success);
  engine::LogCapture log;
  EXPECT_TRUE(ActivateAndWait(config));
  EXPECT_EQ(config.Value("k"), "v");
  config.Flush();
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, options.stateFile.string()));
}

// The save runs on the writer thread: the main thread, and the Activate task, never wait on
// it. Flush waits for it, and the destructor writes out what is still queued.
TEST_F(DesktopRemoteConfigTest, ThreadedSavesRunOffTheCallingThreadAndFinishBeforeShutdown) {
  server.Route("/config", testhttp::Ok(R"({"k": "first"})"));
  const auto file = dir.path() / "remote_config.json";
  std::mutex mutex;
  std::condition_variable changed;
  bool held = true;  // the test lets the writer go on
  int saves = 0;
  std::set<std::thread::id> savers;
  backends::desktop::DesktopRemoteConfigOptions options;
  options.address = server.Url("/config");
  options.stateFile = file;
  options.beforeSave = [&] {
    std::unique_lock lock(mutex);
    savers.insert(std::this_thread::get_id());
    ++saves;
    changed.notify_all();
    changed.wait(lock, [&] { return !held; });
  };
  auto config =
      std::make_unique<backends::desktop::DesktopRemoteConfig>(dispatcher, &http, options);
  ASSERT_EQ(FetchAndWait(*config), FetchStatus::Success);
  EXPECT_TRUE(ActivateAndWait(*config));  // completes while the save is held
  EXPECT_EQ(config->Value("k"), "first");
  {
    std::unique_lock lock(mutex);
    ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(10), [&] { return saves == 1; }));
  }
  EXPECT_FALSE(std::filesystem::exists(file));  // held before it wrote anything

  // Two more activations while the first save is held: only the newest needs writing.
  server.Route("/config", testhttp::Ok(R"({"k": "second"})"));
  ASSERT_EQ(FetchAndWait(*config), FetchStatus::Success);
  EXPECT_TRUE(ActivateAndWait(*config));
  server.Route("/config", testhttp::Ok(R"({"k": "third"})"));
  ASSERT_EQ(FetchAndWait(*config), FetchStatus::Success);
  EXPECT_TRUE(ActivateAndWait(*config));
  EXPECT_EQ(config->Value("k"), "third");
  {
    std::lock_guard lock(mutex);
    held = false;
  }
  changed.notify_all();
  config->Flush();
  EXPECT_EQ(backends::desktop::DesktopRemoteConfig::ParseDocument(ReadFile(file), 1 << 20),
            (Values{{"k", "third"}}));
  {
    std::lock_guard lock(mutex);
    EXPECT_EQ(saves, 2);
    ASSERT_EQ(savers.size(), 1u);
    EXPECT_NE(*savers.begin(), std::this_thread::get_id());
  }

  // Queued and never flushed: the destructor writes it before it joins the writer.
  server.Route("/config", testhttp::Ok(R"({"k": "last"})"));
  ASSERT_EQ(FetchAndWait(*config), FetchStatus::Success);
  EXPECT_TRUE(ActivateAndWait(*config));
  config.reset();
  EXPECT_EQ(backends::desktop::DesktopRemoteConfig::ParseDocument(ReadFile(file), 1 << 20),
            (Values{{"k", "last"}}));
  auto next = Make("");
  EXPECT_EQ(next->Value("k"), "last");
}

// Without a writer thread (the browser's case) a save is a main-thread step: the file is written
// when the dispatcher's steps run, not inside Activate; Flush writes at once, and what is still
// queued at the end is not lost.
TEST_F(DesktopRemoteConfigTest, WithoutAWriterThreadSavesAreMainThreadStepsAndNoneIsLost) {
  const auto file = dir.path() / "remote_config.json";
  std::vector<std::thread::id> savers;
  backends::desktop::DesktopRemoteConfigOptions options;
  options.embeddedFile = dir.path() / "remote_server.json";
  options.stateFile = file;
  options.writerThreads = engine::Worker::Threads::None;
  options.beforeSave = [&] { savers.push_back(std::this_thread::get_id()); };
  auto config =
      std::make_unique<backends::desktop::DesktopRemoteConfig>(dispatcher, nullptr, options);
  auto activate = [&](const std::string& value) {
    WriteFile(options.embeddedFile, R"({"k": ")" + value + R"("})");
    ASSERT_EQ(FetchAndWait(*config), FetchStatus::Success);
    config->Activate();  // its answer and its save wait for the dispatcher
  };

  activate("first");
  EXPECT_FALSE(std::filesystem::exists(file));
  dispatcher.Drain();
  EXPECT_EQ(backends::desktop::DesktopRemoteConfig::ParseDocument(ReadFile(file), 1 << 20),
            (Values{{"k", "first"}}));

  activate("second");
  config->Flush();
  EXPECT_EQ(backends::desktop::DesktopRemoteConfig::ParseDocument(ReadFile(file), 1 << 20),
            (Values{{"k", "second"}}));

  activate("last");
  config.reset();  // never drained: written at the close
  EXPECT_EQ(backends::desktop::DesktopRemoteConfig::ParseDocument(ReadFile(file), 1 << 20),
            (Values{{"k", "last"}}));
  ASSERT_EQ(savers.size(), 3u);
  for (const auto& saver : savers) EXPECT_EQ(saver, std::this_thread::get_id());
  dispatcher.Drain();  // the steps left behind find nothing to do
}

TEST(DesktopRemoteConfigAddressTest, AcceptsHttpsAnywhereAndPlainHttpOnlyToThisMachine) {
  engine::Dispatcher dispatcher;
  for (const char* refused : {"http://example.com/config", "ftp://127.0.0.1/config",
                              "https://user:secret@example.com/config", "https:///config",
                              "http://127.0.0.1.evil.example/config", "config.json"}) {
    SCOPED_TRACE(refused);
    backends::desktop::DesktopRemoteConfigOptions options;
    options.address = refused;
    EXPECT_THROW(backends::desktop::DesktopRemoteConfig(dispatcher, nullptr, options),
                 std::invalid_argument);
  }
  for (const char* accepted :
       {"https://config.example.com/v1?app=onestroke", "HTTPS://config.example.com",
        "http://127.0.0.1:8080/config", "http://localhost/config", "http://[::1]:9000/config"}) {
    EXPECT_EQ(backends::desktop::CheckServiceAddress(accepted), "") << accepted;
  }
}

// The embedded server answers what the bundled defaults say, so an offline run behaves as
// one with the defaults. After editing assets/remote/<key>.json, write the same record
// (compact) as the key's text in assets/remote_server.json.
TEST(DesktopRemoteConfigAssetsTest, EmbeddedServerDocumentMatchesTheBundledDefaults) {
  const std::filesystem::path assets = ONESTROKE_ASSETS_DIR;
  const Values values = backends::desktop::DesktopRemoteConfig::ParseDocument(
      ReadFile(assets / "remote_server.json"), 256 * 1024);
  for (const char* key : {"ads_data", "local_notification", "cross_promo"}) {
    SCOPED_TRACE(key);
    ASSERT_TRUE(values.contains(key));
    const auto record = nlohmann::json::parse(values.at(key));
    EXPECT_TRUE(record.is_object());
    const auto defaults = assets / "remote" / (std::string(key) + ".json");
    if (std::filesystem::exists(defaults)) {
      EXPECT_EQ(record, nlohmann::json::parse(ReadFile(defaults)));
    }
  }
}

}  // namespace
