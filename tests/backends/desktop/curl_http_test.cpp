#include "backends/desktop/http_module/curl_http.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "backends/desktop/desktop_test_util.h"
#include "backends/desktop/test_http_server.h"

namespace {

using engine::HttpRequestOptions;
using engine::HttpResponse;
using engine::HttpResult;
using testhttp::Reply;

class DesktopCurlHttpTest : public ::testing::Test {
 protected:
  HttpResponse Fetch(const std::string& url, HttpRequestOptions options = {}) {
    auto task = client.Get(url, options);
    EXPECT_TRUE(desktoptest::DrainUntil(dispatcher, task)) << url;
    return task.IsCompleted() ? task.Result() : HttpResponse{};
  }

  engine::Dispatcher dispatcher;
  backends::desktop::CurlHttpClient client{dispatcher};
  testhttp::TestHttpServer server;
};

struct OutcomeCase {
  const char* name;
  Reply reply;
  std::size_t maxBodyBytes;
  HttpResult result;
  int status;
  const char* body;  // expected body, or null: not checked
};

TEST_F(DesktopCurlHttpTest, MapsEachServerAnswerToItsResult) {
  const std::string big(2000, 'x');
  const std::string exact(1000, 'y');
  const OutcomeCase cases[] = {
      {"success", testhttp::Ok("hello"), 0, HttpResult::Success, 200, "hello"},
      {"no content", testhttp::Status(204), 0, HttpResult::Success, 204, ""},
      {"not found", testhttp::Status(404, "gone"), 0, HttpResult::ProtocolError, 404, nullptr},
      {"unavailable", testhttp::Status(503), 0, HttpResult::ProtocolError, 503, nullptr},
      {"too many requests", testhttp::Status(429), 0, HttpResult::ProtocolError, 429, nullptr},
      {"body at the cap", testhttp::Ok(exact), 1000, HttpResult::Success, 200, exact.c_str()},
      {"declared body over the cap", testhttp::Ok(big), 1000, HttpResult::DataProcessingError, 0,
       nullptr},
      {"streamed body over the cap", testhttp::Streamed(big), 1000, HttpResult::DataProcessingError,
       200, nullptr},
      {"body cut short",
       testhttp::Raw("HTTP/1.1 200 OK\r\nContent-Length: 100\r\nConnection: close\r\n\r\n"
                     "only ten.."),
       0, HttpResult::DataProcessingError, 200, nullptr},
      {"garbled status line", testhttp::Raw("HTTP/1.1 abc nonsense\r\n\r\n"), 0,
       HttpResult::DataProcessingError, 0, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = "/case/" + std::to_string(&c - cases);
    server.Route(path, c.reply);
    HttpRequestOptions options;
    options.maxBodyBytes = c.maxBodyBytes;
    const HttpResponse response = Fetch(server.Url(path), options);
    EXPECT_EQ(engine::HttpResultName(response.result),
              std::string(engine::HttpResultName(c.result)))
        << response.error;
    if (c.status != 0) {
      EXPECT_EQ(response.status, c.status);
    }
    if (c.body != nullptr) {
      EXPECT_EQ(response.body, c.body);
    }
    EXPECT_EQ(response.error.empty(), c.result == HttpResult::Success) << response.error;
  }
}

TEST_F(DesktopCurlHttpTest, HangingServerEndsAsConnectionErrorWithinItsTimeout) {
  server.Route("/hang", testhttp::Hang());
  const auto start = std::chrono::steady_clock::now();
  HttpRequestOptions options;
  options.timeoutSeconds = 1;
  const HttpResponse response = Fetch(server.Url("/hang"), options);
  EXPECT_EQ(response.result, HttpResult::ConnectionError);
  EXPECT_NE(response.error.find("imeout"), std::string::npos) << response.error;
  EXPECT_LT(desktoptest::SecondsSince(start), 5.0);
}

TEST_F(DesktopCurlHttpTest, FollowsAFewRedirectsAndStopsALoop) {
  server.Route("/moved", testhttp::Redirect("/final"));
  server.Route("/final", testhttp::Ok("arrived"));
  server.Route("/loop", testhttp::Redirect("/loop"));

  const HttpResponse moved = Fetch(server.Url("/moved"));
  EXPECT_EQ(moved.result, HttpResult::Success);
  EXPECT_EQ(moved.body, "arrived");

  const HttpResponse loop = Fetch(server.Url("/loop"));
  EXPECT_EQ(loop.result, HttpResult::ConnectionError);
  EXPECT_EQ(server.Count("/loop"), 4u);  // the request and three redirects
}

TEST_F(DesktopCurlHttpTest, RefusesAddressesThatAreNotHttpAndRedirectsAwayFromIt) {
  server.Route("/to-file", testhttp::Redirect("file:///etc/passwd"));
  const HttpResponse redirected = Fetch(server.Url("/to-file"));
  EXPECT_EQ(redirected.result, HttpResult::ConnectionError);
  EXPECT_TRUE(redirected.body.empty());
  EXPECT_NE(redirected.error.find("redirect to \"file:///etc/passwd\" refused: only http and "
                                  "https addresses are accepted"),
            std::string::npos)
      << redirected.error;

  for (const char* url : {"file:///etc/passwd", "ftp://127.0.0.1/", "gopher://127.0.0.1/", "",
                          "127.0.0.1/plain", "javascript:alert(1)"}) {
    SCOPED_TRACE(url);
    auto task = client.Get(url, {});
    EXPECT_FALSE(task.IsCompleted());  // answered through the main thread, not in the call
    ASSERT_TRUE(desktoptest::DrainUntil(dispatcher, task));
    EXPECT_EQ(task.Result().result, HttpResult::ConnectionError);
  }
  EXPECT_EQ(server.Requests().size(), 1u);  // only /to-file reached the server
}

TEST_F(DesktopCurlHttpTest, UnreachablePortIsAConnectionError) {
  testhttp::TestHttpServer closed;
  const std::string url = closed.Url("/x");
  closed.Stop();
  EXPECT_EQ(Fetch(url).result, HttpResult::ConnectionError);
}

TEST_F(DesktopCurlHttpTest, ResultArrivesOnlyThroughTheDispatcher) {
  server.Route("/ok", testhttp::Ok("fine"));
  auto task = client.Get(server.Url("/ok"), {});
  std::thread::id ranOn;
  task.ContinueWith([&](const engine::Task<HttpResponse>&) { ranOn = std::this_thread::get_id(); });
  // Give the worker ample time to finish the transfer: without a drain nothing completes.
  for (int i = 0; i < 200 && dispatcher.Empty(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_FALSE(task.IsCompleted());
  ASSERT_TRUE(desktoptest::DrainUntil(dispatcher, task));
  EXPECT_EQ(ranOn, std::this_thread::get_id());
  EXPECT_EQ(task.Result().body, "fine");
}

TEST_F(DesktopCurlHttpTest, HangingRequestDelaysNoOtherAndShutdownAbortsIt) {
  server.Route("/hang", testhttp::Hang());
  server.Route("/ok", testhttp::Ok("fine"));
  HttpRequestOptions slow;
  slow.timeoutSeconds = 20;
  auto hanging = client.Get(server.Url("/hang"), slow);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(Fetch(server.Url("/ok")).result, HttpResult::Success);
  EXPECT_LT(desktoptest::SecondsSince(start), 5.0);
  EXPECT_FALSE(hanging.IsCompleted());

  const auto stopping = std::chrono::steady_clock::now();
  client.Shutdown();
  EXPECT_LT(desktoptest::SecondsSince(stopping), 3.0);
  dispatcher.Drain();
  EXPECT_FALSE(hanging.IsCompleted());  // abandoned: nothing is posted after shutdown
  auto late = client.Get(server.Url("/ok"), {});
  ASSERT_TRUE(late.IsCompleted());
  EXPECT_EQ(late.Result().result, HttpResult::ConnectionError);
}

}  // namespace
