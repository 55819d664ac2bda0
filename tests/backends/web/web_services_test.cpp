// The page's services that decide something on their own: the remote configuration's statuses
// and refusals, the export's acknowledgement and back-off, the host's settings file, and the
// dependency check's completion. Under node there is no localStorage (writes are refused, which
// the services meet as storage the page may not use) and no page glue (a POST never answers:
// the tests answer it).
#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "backends/web/web_analytics_platform.h"
#include "backends/web/web_event_export.h"
#include "backends/web/web_event_queue.h"
#include "backends/web/web_page_config.h"
#include "backends/web/web_remote_config.h"
#include "engine/dispatcher.h"
#include "engine/log.h"

namespace {

using engine::FetchStatus;
using Values = std::map<std::string, std::string>;

// An HTTP client whose answers the test gives, one per request, in order.
class AnsweringHttp : public engine::HttpClient {
 public:
  engine::Task<engine::HttpResponse> Get(const std::string& url,
                                         const engine::HttpRequestOptions& options) override {
    urls.push_back(url);
    lastOptions = options;
    engine::TaskSource<engine::HttpResponse> source;
    if (!answers.empty()) {
      source.SetResult(answers.front());
      answers.pop_front();
    }
    return source.GetTask();
  }
  std::deque<engine::HttpResponse> answers;
  std::vector<std::string> urls;
  engine::HttpRequestOptions lastOptions;
};

engine::HttpResponse Answer(engine::HttpResult result, int status, std::string body,
                            std::string error = {}) {
  return {result, status, std::move(body), std::move(error)};
}

class WebRemoteConfigTest : public ::testing::Test {
 protected:
  std::unique_ptr<backends::web::WebRemoteConfig> Make(std::string address) {
    backends::web::WebRemoteConfigOptions options;
    options.address = std::move(address);
    options.embeddedFile = embedded;
    options.storageKey = "test.remote";
    options.clock = [this] { return now; };
    return std::make_unique<backends::web::WebRemoteConfig>(dispatcher, &http, options);
  }
  // Fetches; the task completes only once the dispatcher ran.
  FetchStatus FetchAndDrain(backends::web::WebRemoteConfig& config) {
    auto task = config.Fetch(0);
    EXPECT_FALSE(task.IsCompleted()) << "completed within the call";
    dispatcher.Drain();
    EXPECT_TRUE(task.IsCompleted());
    EXPECT_EQ(task.IsFaulted(), config.LastFetchStatus() != FetchStatus::Success);
    return config.LastFetchStatus();
  }
  bool ActivateAndDrain(backends::web::WebRemoteConfig& config) {
    auto task = config.Activate();
    dispatcher.Drain();
    return task.IsCompleted() && task.Result();
  }

  engine::Dispatcher dispatcher;
  AnsweringHttp http;
  double now = 100;
  std::filesystem::path embedded =
      std::filesystem::temp_directory_path() / "onestroke_web_remote_server.json";
};

TEST_F(WebRemoteConfigTest, AnswersOfTheServerEndAsTheDesktopsDo) {
  const std::string address = "https://config.example.com/onestroke.json";
  struct Case {
    const char* what;
    engine::HttpResponse answer;
    FetchStatus status;
    const char* logged;  // a fragment of the warning; empty: none
  } cases[] = {
      {"a document of texts", Answer(engine::HttpResult::Success, 200, R"({"ads_data": "{}"})"),
       FetchStatus::Success, ""},
      {"a nested record", Answer(engine::HttpResult::Success, 200, R"({"ads_data": {"x": 1}})"),
       FetchStatus::Failure, "was refused"},
      {"a list", Answer(engine::HttpResult::Success, 200, "[]"), FetchStatus::Failure,
       "was refused"},
      {"not JSON", Answer(engine::HttpResult::Success, 200, "<html>"), FetchStatus::Failure,
       "was refused"},
      {"too much", Answer(engine::HttpResult::DataProcessingError, 200, "", "over the cap"),
       FetchStatus::Failure, "DataProcessingError: over the cap"},
      {"a hang", Answer(engine::HttpResult::ConnectionError, 0, "", "timed out after 10 s"),
       FetchStatus::Failure, "timed out after 10 s"},
      {"an error status", Answer(engine::HttpResult::ProtocolError, 500, ""), FetchStatus::Failure,
       "ProtocolError"},
      {"throttled", Answer(engine::HttpResult::ProtocolError, 429, ""), FetchStatus::Throttled,
       "throttled by the server"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    engine::LogCapture log;
    auto config = Make(address);
    config->SetDefaults({{"ads_data", "default"}});
    dispatcher.Drain();
    http.answers.push_back(c.answer);
    EXPECT_EQ(FetchAndDrain(*config), c.status);
    EXPECT_EQ(http.urls.back(), address);
    EXPECT_EQ(http.lastOptions.maxBodyBytes, 256u * 1024);
    EXPECT_GT(http.lastOptions.timeoutSeconds, 0);
    const bool took = c.status == FetchStatus::Success;
    EXPECT_EQ(ActivateAndDrain(*config), took);
    EXPECT_EQ(config->Value("ads_data"), took ? "{}" : "default") << "a refusal changes nothing";
    if (*c.logged) {
      EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, c.logged));
      EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, address));
    }
  }
}

TEST_F(WebRemoteConfigTest, AThrottledServerIsNotAskedAgainUntilItsWindowIsOver) {
  auto config = Make("https://config.example.com/c");
  http.answers.push_back(Answer(engine::HttpResult::ProtocolError, 429, ""));
  EXPECT_EQ(FetchAndDrain(*config), FetchStatus::Throttled);
  now += 30;
  EXPECT_EQ(FetchAndDrain(*config), FetchStatus::Throttled);
  EXPECT_EQ(http.urls.size(), 1u) << "asked again within the window";
  now += 31;
  http.answers.push_back(Answer(engine::HttpResult::Success, 200, R"({"k": "v"})"));
  EXPECT_EQ(FetchAndDrain(*config), FetchStatus::Success);
  EXPECT_EQ(http.urls.size(), 2u);
}

TEST_F(WebRemoteConfigTest, WithoutAnAddressTheEmbeddedServerAnswers) {
  std::ofstream(embedded) << R"({"cross_promo": "{\"isActive\": true}"})";
  auto config = Make("");
  EXPECT_EQ(FetchAndDrain(*config), FetchStatus::Success);
  EXPECT_TRUE(http.urls.empty());
  EXPECT_TRUE(ActivateAndDrain(*config));
  EXPECT_EQ(config->Value("cross_promo"), R"({"isActive": true})");
  std::filesystem::remove(embedded);
  EXPECT_EQ(FetchAndDrain(*config), FetchStatus::Failure);
  EXPECT_EQ(config->Value("cross_promo"), R"({"isActive": true})");
}

TEST_F(WebRemoteConfigTest, ARefusedAddressIsNeverAskedFor) {
  for (const char* address : {"http://config.example.com/plain", "file:///etc/passwd",
                              "https://user:secret@example.com/"}) {
    SCOPED_TRACE(address);
    EXPECT_THROW(Make(address), std::invalid_argument);
  }
  EXPECT_TRUE(http.urls.empty());
}

TEST(WebPageConfig, EachAddressPassesThePolicyAndEveryFaultNamesTheFileAndKey) {
  struct Case {
    const char* text;
    std::string remote, collector;
    const char* logged;  // a fragment; empty: nothing said
  } cases[] = {
      {R"({"remoteUrl": "https://c.example.com/r", "collectorUrl": "http://127.0.0.1:9/e"})",
       "https://c.example.com/r", "http://127.0.0.1:9/e", ""},
      {"{}", "", "", ""},
      {R"({"remoteUrl": "http://c.example.com/r", "collectorUrl": "https://e.example.com/"})", "",
       "https://e.example.com/", "key \"remoteUrl\": the address"},
      {R"j({"collectorUrl": "javascript:alert(1)"})j", "", "", "key \"collectorUrl\""},
      {R"({"remoteUrl": 7})", "", "", "key \"remoteUrl\": expected text, got a number"},
      {R"({"remote_url": "https://c.example.com/r"})", "", "", "key \"remote_url\": is not"},
      {R"({"remoteUrl": {"url": "https://c.example.com/r"}})", "", "", "nested"},
      {R"(["https://c.example.com/r"])", "", "", "expected a JSON object, got a list"},
      {R"({"remoteUrl": "https://c.exa)", "", "", "onestroke.config.json"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    engine::LogCapture log;
    const auto config = backends::web::DecodePageConfig(c.text, "onestroke.config.json");
    EXPECT_EQ(config.remoteUrl, c.remote);
    EXPECT_EQ(config.collectorUrl, c.collector);
    if (*c.logged) {
      bool found = false;
      for (const auto& line : log.Lines())
        found = found || (line.text.find(c.logged) != std::string::npos &&
                          line.text.find("onestroke.config.json") != std::string::npos);
      EXPECT_TRUE(found) << "nothing said of " << c.logged;
    } else {
      EXPECT_TRUE(log.Lines().empty());
    }
  }
}

TEST(WebPageConfig, AMissingFileIsNoFault) {
  engine::LogCapture log;
  const auto config = backends::web::ReadPageConfig("/no/such/onestroke.config.json");
  EXPECT_TRUE(config.remoteUrl.empty());
  EXPECT_TRUE(config.collectorUrl.empty());
  EXPECT_TRUE(log.Lines().empty());
}

std::vector<std::int64_t> Ids(const nlohmann::ordered_json& events) {
  std::vector<std::int64_t> ids;
  for (const auto& e : events) ids.push_back(e["id"].get<std::int64_t>());
  return ids;
}

TEST(WebEventExporter, EventsLeaveTheQueueOnlyOnceTheCollectorTookThemAndRefusalsBackOff) {
  engine::LogCapture log;
  backends::web::WebEventQueue queue({"test.events", 1000, 2});
  backends::web::WebEventExportOptions options;
  options.address = "http://127.0.0.1:9/collect";
  options.batchSize = 2;
  backends::web::WebEventExporter exporter(queue, options);
  for (const char* name : {"a", "b", "c"}) queue.Add("first", name, {});

  exporter.Advance(0.016);  // the first batch goes out: ids 1 and 2
  ASSERT_TRUE(exporter.inFlight());
  EXPECT_EQ(exporter.SecondsUntilDue(), std::numeric_limits<double>::infinity());
  exporter.Complete(1, 500, "HTTP status 500");
  EXPECT_EQ(Ids(queue.events()), (std::vector<std::int64_t>{1, 2, 3})) << "a refusal loses nothing";
  EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "trying again in 2 s"));

  // Back-off: 2 s, then 4 s; nothing goes out before.
  exporter.Advance(1.9);
  EXPECT_FALSE(exporter.inFlight());
  exporter.Advance(0.2);
  ASSERT_TRUE(exporter.inFlight());
  exporter.Complete(2, 0, "timed out after 15 s");
  EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "timed out after 15 s"));
  EXPECT_NEAR(exporter.SecondsUntilDue(), 4, 1e-9);
  exporter.Advance(4);
  ASSERT_TRUE(exporter.inFlight());
  exporter.Complete(2, 200, "");  // the answer of a POST that is no longer out
  EXPECT_EQ(queue.size(), 3u);

  queue.Add("first", "d", {});  // arrives while the batch is out
  exporter.Complete(3, 204, "");
  EXPECT_EQ(Ids(queue.events()), (std::vector<std::int64_t>{3, 4}));
  EXPECT_EQ(exporter.exportedCount(), 2);
  exporter.Advance(0.016);  // after a success the rest goes at once, back-off forgotten
  ASSERT_TRUE(exporter.inFlight());
  exporter.Complete(4, 200, "");
  EXPECT_EQ(queue.size(), 0u);
  EXPECT_EQ(exporter.failedAttempts(), 2);
  EXPECT_EQ(exporter.SecondsUntilDue(), std::numeric_limits<double>::infinity());

  exporter.Shutdown();
  queue.Add("first", "e", {});
  exporter.Advance(60);
  EXPECT_FALSE(exporter.inFlight());
}

TEST(WebEventExporter, ARefusedCollectorAddressIsRefusedAtOnce) {
  backends::web::WebEventQueue queue({"test.events", 10, 2});
  for (const char* address : {"http://collector.example.com/c", "ftp://127.0.0.1/c", ""}) {
    SCOPED_TRACE(address);
    EXPECT_THROW(backends::web::WebEventExporter(queue, {address}), std::invalid_argument);
  }
}

TEST(WebAnalyticsPlatform, TheCheckCompletesThroughTheDispatcherAfterTheCallerAttached) {
  engine::Dispatcher dispatcher;
  backends::web::WebAnalyticsPlatform platform(dispatcher,
                                               engine::DependencyStatus::UnavailableOther);
  auto check = platform.CheckAndFixDependencies();
  bool ran = false;
  check.ContinueWith([&](const auto& done) {
    ran = true;
    EXPECT_EQ(done.Result(), engine::DependencyStatus::UnavailableOther);
  });
  EXPECT_FALSE(ran);
  dispatcher.Drain();
  EXPECT_TRUE(ran);

  auto late = platform.CheckAndFixDependencies();
  platform.Shutdown();
  dispatcher.Drain();
  EXPECT_FALSE(late.IsCompleted()) << "a check waiting at the shutdown never completes";
}

}  // namespace
