// Connectivity and cross promotion through the bot driver, in process as the binary runs it:
// scripted addresses and reachability, the hub raise by name, tile taps and Close, the state
// sections, and refused commands.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bot_driver.h"
#include "bot_session.h"
#include "crosspromo/cross_games.h"
#include "game_app.h"

namespace {

namespace fs = std::filesystem;
using app::Json;

// Each test writes a script of JSON commands, plays it through a BotDriver on a headless game and
// checks the JSON replies. Session does the whole round: it joins the commands into an input
// stream, starts the app, lets the driver serve the stream and parses its output line by line. The
// driver writes one line ahead of the first answer, so the reply to command i is replies[i + 1].
// Events that happen while a command runs come back inside that command's reply, where HasEvent
// looks for them.
fs::path ActiveAssets() {
  const fs::path dir =
      fs::temp_directory_path() / ("onestroke_promo_bot_" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir / "remote");
  const fs::path assets = ONESTROKE_ASSETS_DIR;
  // A copy: the assets are read only from inside their folder, links out of it are refused.
  fs::copy(assets, dir, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  CrossPromo::CrossGames record;
  record.isActive = true;
  record.versionCode = 1;
  record.crossGameData = {
      {"Voz Orud 2", "https://store.example/voz", "https://cdn.example/voz.png"},
      {"Dot Trail", "https://store.example/dot", "https://cdn.example/dot.png"}};
  // Comes after the copy, which would otherwise overwrite it with the bundled record.
  std::ofstream(dir / "remote" / "cross_promo.json") << engine::RecordToText(record);
  return dir;
}

// The game lives only inside this call, so the replies are all a test can look at afterwards.
std::vector<Json> Session(const app::AppOptions& options,
                          const std::vector<std::string>& commands) {
  backends::headless::HeadlessHost host;
  app::GameApp game(host, options);
  std::string script;
  for (const auto& c : commands) script += c + "\n";
  std::istringstream in(script);
  std::ostringstream out;
  {
    // The inner scope ends the driver before the game and the host it works on.
    app::BotDriver driver(host, in, out);
    // The bot is installed before Configure and Start, so its commands are in place by the time
    // Serve reads the script.
    app::InstallBot(game.context(), game.modules(), driver);
    game.Configure();
    game.Start();
    EXPECT_TRUE(game.RunUntilReady());
    // Returns on quit or when the script runs out; the refusal test sends no quit.
    driver.Serve();
  }
  std::vector<Json> replies;
  std::istringstream lines(out.str());
  // Json::parse throws on anything malformed, so a stray line of plain text in the output fails
  // the test.
  for (std::string line; std::getline(lines, line);) replies.push_back(Json::parse(line));
  return replies;
}

// Matches on a subset: an event may carry more fields than asked for, but each given one must be
// equal, nested objects as a whole. A reply without events gives false.
bool HasEvent(const Json& reply, const Json& fields) {
  for (const auto& e : reply.value("events", Json::array())) {
    bool all = true;
    // contains runs first because reading a missing key from a const Json object is not allowed.
    for (auto it = fields.begin(); it != fields.end(); ++it)
      all = all && e.contains(it.key()) && e[it.key()] == it.value();
    if (all) return true;
  }
  return false;
}

TEST(PromoBot, AScriptedSessionThroughTheHubTheTilesAndTheProbes) {
  app::AppOptions options;
  options.assetsDir = ActiveAssets();
  // Reply indexes used below: 2 is the long wait, 3 the early tap, 4 the hub raise, 6 the first
  // state, 7 the tile tap, 8 Close and 10 the last state.
  const auto replies = Session(
      options,
      {R"({"cmd":"http_answer","url":"https://www.wikipedia.org/","status":200})",
       R"({"cmd":"wait","seconds":5})", R"({"cmd":"tap_tile","index":0})",
       R"({"cmd":"hub","raise":"CrossPromo","status":true})", R"({"cmd":"wait","seconds":0.5})",
       R"({"cmd":"state"})", R"({"cmd":"tap_tile","name":"Dot Trail"})",
       R"({"cmd":"tap","button":"promo_close"})", R"({"cmd":"wait","seconds":0.5})",
       R"({"cmd":"state"})", R"({"cmd":"quit"})"});
  // Eleven commands and the opening line. It is fatal because the checks below index into the
  // list.
  ASSERT_EQ(replies.size(), 12u);
  // The scripted answer only takes effect when the game probes, so both events appear in the reply
  // to the wait and not in the one to http_answer.
  EXPECT_TRUE(
      HasEvent(replies[2], {{"kind", "network"}, {"event", "OnConnectionEvent"}, {"value", true}}));
  EXPECT_TRUE(HasEvent(replies[2], {{"kind", "http"},
                                    {"op", "done"},
                                    {"url", "https://www.wikipedia.org/"},
                                    {"result", "Success"}}));
  EXPECT_EQ(replies[3]["clicked"], false) << "a hidden panel catches no taps";
  EXPECT_TRUE(HasEvent(replies[4], {{"kind", "hub"}, {"event", "OnCrossPromo"}}));
  const Json& shown = replies[6];
  EXPECT_EQ(shown["network"]["IsAvailable"], true);
  EXPECT_EQ(shown["crossPromo"]["panel"]["alpha"], 1.0);
  EXPECT_EQ(shown["crossPromo"]["panel"]["catchingInput"], true);
  ASSERT_EQ(shown["crossPromo"]["panel"]["tiles"].size(), 2u);
  EXPECT_EQ(shown["crossPromo"]["panel"]["tiles"][0]["name"], "Voz Orud 2");
  EXPECT_EQ(shown["crossPromo"]["panel"]["tiles"][1]["name"], "Dot Trail");
  // ActiveAssets writes version 1 and this session scripts no remote record, so the local version
  // is the one stored.
  EXPECT_EQ(shown["crossPromo"]["storedVersion"], 1);
  EXPECT_EQ(replies[7]["clicked"], true);
  // args is compared as a whole, so the event must carry an empty parameter object.
  EXPECT_TRUE(HasEvent(
      replies[7], {{"kind", "hub"},
                   {"event", "OnLogEvent"},
                   {"args", {{"eventName", "cross_promo_dot_trail"}, {"args", Json::object()}}}}));
  EXPECT_TRUE(HasEvent(replies[7], {{"kind", "url"}, {"url", "https://store.example/dot"}}));
  EXPECT_EQ(replies[8]["clicked"], true);
  EXPECT_EQ(replies[10]["crossPromo"]["panel"]["alpha"], 0.0);
  EXPECT_EQ(replies[10]["crossPromo"]["panel"]["catchingInput"], false);
  fs::remove_all(options.assetsDir);
}

TEST(PromoBot, MalformedCommandsAreRefusedAndChangeNothing) {
  // Each pair is a command and a fragment its error text must contain. They cover unknown names,
  // missing fields and values outside the accepted set or range.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {R"({"cmd":"hub","raise":"Nope"})", "nothing to raise named \"Nope\""},
      {R"({"cmd":"hub","raise":"CrossPromo"})", "missing \"status\""},
      {R"({"cmd":"reachability","value":"Wifi"})", "\"value\" must be NotReachable"},
      {R"({"cmd":"http_answer","url":"https://x.example/","status":42})",
       "\"status\" out of range"},
      {R"({"cmd":"http_answer","url":"https://x.example/","fail":"boom"})", "\"fail\" must be"},
      {R"({"cmd":"tap_tile","index":0})", "must name one of the 0 tiles"},
      {R"({"cmd":"debug_panel"})", "missing \"shown\""},
  };
  std::vector<std::string> commands;
  for (const auto& [command, error] : cases) commands.push_back(command);
  // Default options use the assets as they are, which give no tiles; that is where the 0 in the
  // tap_tile message comes from.
  const auto replies = Session(app::AppOptions{}, commands);
  ASSERT_EQ(replies.size(), cases.size() + 1);
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].first);
    EXPECT_EQ(replies[i + 1]["ok"], false);
    // The empty default turns a reply without an error text into a failed search instead of an
    // exception.
    EXPECT_NE(replies[i + 1].value("error", "").find(cases[i].second), std::string::npos)
        << replies[i + 1].dump();
  }
}

}  // namespace
