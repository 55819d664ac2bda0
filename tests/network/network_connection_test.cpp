// The connectivity monitor on the headless host: the published answer and its change event,
// the steps of a check as debug events, one check at a time, and the game clock.
#include "network/network_connection.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "backends/headless/headless_host.h"
#include "network/network_debug.h"

namespace {

using backends::headless::HeadlessHttpClient;

// The probing order matters: the expected steps list failures in this order. An address with no
// response set counts as a failed probe, so a test names just the ones that answer.
const std::vector<std::string> kUris = {"https://a.example/", "https://b.example/",
                                        "https://1.1.1.1/", "https://d.example/",
                                        "https://e.example/"};

// A plain struct, so that a table test can build a fresh host and monitor for each case. The
// screen's lambda runs at LoadNow, not at construction, which is why a test may still change
// `interval` before StartMonitor.
struct Rig {
  Rig() {
    host.engine.screens().Register("System", [this](engine::Screen& s) {
      auto& monitor = s.CreateRoot("Network").AddComponent<NetworkConnection>();
      monitor.requestUris = kUris;
      monitor.checkIntervalTime = interval;
    });
  }
  void StartMonitor() {
    host.engine.screens().LoadNow("System");
    host.Frame();  // starts: the first check begins at once
  }
  std::vector<std::pair<std::string, bool>> steps;
  std::vector<bool> changes;
  engine::Connection onStep{
      NetworkConnection::OnDebugEventLog,
      engine::Event<const std::string&, bool>::Listener::From(
          [this](const std::string& t, bool ok) { steps.emplace_back(t, ok); })};
  engine::Connection onChange{
      NetworkConnection::OnConnectionEvent,
      engine::Event<bool>::Listener::From([this](bool v) { changes.push_back(v); })};
  int interval = 5;
  // Declared last and so destroyed first: whatever the monitor raises while it is torn down still
  // finds the connections and both vectors alive.
  backends::headless::HeadlessHost host;
};

// Inheriting the Rig lets a test body use `host`, `steps` and `changes` directly. Table tests
// leave the inherited host without a monitor and work on their own `t`.
struct NetworkConnectionTest : ::testing::Test, Rig {};

// `changes` holds transitions, not results: three successful checks raise one true, and failing
// from the start raises nothing because the answer was already false.
TEST_F(NetworkConnectionTest, PublishedAnswerFollowsTheChecks) {
  struct Case {
    const char* name;
    std::vector<std::string> answering;  // addresses that answer 200 from the start
    bool flipOnline;                     // the first address answers from the second check on
    std::vector<bool> changes;
    bool available;
  };
  const Case cases[] = {
      {"offline start: nothing raised", {}, false, {}, false},
      {"first success raises true once", {kUris[0]}, false, {true}, true},
      {"offline, then online", {}, true, {true}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rig t;
    for (const auto& uri : c.answering)
      t.host.services.http.SetResponse(uri, HeadlessHttpClient::Ok());
    t.StartMonitor();
    t.host.Seconds(1);
    // Set after the first check has failed, so the success at the five-second tick is a real
    // change from false to true.
    if (c.flipOnline) t.host.services.http.SetResponse(kUris[0], HeadlessHttpClient::Ok());
    // The clock ends at 11.5 s, past the ticks at 5 and 10 but short of the one at 15.
    t.host.Seconds(10.5f);  // two more checks
    EXPECT_EQ(t.changes, c.changes);
    EXPECT_EQ(NetworkConnection::IsAvailable, c.available);
    EXPECT_EQ(NetworkConnection::Instance->networkAvailable, c.available);
  }
}

// Both platform steps pass, so the verdict rests on the addresses: five failures in list order,
// then the closing CheckUrlConnection step, eight steps in total. No change is raised, since the
// answer was false already.
TEST_F(NetworkConnectionTest, AndroidWithEveryAddressFailingReportsEachStepThenFalse) {
  host.services.device.SetPlatform(engine::RuntimePlatform::Android);
  host.services.android.SetNetworkAvailable(true);
  StartMonitor();
  host.Seconds(1);
  std::vector<std::pair<std::string, bool>> expected = {{"Awu IsNetworkAvailable", true},
                                                        {"AndroidCheckConnection", true}};
  for (const auto& uri : kUris) expected.emplace_back(uri, false);
  expected.emplace_back("CheckUrlConnection", false);
  EXPECT_EQ(steps, expected);
  EXPECT_TRUE(changes.empty());
  EXPECT_FALSE(NetworkConnection::IsAvailable);
  // The index is back at the first address once the list has been exhausted, ready for the next
  // check.
  EXPECT_EQ(NetworkConnection::Instance->urlIndex, 0);
}

// An empty request log is the point here: a negative answer from the device or from Android
// settles the check before the address list is touched. Step texts are compared exactly, including
// the trailing space in the second case.
TEST_F(NetworkConnectionTest, CheapStepsEndTheCheckBeforeAnyRequest) {
  struct Case {
    const char* name;
    engine::NetworkReachability reachability;
    // `androidNetwork` matters just when `android` is set; the first case has it true and still
    // expects no Android step.
    bool android, androidNetwork;
    std::vector<std::pair<std::string, bool>> steps;
  };
  const Case cases[] = {
      {"not reachable",
       engine::NetworkReachability::NotReachable,
       false,
       true,
       {{"Application NotReachable", false}}},
      {"android without a network",
       engine::NetworkReachability::ViaCarrierData,
       true,
       false,
       {{"Awu not IsNetworkAvailable ", false}, {"AndroidCheckConnection", false}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rig t;
    t.host.services.device.SetReachability(c.reachability);
    if (c.android) t.host.services.device.SetPlatform(engine::RuntimePlatform::Android);
    t.host.services.android.SetNetworkAvailable(c.androidNetwork);
    t.StartMonitor();
    t.host.Seconds(1);
    EXPECT_EQ(t.steps, c.steps);
    EXPECT_TRUE(t.host.services.http.Requests().empty());
  }
}

// A check stops at the first address that answers, so the third one gets no step. The next check
// begins again at index 0 and does not resume at the address that worked, hence the same two steps
// twice.
TEST_F(NetworkConnectionTest, SecondAddressAnsweringAndTheNextCheckStartsAtTheFirst) {
  host.services.http.SetResponse(kUris[1], HeadlessHttpClient::Ok());
  StartMonitor();
  host.Seconds(1);
  using Steps = std::vector<std::pair<std::string, bool>>;
  EXPECT_EQ(steps, (Steps{{kUris[0], false}, {kUris[1], true}}));
  // Cleared so that the second comparison covers the second check alone.
  steps.clear();
  host.Seconds(5);
  EXPECT_EQ(steps, (Steps{{kUris[0], false}, {kUris[1], true}}));
  EXPECT_EQ(NetworkConnection::Instance->urlIndex, 0);
}

TEST_F(NetworkConnectionTest, StatusDecidesAfterRedirects) {
  // The client reports the final status after redirects: a redirect followed by 200 is a 200.
  struct Case {
    int status;
    bool reachable;
  };
  for (const Case c : {Case{404, false}, Case{503, false}, Case{200, true}, Case{204, true}}) {
    SCOPED_TRACE(c.status);
    Rig t;
    // One status for all five addresses, so a refused status cannot be hidden by a later address
    // that answers. 204 shows that success is wider than 200.
    t.host.services.http.SetDefaultResponse(HeadlessHttpClient::Status(c.status));
    t.StartMonitor();
    t.host.Seconds(1);
    EXPECT_EQ(NetworkConnection::IsAvailable, c.reachable);
  }
}

TEST_F(NetworkConnectionTest, ProbesAreBoundedByTheInterval) {
  struct Case {
    int interval;
    int seconds;  // the whole-request timeout asked for
  };
  // The whole-request timeout is the interval minus one second, but at least one: 5 gives 4, 30
  // gives 29, while 1, 0 and -3 all give 1. The connect timeout stays at 2 throughout.
  for (const Case c : {Case{5, 4}, Case{1, 1}, Case{0, 1}, Case{-3, 1}, Case{30, 29}}) {
    SCOPED_TRACE(c.interval);
    Rig t;
    t.interval = c.interval;
    t.StartMonitor();
    // No time needs to pass first, because the starting frame already sends the first probe.
    const auto requests = t.host.services.http.Requests();
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests[0].options.timeoutSeconds, c.seconds);
    EXPECT_EQ(requests[0].options.connectTimeoutSeconds, 2);
    EXPECT_GT(requests[0].options.maxBodyBytes, 0u);
    EXPECT_TRUE(requests[0].options.truncateAtCap);
  }
}

TEST_F(NetworkConnectionTest, AHangingProbeHoldsTheOnlyCheckAndTicksAreSkipped) {
  host.services.http.SetResponse(kUris[0], HeadlessHttpClient::Ok(),
                                 backends::headless::HeadlessScheduler::kNever);
  StartMonitor();
  host.Seconds(30);  // six ticks
  EXPECT_EQ(host.services.http.Requests().size(), 1u);
  EXPECT_TRUE(NetworkConnection::Instance->checking());
  // Release returns how many held requests it answered; 1 confirms that the skipped ticks queued
  // nothing behind the hanging probe.
  EXPECT_EQ(host.services.http.Release(kUris[0], HeadlessHttpClient::Ok()), 1u);
  host.Frame();
  EXPECT_FALSE(NetworkConnection::Instance->checking());
  EXPECT_EQ(changes, std::vector<bool>{true});
  host.Seconds(5);  // the next tick checks again
  // The second check gets no further than the first address, so it adds exactly one request.
  EXPECT_EQ(host.services.http.Requests().size(), 2u);
}

TEST_F(NetworkConnectionTest, TimeScaleZeroHoldsNewChecks) {
  StartMonitor();
  host.Seconds(1);
  // Counted once the first check is over, so that its own requests cannot be mistaken for new
  // ones.
  const std::size_t before = host.services.http.Requests().size();
  host.engine.SetTimeScale(0);
  host.Seconds(20);
  EXPECT_EQ(host.services.http.Requests().size(), before);
  host.engine.SetTimeScale(1);
  host.Seconds(5);
  EXPECT_GT(host.services.http.Requests().size(), before);
}

TEST_F(NetworkConnectionTest, DebugPanelListensOnlyWhileShownAndKeepsTheLastFifty) {
  host.engine.screens().Register("Debug", [](engine::Screen& s) {
    engine::Node& panel = s.CreateRoot("NetworkDebug");
    engine::Node& holder = panel.CreateChild("Lines");
    // A sibling of the holder and not its child, so the holder's child count below equals the
    // number of lines.
    engine::Node& model = panel.CreateChild("Line");
    auto& label = model.AddComponent<engine::Text>();
    model.SetActive(false);
    auto& debug = panel.AddComponent<NetworkDebug>();
    debug.holder = &holder;
    debug.signalStrengthText = &label;
  });
  // `screen` is used again after StartMonitor loads "System", so the test relies on LoadNow adding
  // a screen beside the loaded ones.
  engine::Screen& screen = host.engine.screens().LoadNow("Debug");
  auto* debug = screen.Find("NetworkDebug")->GetComponent<NetworkDebug>();
  StartMonitor();
  host.Seconds(11);  // three checks of five failures, nobody listening
  EXPECT_EQ(debug->lineCount(), 0u);
  debug->Show(true);
  host.Seconds(60);  // twelve more checks: 60 lines
  // Sixty lines arrived, so ending exactly at the cap means the oldest were dropped. On this
  // platform a failed check ends with its last address, which makes that the newest line.
  ASSERT_EQ(debug->lineCount(), NetworkDebug::kMaxLines);
  EXPECT_EQ(debug->lines().back()->text, kUris.back());
  EXPECT_EQ(debug->lines().back()->color, (engine::Color{1, 0, 0, 1}));
  host.Frame();
  // Counts the nodes as well as the list: a dropped line must leave the tree too.
  EXPECT_EQ(screen.Find("NetworkDebug/Lines")->children().size(), NetworkDebug::kMaxLines);
  debug->Show(false);
  host.Seconds(10);
  EXPECT_EQ(debug->lineCount(), NetworkDebug::kMaxLines);
  EXPECT_FALSE(screen.Find("NetworkDebug")->activeSelf());
}

}  // namespace
