/*
 * Runs the exporter against a local HTTP server and checks which stored events are sent, in what
 * batches, and which stay queued when sending fails. Events go from the store's rows through the
 * exporter's worker into requests that the server records, and the ids in those requests are
 * compared with the row ids. The sending runs beside the test thread, so the tests poll the
 * store's unexported count, the exporter's failure count or the server's request count before they
 * check results.
 */
#include "backends/desktop/event_export.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <nlohmann/json.hpp>
#include <thread>

#include "backends/desktop/desktop_test_util.h"
#include "backends/desktop/test_http_server.h"
#include "engine/log.h"

namespace {

using nlohmann::json;

// The condition is tested before the deadline, so one that already holds returns true at once, and
// a passing test leaves about 5 ms after the change instead of sleeping a fixed time.
bool WaitFor(const std::function<bool()>& done, double seconds = 10) {
  const auto start = std::chrono::steady_clock::now();
  while (!done()) {
    if (desktoptest::SecondsSince(start) > seconds) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

// at() throws when the list or an id is missing, so a malformed request fails the test instead of
// giving a shorter list.
std::vector<std::int64_t> Ids(const testhttp::Received& request) {
  std::vector<std::int64_t> ids;
  const json document = json::parse(request.body);
  for (const auto& event : document.at("events")) ids.push_back(event.at("id"));
  return ids;
}

backends::desktop::EventExportOptions Fast(std::string address) {
  backends::desktop::EventExportOptions options;
  options.address = std::move(address);
  // With batches of two, the seven events of the threaded test need at least four requests, while
  // the two offline rows fit into one.
  options.batchSize = 2;
  options.pollSeconds = 0.02;
  options.initialBackoffSeconds = 0.05;
  options.maxBackoffSeconds = 0.2;
  options.timeoutSeconds = 5;
  return options;
}

class DesktopEventExportTest : public ::testing::Test {
 protected:
  void SetUp() override { collector.Route("/collect", testhttp::Ok("{}")); }

  desktoptest::TempDir dir;
  // Built from dir, so it must stay declared after it: members are initialised in declaration
  // order.
  std::filesystem::path file = dir.path() / "events.db";
  testhttp::TestHttpServer collector;
};

// The worker reads and marks rows while this thread keeps appending.
TEST_F(DesktopEventExportTest, ThreadedExportSendsEveryRowOnceInBatches) {
  engine::LogCapture log;
  backends::desktop::EventStore store(file);
  for (int i = 1; i <= 3; ++i)
    store.Append("first", "e" + std::to_string(i), {{"n", std::int64_t{i}}});
  backends::desktop::EventExporter exporter(store, Fast(collector.Url("/collect")));
  for (int i = 4; i <= 7; ++i) {
    store.Append("second", "e" + std::to_string(i), {});
    exporter.Notify();
  }
  // The lambda that joins the log lines runs only when the assertion fails.
  ASSERT_TRUE(WaitFor([&] { return store.UnexportedCount() == 0; })) << [&] {
    std::string t;
    for (auto& l : log.Lines()) t += l.text + "\n";
    return t;
  }();
  exporter.Shutdown();

  std::vector<std::int64_t> sent;
  for (const auto& request : collector.Requests()) {
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.headers.at("content-type"), "application/json");
    const auto ids = Ids(request);
    EXPECT_LE(ids.size(), 2u);
    sent.insert(sent.end(), ids.begin(), ids.end());
  }
  // One comparison covers loss, repeats and order. How the rows fall into requests depends on
  // timing (2+1+2+2 is as good as 2+2+2+1), so above only the limit of two is checked.
  EXPECT_EQ(sent, (std::vector<std::int64_t>{1, 2, 3, 4, 5, 6, 7}));
  const auto first = json::parse(collector.Requests().front().body).at("events").at(0);
  EXPECT_EQ(first.at("service"), "first");
  EXPECT_EQ(first.at("name"), "e1");
  EXPECT_EQ(first.at("params"), json::parse(R"([{"name":"n","type":"int64","value":1}])"));
  EXPECT_EQ(exporter.ExportedCount(), 7);
}

TEST_F(DesktopEventExportTest, FailingCollectorKeepsRowsQueuedAndIsRetriedWithBackoff) {
  std::atomic<int> calls{0};
  collector.SetHandler([&](const testhttp::Received&) {
    // Calls 1 and 2 answer 503 and call 3 succeeds, which gives the two failed attempts and three
    // requests expected below.
    return ++calls <= 2 ? testhttp::Status(503) : testhttp::Ok("{}");
  });
  backends::desktop::EventStore store(file);
  store.Append("first", "only", {});
  backends::desktop::EventExporter exporter(store, Fast(collector.Url("/flaky")));
  ASSERT_TRUE(WaitFor([&] { return store.UnexportedCount() == 0; }));
  exporter.Shutdown();
  EXPECT_EQ(exporter.FailedAttempts(), 2);
  const auto requests = collector.Requests();
  ASSERT_EQ(requests.size(), 3u);
  for (const auto& request : requests) EXPECT_EQ(Ids(request), (std::vector<std::int64_t>{1}));
}

TEST_F(DesktopEventExportTest, QueueSurvivesARunWithoutTheCollector) {
  testhttp::TestHttpServer down;
  const std::string unreachable = down.Url("/collect");
  // Stopping the server leaves an address where nothing listens.
  down.Stop();
  {
    backends::desktop::EventStore store(file);
    backends::desktop::EventExporter exporter(store, Fast(unreachable));
    store.Append("first", "offline_1", {});
    store.Append("first", "offline_2", {});
    ASSERT_TRUE(WaitFor([&] { return exporter.FailedAttempts() >= 1; }));
  }
  backends::desktop::EventStore store(file);
  EXPECT_EQ(store.UnexportedCount(), 2);
  backends::desktop::EventExporter exporter(store, Fast(collector.Url("/collect")));
  ASSERT_TRUE(WaitFor([&] { return store.UnexportedCount() == 0; }));
  // The ids were given in the first run, so finding 1 and 2 here shows that the same rows were
  // sent late, not new copies.
  EXPECT_EQ(Ids(collector.Requests().at(0)), (std::vector<std::int64_t>{1, 2}));
}

TEST_F(DesktopEventExportTest, WithoutItsHttpModuleTheExportIsOffAndTheRowsWaitForALaterRun) {
  engine::LogCapture log;
  backends::desktop::EventStore store(file);
  store.Append("first", "kept", {});
  auto options = Fast(collector.Url("/collect"));
  options.httpModule = dir.path() / "nowhere" / "libonestroke_http.so";
  backends::desktop::EventExporter exporter(store, options);
  ASSERT_TRUE(WaitFor([&] { return exporter.FailedAttempts() >= 1; }));
  exporter.Notify();
  std::this_thread::sleep_for(std::chrono::milliseconds(100));  // several polls' worth
  exporter.Shutdown();
  EXPECT_EQ(exporter.FailedAttempts(), 1);  // not retried: nothing can go out in this run
  EXPECT_EQ(store.UnexportedCount(), 1);
  EXPECT_EQ(collector.Count("/collect"), 0u);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, options.httpModule.string()));
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "is off for this run"));
}

TEST_F(DesktopEventExportTest, ShutdownAbortsATransferToAHangingCollector) {
  collector.Route("/collect", testhttp::Hang());
  backends::desktop::EventStore store(file);
  store.Append("first", "e", {});
  auto options = Fast(collector.Url("/collect"));
  // Far above the 3 seconds allowed below, so a Shutdown that merely waited for the timeout would
  // fail the test.
  options.timeoutSeconds = 20;
  backends::desktop::EventExporter exporter(store, options);
  // The request must have arrived first, or Shutdown might find no transfer to abort.
  ASSERT_TRUE(WaitFor([&] { return collector.Count("/collect") == 1; }));
  const auto start = std::chrono::steady_clock::now();
  exporter.Shutdown();
  EXPECT_LT(desktoptest::SecondsSince(start), 3.0);
  EXPECT_EQ(store.UnexportedCount(), 1);
}

TEST_F(DesktopEventExportTest, RefusesACollectorReachedInTheClear) {
  backends::desktop::EventStore store(file);
  EXPECT_THROW(backends::desktop::EventExporter(store, Fast("http://collector.example.com/c")),
               std::invalid_argument);
}

}  // namespace
