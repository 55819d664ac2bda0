// The connectivity monitor over the real libcurl client against loopback servers: a hanging
// probe ends within its timeout and the chain goes on, error statuses and redirects, and a
// reply cut at the body cap.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "backends/desktop/desktop_test_util.h"
#include "backends/desktop/http_module/curl_http.h"
#include "backends/desktop/test_http_server.h"
#include "backends/headless/headless_host.h"
#include "network/network_connection.h"

namespace {

// Runs a NetworkConnection inside a headless host whose HTTP service is replaced by the curl
// client, and records each debug event as an address with its outcome.
struct ProbeRig {
  explicit ProbeRig(std::vector<std::string> uris, int interval = 2) {
    engine::Services s = host.engine.services();
    s.http = &http;
    // Bind comes before LoadNow, so the monitor created with the screen already finds the curl
    // client among its services.
    host.core().Bind(host.services, s);
    host.engine.screens().Register("System", [uris, interval](engine::Screen& screen) {
      auto& monitor = screen.CreateRoot("Network").AddComponent<NetworkConnection>();
      monitor.requestUris = uris;
      monitor.checkIntervalTime = interval;
    });
    host.engine.screens().LoadNow("System");
  }
  // Real frames of 1/60 s until the first check has ended; the wall time it took.
  double RunFirstCheck(double limit = 10) {
    const auto start = std::chrono::steady_clock::now();
    // This frame lets the check begin before checking() is first read; otherwise the loop could
    // end before anything was sent.
    host.Frame();
    // The transfers run in wall time, so each frame is paired with a 16 ms sleep. The limit turns
    // a check that never ends into a failed expectation instead of a stuck test.
    while (NetworkConnection::Instance->checking() && desktoptest::SecondsSince(start) < limit) {
      std::this_thread::sleep_for(std::chrono::milliseconds(16));
      host.Frame();
    }
    return desktoptest::SecondsSince(start);
  }
  // The listener below writes here through this, so steps is declared first and outlives the
  // connection.
  std::vector<std::pair<std::string, bool>> steps;
  engine::Connection onStep{
      NetworkConnection::OnDebugEventLog,
      engine::Event<const std::string&, bool>::Listener::From(
          [this](const std::string& t, bool ok) { steps.emplace_back(t, ok); })};
  backends::headless::HeadlessHost host;
  // Built from the host's dispatcher, so it has to follow host in the declaration order.
  backends::desktop::CurlHttpClient http{host.engine.dispatcher()};
};

TEST(DesktopNetworkProbe, AHangingProbeEndsWithinItsTimeoutAndTheNextAddressAnswers) {
  testhttp::TestHttpServer server;
  server.Route("/hang", testhttp::Hang());
  server.Route("/ok", testhttp::Ok("fine"));
  ProbeRig rig({server.Url("/hang"), server.Url("/ok")}, 2);  // probe timeout max(1, 2-1) = 1 s
  const double took = rig.RunFirstCheck();
  // The lower bound shows that the first address was really waited for, and the upper one that its
  // hang did not hold up the chain much beyond the 1 s timeout.
  EXPECT_LT(took, 3.0);
  EXPECT_GE(took, 0.9);
  using Steps = std::vector<std::pair<std::string, bool>>;
  EXPECT_EQ(rig.steps, (Steps{{server.Url("/hang"), false}, {server.Url("/ok"), true}}));
  EXPECT_TRUE(NetworkConnection::IsAvailable);
}

TEST(DesktopNetworkProbe, StatusesRedirectsAndTheBodyCap) {
  struct Case {
    const char* name;
    std::vector<testhttp::Reply> chain;  // /0 answers first, each redirect goes to the next
    bool reachable;
  };
  const std::string big(NetworkConnection::kProbeBodyBytes * 4, 'x');
  // The status at the end of the chain decides, not the size of the body: a success page cut at
  // the cap still counts as reachable, and a 500 of the same size does not. One redirect is
  // followed, but a chain of four fails even though its last address would answer.
  const Case cases[] = {
      {"404", {testhttp::Status(404)}, false},
      {"503", {testhttp::Status(503)}, false},
      {"redirect then 200", {testhttp::Redirect("/1"), testhttp::Ok("home")}, true},
      {"redirect then 503", {testhttp::Redirect("/1"), testhttp::Status(503)}, false},
      {"four redirects",
       {testhttp::Redirect("/1"), testhttp::Redirect("/2"), testhttp::Redirect("/3"),
        testhttp::Redirect("/4"), testhttp::Ok()},
       false},
      {"a large home page, cut at the cap", {testhttp::Streamed(big)}, true},
      {"a large declared home page", {testhttp::Ok(big)}, true},
      {"a large error page", {testhttp::Status(500, big)}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new server and rig for each case keep routes and recorded steps apart. IsAvailable is
    // static, so it is read right after this case's own check.
    testhttp::TestHttpServer server;
    for (std::size_t i = 0; i < c.chain.size(); ++i)
      server.Route("/" + std::to_string(i), c.chain[i]);
    // By the same rule as above, an interval of 3 gives a probe timeout of max(1, 3-1) = 2 s.
    ProbeRig rig({server.Url("/0")}, 3);
    rig.RunFirstCheck();
    EXPECT_EQ(NetworkConnection::IsAvailable, c.reachable);
  }
}

}  // namespace
