// The lobby through the bot driver, as QA tools see it: the tap before the lobby is up, the
// loading display half way, a switch flipped, Play, and the screens that follow.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "bot_lines.h"
#include "bot_session.h"

namespace {

using app::Json;

using bottest::Lines;

TEST(UiLobbyBotTest, TheBotVisitsTheLobbyFlipsASwitchAndPlays) {
  app::AppOptions options;
  options.headless = true;
  std::istringstream in(
      "{\"cmd\":\"tap\",\"button\":\"play\"}\n"     // 1: no lobby yet
      "{\"cmd\":\"screen\",\"type\":\"LOBBY\"}\n"   // 2
      "{\"cmd\":\"frames\",\"n\":50}\n"             // 3
      "{\"cmd\":\"state\"}\n"                       // 4: loading half way
      "{\"cmd\":\"wait\",\"seconds\":2}\n"          // 5
      "{\"cmd\":\"tap\",\"button\":\"sound\"}\n"    // 6
      "{\"cmd\":\"state\"}\n"                       // 7
      "{\"cmd\":\"tap\",\"button\":\"play\"}\n"     // 8
      "{\"cmd\":\"wait\",\"seconds\":3}\n"          // 9
      "{\"cmd\":\"state\"}\n"                       // 10
      "{\"cmd\":\"screen\",\"type\":\"SYSTEM\"}\n"  // 11
      "{\"cmd\":\"quit\"}\n");
  std::ostringstream out;
  {
    app::BotSession session(options, in, out);
    ASSERT_TRUE(session.Start());
    session.Serve();
  }
  const auto lines = Lines(out.str());
  ASSERT_EQ(lines.size(), 13u) << out.str();
  EXPECT_EQ(lines[0]["ok"], true);
  EXPECT_EQ(lines[1]["clicked"], false);
  EXPECT_EQ(lines[2]["ok"], true);
  const Json& halfway = lines[4];
  EXPECT_EQ(halfway["loading"]["shown"], true);
  EXPECT_GT(halfway["loading"]["progress"].get<int>(), 20);
  EXPECT_LT(halfway["loading"]["progress"].get<int>(), 80);
  EXPECT_EQ(halfway["screens"]["current"], "Lobby");
  EXPECT_EQ(halfway["lobby"], nullptr);  // not up yet
  EXPECT_EQ(lines[6]["clicked"], true);
  const Json& inLobby = lines[7];
  EXPECT_EQ(inLobby["loading"], (Json{{"shown", false}, {"progress", 100}}));
  EXPECT_EQ(
      inLobby["lobby"],
      (Json{{"playInteractable", true},
            {"sound", false},
            {"music", true},
            {"vibration", false},
            {"moreGamesShown", false}}));  // the bundled cross-promotion record is inactive
  EXPECT_EQ(inLobby["settings"]["sound"], false);
  EXPECT_EQ(inLobby["level"], nullptr);
  EXPECT_EQ(lines[8]["clicked"], true);
  const Json& playing = lines[10];
  EXPECT_EQ(playing["screens"]["current"], "Gameplay");
  EXPECT_EQ(playing["lobby"], nullptr);
  EXPECT_EQ(playing["hud"]["caption"], "Level 01");
  EXPECT_EQ(lines[11]["ok"], false);
  EXPECT_NE(lines[11]["error"].get<std::string>().find("SYSTEM"), std::string::npos);
}

}  // namespace
