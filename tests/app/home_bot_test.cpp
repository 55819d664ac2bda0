// The way home as the bot sees it: the HUD's home button and the back key (Escape) go to the
// lobby through the screen controller, the key does nothing in the lobby, and Play resumes
// the stored level.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "bot_lines.h"
#include "bot_session.h"

namespace {

using app::Json;

using bottest::Lines;

int SceneStarts(const Json& reply) {
  int n = 0;
  for (const Json& e : reply["events"]) n += e["kind"] == "scene" && e["op"] == "start";
  return n;
}

TEST(UiHomeBotTest, HomeButtonAndBackKeyLeadToTheLobbyAndPlayResumes) {
  app::AppOptions options;
  options.headless = true;
  // Level 1 solved by one stroke through its seven markers, then home and back again.
  std::istringstream in(
      "{\"cmd\":\"down\",\"x\":1.531,\"y\":0.797}\n"   // 1
      "{\"cmd\":\"move\",\"x\":2.006,\"y\":0.77}\n"    // 2
      "{\"cmd\":\"move\",\"x\":2.388,\"y\":0.498}\n"   // 3
      "{\"cmd\":\"move\",\"x\":2.514,\"y\":0.047}\n"   // 4
      "{\"cmd\":\"move\",\"x\":2.329,\"y\":-0.383}\n"  // 5
      "{\"cmd\":\"move\",\"x\":1.915,\"y\":-0.602}\n"  // 6
      "{\"cmd\":\"move\",\"x\":1.438,\"y\":-0.609}\n"  // 7
      "{\"cmd\":\"up\"}\n"                             // 8
      "{\"cmd\":\"tap\",\"button\":\"home\"}\n"        // 9
      "{\"cmd\":\"back\"}\n"                           // 10: a change is under way: ignored
      "{\"cmd\":\"wait\",\"seconds\":2.5}\n"           // 11
      "{\"cmd\":\"state\"}\n"                          // 12: the lobby
      "{\"cmd\":\"back\"}\n"                           // 13: nothing in the lobby
      "{\"cmd\":\"wait\",\"seconds\":1}\n"             // 14
      "{\"cmd\":\"state\"}\n"                          // 15
      "{\"cmd\":\"tap\",\"button\":\"play\"}\n"        // 16
      "{\"cmd\":\"wait\",\"seconds\":3}\n"             // 17
      "{\"cmd\":\"state\"}\n"                          // 18: level 2, resumed
      "{\"cmd\":\"back\"}\n"                           // 19: Escape in a level
      "{\"cmd\":\"wait\",\"seconds\":2.5}\n"           // 20
      "{\"cmd\":\"state\"}\n"                          // 21
      "{\"cmd\":\"quit\"}\n");
  std::ostringstream out;
  {
    app::BotSession session(options, in, out);
    ASSERT_TRUE(session.Start());
    session.Serve();
  }
  const auto lines = Lines(out.str());
  ASSERT_EQ(lines.size(), 23u) << out.str();
  EXPECT_EQ(lines[9]["clicked"], true);
  EXPECT_EQ(SceneStarts(lines[9]) + SceneStarts(lines[10]) + SceneStarts(lines[11]), 1)
      << "one change: the back key during it asks for no second one";
  EXPECT_EQ(lines[12]["screens"]["current"], "Lobby");
  EXPECT_NE(lines[12]["lobby"], nullptr);
  EXPECT_EQ(SceneStarts(lines[13]) + SceneStarts(lines[14]), 0);
  EXPECT_EQ(lines[15]["screens"]["current"], "Lobby");
  EXPECT_EQ(lines[18]["screens"]["current"], "Gameplay");
  EXPECT_EQ(lines[18]["hud"]["caption"], "Level 02");
  EXPECT_EQ(lines[18]["level"]["gameLevel"], 2);
  EXPECT_EQ(lines[21]["screens"]["current"], "Lobby");
}

}  // namespace
