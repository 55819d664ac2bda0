// The gallery as the bot sees it: the solved first level's picture and locked tiles for the
// rest, a replay of the solved level that stores nothing and reports no progress, Next and
// the back key returning to the gallery, and Play resuming the stored level afterwards.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bot_lines.h"
#include "bot_session.h"

namespace {

using app::Json;

using bottest::Lines;

// Progress reports and preference writes in a reply: what a replay must not make.
int ProgressOrWrites(const Json& reply) {
  int n = 0;
  for (const Json& e : reply["events"])
    n += e["kind"] == "prefs" || (e["kind"] == "hub" && (e["event"] == "OnProgressEvent" ||
                                                         e["event"] == "OnRequestInterstitialAds"));
  return n;
}

const char* kSolveFirst =
    "{\"cmd\":\"down\",\"x\":1.531,\"y\":0.797}\n"
    "{\"cmd\":\"move\",\"x\":2.006,\"y\":0.77}\n"
    "{\"cmd\":\"move\",\"x\":2.388,\"y\":0.498}\n"
    "{\"cmd\":\"move\",\"x\":2.514,\"y\":0.047}\n"
    "{\"cmd\":\"move\",\"x\":2.329,\"y\":-0.383}\n"
    "{\"cmd\":\"move\",\"x\":1.915,\"y\":-0.602}\n"
    "{\"cmd\":\"move\",\"x\":1.438,\"y\":-0.609}\n"
    "{\"cmd\":\"up\"}\n";  // 8 lines

TEST(UiGalleryBotTest, SolvedTilesReplayWithoutStoringAndLockedOnesDoNothing) {
  app::AppOptions options;
  options.headless = true;
  std::string script = kSolveFirst;  // 1-8: level 1 solved
  script +=
      "{\"cmd\":\"screen\",\"type\":\"LOBBY\"}\n"   // 9
      "{\"cmd\":\"wait\",\"seconds\":2.5}\n"        // 10
      "{\"cmd\":\"tap\",\"button\":\"gallery\"}\n"  // 11
      "{\"cmd\":\"wait\",\"seconds\":2.5}\n"        // 12
      "{\"cmd\":\"state\"}\n"                       // 13: the gallery
      "{\"cmd\":\"tap\",\"button\":\"tile_2\"}\n"   // 14: locked
      "{\"cmd\":\"tap\",\"button\":\"tile_1\"}\n"   // 15: replay
      "{\"cmd\":\"wait\",\"seconds\":2.5}\n"        // 16
      "{\"cmd\":\"state\"}\n";                      // 17
  script += kSolveFirst;                            // 18-25: the replay solved
  script +=
      "{\"cmd\":\"wait\",\"seconds\":1.5}\n"             // 26
      "{\"cmd\":\"state\"}\n"                            // 27
      "{\"cmd\":\"tap\",\"button\":\"next\"}\n"          // 28: back to the gallery
      "{\"cmd\":\"wait\",\"seconds\":2.5}\n"             // 29
      "{\"cmd\":\"state\"}\n"                            // 30
      "{\"cmd\":\"tap\",\"button\":\"tile_1\"}\n"        // 31
      "{\"cmd\":\"wait\",\"seconds\":2.5}\n"             // 32
      "{\"cmd\":\"back\"}\n"                             // 33: the back key in a replay
      "{\"cmd\":\"wait\",\"seconds\":2.5}\n"             // 34
      "{\"cmd\":\"state\"}\n"                            // 35: the gallery again
      "{\"cmd\":\"tap\",\"button\":\"gallery_back\"}\n"  // 36
      "{\"cmd\":\"wait\",\"seconds\":2.5}\n"             // 37
      "{\"cmd\":\"tap\",\"button\":\"play\"}\n"          // 38
      "{\"cmd\":\"wait\",\"seconds\":2.5}\n"             // 39
      "{\"cmd\":\"state\"}\n"                            // 40: level 2 as stored
      "{\"cmd\":\"quit\"}\n";
  std::istringstream in(script);
  std::ostringstream out;
  {
    app::BotSession session(options, in, out);
    ASSERT_TRUE(session.Start());
    session.Serve();
  }
  const auto lines = Lines(out.str());
  ASSERT_EQ(lines.size(), 42u) << out.str();
  EXPECT_EQ(lines[11]["clicked"], true);
  const Json& gallery = lines[13]["gallery"];
  ASSERT_TRUE(gallery.is_object()) << lines[13].dump();
  std::ifstream catalogue(std::string(ONESTROKE_ASSETS_DIR) + "/levels/catalogue.json");
  const std::size_t levels = Json::parse(catalogue)["levels"].size();
  ASSERT_EQ(gallery["tiles"].size(), levels);  // the bundled catalogue
  EXPECT_EQ(gallery["page"], 1);
  EXPECT_EQ(gallery["pages"], (levels + 35) / 36);
  EXPECT_EQ(gallery["tiles"][0], (Json{{"level", 1}, {"solved", true}}));
  EXPECT_EQ(gallery["tiles"][1], (Json{{"level", 2}, {"solved", false}}));
  EXPECT_EQ(lines[14]["clicked"], false) << "a locked tile";
  EXPECT_EQ(lines[15]["clicked"], true);
  EXPECT_EQ(lines[17]["screens"]["current"], "Gameplay");
  EXPECT_EQ(lines[17]["hud"]["caption"], "Level 01");
  EXPECT_EQ(lines[17]["level"]["gameLevel"], 2);
  for (int i = 15; i <= 27; ++i)
    EXPECT_EQ(ProgressOrWrites(lines[i]), 0)
        << "a replay reports and stores nothing: " << lines[i]["events"].dump();
  EXPECT_EQ(lines[27]["level"]["picture"], "answer");
  EXPECT_EQ(lines[27]["level"]["gameLevel"], 2);
  EXPECT_EQ(lines[27]["level"]["catalogueIndex"], 1);
  EXPECT_EQ(lines[28]["clicked"], true);
  EXPECT_EQ(lines[30]["screens"]["current"], "Gallery");
  EXPECT_EQ(lines[35]["screens"]["current"], "Gallery");
  EXPECT_EQ(lines[40]["screens"]["current"], "Gameplay");
  EXPECT_EQ(lines[40]["hud"]["caption"], "Level 02");
}

}  // namespace

// More than 36 levels: 36 tiles a page. The gallery opens on the page of the first level not
// solved yet; a tile on another page ignores the tap; the page buttons turn the pages and
// stop at either end.
TEST(UiGalleryBotTest, ALongCatalogueIsShownAPageAtATime) {
  app::AppOptions options;
  options.headless = true;
  options.prefs = {{"game_level", 41}, {"current_level", 40}};  // 40 solved
  std::istringstream in(
      "{\"cmd\":\"screen\",\"type\":\"GALLERY\"}\n"          // 0
      "{\"cmd\":\"wait\",\"seconds\":2.5}\n"                 // 1
      "{\"cmd\":\"state\"}\n"                                // 2: page 2
      "{\"cmd\":\"tap\",\"button\":\"tile_1\"}\n"            // 3: on page 1
      "{\"cmd\":\"tap\",\"button\":\"gallery_previous\"}\n"  // 4
      "{\"cmd\":\"state\"}\n"                                // 5: page 1
      "{\"cmd\":\"tap\",\"button\":\"gallery_previous\"}\n"  // 6: at the first page
      "{\"cmd\":\"tap\",\"button\":\"gallery_next\"}\n"      // 7
      "{\"cmd\":\"tap\",\"button\":\"tile_37\"}\n"           // 8: solved, replays
      "{\"cmd\":\"wait\",\"seconds\":2.5}\n"                 // 9
      "{\"cmd\":\"state\"}\n"                                // 10
      "{\"cmd\":\"quit\"}\n");
  std::ostringstream out;
  {
    app::BotSession session(options, in, out);
    ASSERT_TRUE(session.Start());
    session.Serve();
  }
  const auto lines = Lines(out.str());
  ASSERT_EQ(lines.size(), 13u) << out.str();
  std::ifstream catalogue(std::string(ONESTROKE_ASSETS_DIR) + "/levels/catalogue.json");
  const int levels = static_cast<int>(Json::parse(catalogue)["levels"].size());
  ASSERT_GT(levels, 40);
  const Json& gallery = lines[3]["gallery"];
  ASSERT_TRUE(gallery.is_object()) << lines[3].dump();
  EXPECT_EQ(gallery["tiles"].size(), static_cast<std::size_t>(levels));
  EXPECT_EQ(gallery["page"], 2);
  EXPECT_EQ(gallery["pages"], (levels + 35) / 36);
  EXPECT_EQ(lines[4]["clicked"], false) << "a tile of another page";
  EXPECT_EQ(lines[5]["clicked"], true);
  EXPECT_EQ(lines[6]["gallery"]["page"], 1);
  EXPECT_EQ(lines[7]["clicked"], false) << "no page before the first";
  EXPECT_EQ(lines[8]["clicked"], true);
  EXPECT_EQ(lines[9]["clicked"], true);
  EXPECT_EQ(lines[11]["hud"]["caption"], "Level 37");
}
