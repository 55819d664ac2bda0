// The analytics module in the bot driver: the service scripting options, the stream of what
// each analytics service receives and of the remote manager's events, and the remote state.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "bot_session.h"
#include "engine/log.h"
#include "game_app.h"
#include "gameplay_screen.h"
#include "scenes/scene_controller.h"

namespace {

namespace fs = std::filesystem;
using app::Json;

struct BotRun {
  Json events = Json::array();  // of the ready line and every reply, in order
  Json state;                   // the reply to a final "state"
};

// Brings the game up under the bot driver, as the binary does, gives the first level time to
// come up and asks for the state.
BotRun Play(const app::AppOptions& options) {
  std::istringstream in(R"({"cmd":"wait","seconds":5})"
                        "\n"
                        R"({"cmd":"state"})"
                        "\n"
                        R"({"cmd":"quit"})"
                        "\n");
  std::ostringstream out;
  {
    app::BotSession session(options, in, out);
    if (!session.Start()) throw std::runtime_error("the game did not become ready");
    // Whatever the start screen, the player's way leads to the first level.
    if (!session.game().context().parts.Get<app::GameplayParts>().game &&
        SceneController::Instance)
      SceneController::LoadScene(SceneType::GAMEPLAY);
    session.Serve();
  }
  BotRun run;
  std::istringstream lines(out.str());
  for (std::string line; std::getline(lines, line);) {
    Json j = Json::parse(line);
    for (const auto& e : j.value("events", Json::array())) run.events.push_back(e);
    if (j.contains("remote")) run.state = std::move(j);
  }
  return run;
}

std::vector<Json> Of(const Json& events, const std::string& kind) {
  std::vector<Json> out;
  for (const auto& e : events)
    if (e["kind"] == kind) out.push_back(e);
  return out;
}

fs::path WriteFile(const std::string& name, const std::string& text) {
  const fs::path path = fs::temp_directory_path() / ("onestroke-analytics-" + name);
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

TEST(AnalyticsBot, StreamsWhatEachServiceReceivesAndTheRemoteStartUp) {
  app::AppOptions options;
  options.remoteFile = WriteFile("server.json", R"({"ads_data": "{\"adsActive\": false}",
                                                   "cross_promo": "{}"})");
  const BotRun run = Play(options);

  const auto remote = Of(run.events, "remote");
  ASSERT_EQ(remote.size(), 3u);
  EXPECT_EQ(remote[0]["event"], "OnDefaultInitialized");
  EXPECT_EQ(remote[1]["event"], "OnRemoteInitialized");
  EXPECT_EQ(remote[2]["event"], "OnFetchCompleted");

  const auto analytics = Of(run.events, "analytics");
  const Json firstLevel = Json::parse(R"({"kind":"analytics","service":"first","name":"level_start",
      "params":[{"name":"event_type","type":"string","value":"level"},
                {"name":"level","type":"int64","value":1},
                {"name":"score","type":"int64","value":0}]})");
  const Json secondLevel = Json::parse(R"({"kind":"analytics","service":"second",
      "type":"progression","status":"start","progression":"1"})");
  EXPECT_NE(std::find(analytics.begin(), analytics.end(), firstLevel), analytics.end())
      << run.events.dump();
  EXPECT_NE(std::find(analytics.begin(), analytics.end(), secondLevel), analytics.end());

  const Json& state = run.state["remote"];
  EXPECT_EQ(state["isFetchCompleted"], true);
  EXPECT_EQ(state["initialized"], true);
  EXPECT_EQ(state["keys"], (Json{"ads_data", "cross_promo"}));
}

TEST(AnalyticsBot, ScriptedFailuresShowInTheStream) {
  app::AppOptions fetchFails;
  fetchFails.remoteFile = WriteFile("server-2.json", R"({"ads_data": "{}"})");
  fetchFails.remoteFetch = "failure";
  const BotRun failed = Play(fetchFails);
  const auto remote = Of(failed.events, "remote");
  ASSERT_EQ(remote.size(), 2u);
  EXPECT_EQ(remote[1]["event"], "OnRemoteInitialized");
  EXPECT_EQ(failed.state["remote"]["isFetchCompleted"], true);
  EXPECT_EQ(failed.state["remote"]["keys"], Json::array()) << "nothing was activated";

  app::AppOptions noDeps;
  noDeps.analyticsDeps = "unavailable";
  const BotRun off = Play(noDeps);
  EXPECT_TRUE(Of(off.events, "remote").empty());
  const auto analytics = Of(off.events, "analytics");
  EXPECT_FALSE(analytics.empty());
  for (const auto& e : analytics) EXPECT_EQ(e["service"], "second") << e.dump();
  bool logged = false;
  for (const auto& e : Of(off.events, "log"))
    logged |=
        e["text"] == "Firebase: Could not resolve all Firebase dependencies: UnavailableOther";
  EXPECT_TRUE(logged);
  EXPECT_EQ(off.state["remote"]["initialized"], false);
  EXPECT_EQ(off.state["remote"]["isFetchCompleted"], false);
}

TEST(AnalyticsBot, RemoteFileThatCannotBeUsedIsRefusedNamingIt) {
  struct Case {
    std::string name;
    std::string text;   // empty name: the file does not exist
    std::string error;  // a fragment
  };
  const Case cases[] = {
      {"", "", "no such file"},
      {"bad-json.json", "{\"ads_data\": ", "not valid JSON"},
      {"list.json", "[\"ads_data\"]", "expected a JSON object of key -> text"},
      {"record.json", R"({"ads_data": {"adsActive": false}})", "key \"ads_data\": expected text"},
      {"deep.json", std::string(100, '[') + std::string(100, ']'), "nested more than"},
      {"big.json", "{\"k\": \"" + std::string((1 << 20) + 10, 'a') + "\"}", "larger than"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    backends::headless::HeadlessHost host;
    app::AppOptions options;
    options.remoteFile = c.name.empty() ? fs::temp_directory_path() / "onestroke-no-such.json"
                                        : WriteFile(c.name, c.text);
    app::GameApp game(host, options);
    try {
      game.Configure();
      ADD_FAILURE() << "accepted";
    } catch (const std::invalid_argument& e) {
      const std::string what = e.what();
      EXPECT_NE(what.find(options.remoteFile.string()), std::string::npos) << what;
      EXPECT_NE(what.find(c.error), std::string::npos) << what;
      EXPECT_EQ(what.rfind("--remote", 0), 0u) << what;
    }
  }
}

// On the desktop there is no headless set to script: the file is not read, and the log says
// the option is not used.
TEST(AnalyticsBot, WithoutAHeadlessSetTheScriptOptionsAreNotUsedAndTheLogSaysSo) {
  engine::HostCore core;  // a desktop run's core: no headless services
  app::AppOptions options;
  options.remoteFile = fs::temp_directory_path() / "onestroke-no-such.json";
  app::GameApp game(core, options);
  engine::LogCapture log;
  EXPECT_NO_THROW(game.Configure());
  EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "is for headless runs"));
  EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, options.remoteFile.string()));
}

}  // namespace
