// The game's HTTP client, which loads the libcurl module (libonestroke_http.so, built next to
// this test executable) at its first request: real transfers against a loopback server through
// the real module, and a missing or broken module met as a failed request, never a crash.
#include "backends/desktop/lazy_http.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "backends/desktop/desktop_test_util.h"
#include "backends/desktop/test_http_server.h"
#include "engine/log.h"

namespace {

using engine::HttpRequestOptions;
using engine::HttpResponse;
using engine::HttpResult;

std::size_t LinesWith(const engine::LogCapture& log, const std::string& fragment) {
  std::size_t count = 0;
  for (const auto& line : log.Lines())
    if (line.text.find(fragment) != std::string::npos) ++count;
  return count;
}

TEST(DesktopLazyHttp, TheFirstRequestsLoadTheModuleAndGetTheirAnswersInOrderOnTheMainThread) {
  testhttp::TestHttpServer server;
  server.Route("/a", testhttp::Ok("first"));
  server.Route("/b", testhttp::Status(404, "gone"));
  server.Route("/c", testhttp::Delayed(0.2, "third"));
  engine::Dispatcher dispatcher;
  backends::desktop::LazyHttpClient client(dispatcher);
  EXPECT_FALSE(client.loaded());

  // Asked for together, before the module is there: each waits for it and goes out then.
  std::vector<engine::Task<HttpResponse>> tasks;
  for (const char* path : {"/a", "/b", "/c"}) tasks.push_back(client.Get(server.Url(path), {}));
  // Nothing completes off the main thread, whatever the loader and the worker have done.
  ASSERT_TRUE(desktoptest::DrainUntil(dispatcher, tasks[0]));
  EXPECT_TRUE(client.loaded());
  for (auto& task : tasks) ASSERT_TRUE(desktoptest::DrainUntil(dispatcher, task));
  EXPECT_EQ(tasks[0].Result().result, HttpResult::Success);
  EXPECT_EQ(tasks[0].Result().body, "first");
  EXPECT_EQ(tasks[1].Result().result, HttpResult::ProtocolError);
  EXPECT_EQ(tasks[1].Result().status, 404);
  EXPECT_EQ(tasks[2].Result().body, "third");

  // Once loaded a request goes straight to the real client, its limits included.
  HttpRequestOptions capped;
  capped.maxBodyBytes = 3;
  auto over = client.Get(server.Url("/a"), capped);
  EXPECT_FALSE(over.IsCompleted());
  ASSERT_TRUE(desktoptest::DrainUntil(dispatcher, over));
  EXPECT_EQ(over.Result().result, HttpResult::DataProcessingError);

  client.Shutdown();
  auto late = client.Get(server.Url("/a"), {});
  ASSERT_TRUE(late.IsCompleted());
  EXPECT_EQ(late.Result().result, HttpResult::ConnectionError);
}

TEST(DesktopLazyHttp, AMissingOrForeignModuleFailsEachRequestAndIsLoggedOnceByItsPath) {
  desktoptest::TempDir dir;
  const auto garbage = dir.path() / "garbage" / "libonestroke_http.so";
  std::filesystem::create_directories(garbage.parent_path());
  std::ofstream(garbage) << "not a shared object";
  for (const auto& module : {dir.path() / "missing" / "libonestroke_http.so", garbage}) {
    SCOPED_TRACE(module.string());
    engine::LogCapture log;
    engine::Dispatcher dispatcher;
    backends::desktop::LazyHttpClient client(dispatcher, {}, module);
    for (int i = 0; i < 2; ++i) {
      auto task = client.Get("http://127.0.0.1:1/", {});
      EXPECT_FALSE(task.IsCompleted());  // answered through the main thread, like a transfer
      ASSERT_TRUE(desktoptest::DrainUntil(dispatcher, task));
      EXPECT_EQ(task.Result().result, HttpResult::ConnectionError);
      EXPECT_NE(task.Result().error.find(module.string()), std::string::npos)
          << task.Result().error;
    }
    EXPECT_FALSE(client.loaded());
    EXPECT_EQ(LinesWith(log, module.string()), 1u);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "runs without the network"));
  }
}

TEST(DesktopLazyHttp, ShutdownBeforeOrWhileTheModuleLoadsLeavesNothingRunning) {
  testhttp::TestHttpServer server;
  server.Route("/", testhttp::Hang());
  // The loader starts from the second drain after the first request: shut down before it is
  // asked to start, and once it has started (loading, or with the request in flight).
  for (const int drains : {0, 1, 2}) {
    SCOPED_TRACE(drains);
    engine::Dispatcher dispatcher;
    {
      backends::desktop::LazyHttpClient client(dispatcher);
      auto task = client.Get(server.Url("/"), {});
      for (int i = 0; i < drains; ++i) dispatcher.Drain();
      client.Shutdown();  // the request is dropped, or aborted if it already went out
      EXPECT_EQ(client.Get(server.Url("/"), {}).Result().result, HttpResult::ConnectionError);
      for (int i = 0; i < 2; ++i) dispatcher.Drain();  // steps left from before run harmlessly
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      EXPECT_TRUE(dispatcher.Empty());  // nothing is posted after Shutdown
      EXPECT_FALSE(task.IsCompleted());
    }
    dispatcher.Drain();
  }
}

}  // namespace
