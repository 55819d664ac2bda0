// A promotion record with more games than the panel holds: the tiles come in pages that stay
// clear of the title, the page row and Close, every tile can be reached through the page
// buttons, and a tile on another page takes no tap (8 tiles once covered the title, Close sat
// on the last one and the later ones could not be reached).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bot_driver.h"
#include "crosspromo/cross_game.h"
#include "crosspromo/cross_games.h"
#include "crosspromo/cross_promo_manager.h"
#include "game_app.h"

namespace {

namespace fs = std::filesystem;
using app::Json;

// Plays a bot script against a record of eight games and then measures the panel's nodes directly.
// The script raises the panel, tries a tile from the second page too early, turns the page and
// taps the same tile again. The driver has finished by then but the game is still alive, so the
// geometry checks see the panel exactly as the script left it. WorldRect turns nodes into Rects,
// whose Overlaps decides every clearance check.
struct Rect {
  float left, bottom, right, top;
  // The comparisons are strict, so rectangles that merely share an edge do not overlap: 0 to 1
  // beside 1 to 2 is clear.
  bool Overlaps(const Rect& o) const {
    return left < o.right && o.left < right && bottom < o.top && o.bottom < top;
  }
};

// Takes the world position as the centre and the size without any scale: x 2 with width 4 spans 0
// to 4.
Rect WorldRect(const engine::Node& node) {
  const engine::Vec3 p = node.WorldPosition();
  const engine::Vec2 s = node.size();
  return {p.x - s.x / 2, p.y - s.y / 2, p.x + s.x / 2, p.y + s.y / 2};
}

TEST(PromoPages, EightTilesComeInTwoPagesClearOfTitleAndCloseAndAllCanBeTapped) {
  const fs::path dir =
      fs::temp_directory_path() / ("onestroke_promo_pages_" + std::to_string(getpid()));
  fs::remove_all(dir);
  // The target was just removed, so nothing needs overwriting. The copy also has to bring the
  // remote folder, because the stream below creates no directories.
  fs::copy(ONESTROKE_ASSETS_DIR, dir, fs::copy_options::recursive);
  CrossPromo::CrossGames record;
  record.isActive = true;
  record.versionCode = 1;
  for (int i = 0; i < 8; ++i)
    record.crossGameData.push_back({"Game " + std::to_string(i),
                                    "https://store.example/" + std::to_string(i),
                                    "https://cdn.example/" + std::to_string(i) + ".png"});
  std::ofstream(dir / "remote" / "cross_promo.json") << engine::RecordToText(record);
  app::AppOptions options;
  options.assetsDir = dir;

  backends::headless::HeadlessHost host;
  app::GameApp game(host, options);
  // Nine commands, one per line, without a quit: Serve ends with the input.
  std::istringstream in(R"({"cmd":"hub","raise":"CrossPromo","status":true})"
                        "\n"
                        R"({"cmd":"wait","seconds":1})"
                        "\n"
                        R"({"cmd":"state"})"
                        "\n"
                        R"({"cmd":"tap_tile","index":5})"
                        "\n"
                        R"({"cmd":"tap","button":"promo_next"})"
                        "\n"
                        R"({"cmd":"wait","seconds":1})"
                        "\n"
                        R"({"cmd":"state"})"
                        "\n"
                        R"({"cmd":"tap_tile","index":5})"
                        "\n"
                        R"({"cmd":"tap","button":"promo_next"})"
                        "\n");
  std::ostringstream out;
  app::BotDriver driver(host, in, out);
  // Modules without a bot hook leave installBot empty, and calling an empty std::function would
  // throw.
  for (auto& m : game.modules())
    if (m.installBot) m.installBot(game.context(), driver);
  game.Configure();
  game.Start();
  ASSERT_TRUE(game.RunUntilReady());
  driver.Serve();
  std::vector<Json> replies;
  std::istringstream lines(out.str());
  for (std::string line; std::getline(lines, line);) replies.push_back(Json::parse(line));
  // Nine answers after the driver's opening line, so replies[n] belongs to the nth command counted
  // from 1. The raw output is printed on failure.
  ASSERT_EQ(replies.size(), 10u) << out.str();

  // The state lists the tiles of all pages; the shown flag picks out those on the current one.
  auto shownTiles = [](const Json& state) {
    std::vector<std::string> names;
    for (const auto& t : state["crossPromo"]["panel"]["tiles"])
      if (t["shown"] == true) names.push_back(t["name"]);
    return names;
  };
  const Json& first = replies[3];
  EXPECT_EQ(first["crossPromo"]["panel"]["page"], 1);
  EXPECT_EQ(first["crossPromo"]["panel"]["pages"], 2);
  EXPECT_EQ(shownTiles(first), (std::vector<std::string>{"Game 0", "Game 1", "Game 2", "Game 3"}));
  // The index counts through all tiles and not within a page. With four to a page, 5 is the second
  // tile of page 2 and is hidden here.
  EXPECT_EQ(replies[4]["clicked"], false) << "a tile on the next page took a tap";
  EXPECT_EQ(replies[5]["clicked"], true);
  const Json& second = replies[7];
  EXPECT_EQ(second["crossPromo"]["panel"]["page"], 2);
  EXPECT_EQ(shownTiles(second), (std::vector<std::string>{"Game 4", "Game 5", "Game 6", "Game 7"}));
  // The same command as before the page turn, now accepted.
  EXPECT_EQ(replies[8]["clicked"], true);
  bool opened = false;
  // Events of other kinds have no url, so the empty default lets them pass without a match.
  // Finding the address ending in 5 shows that the tap reached Game 5 and not its neighbour.
  for (const auto& e : replies[8]["events"])
    opened = opened || e.value("url", "") == "https://store.example/5";
  EXPECT_TRUE(opened) << replies[8];
  EXPECT_EQ(replies[9]["clicked"], true) << "next on the last page is still a button";

  // Where the shown tiles are now (page 2, settled): clear of each other and of the rest.
  auto* panel = CrossPromo::CrossPromoManager::Instance;
  ASSERT_NE(panel, nullptr);
  std::vector<Rect> others;
  // The order matters: the last check takes Close as others[1] and the page row as others[2].
  for (const char* name : {"Title", "Close", "Pages"}) {
    const engine::Node* node = panel->node().Find(name);
    ASSERT_NE(node, nullptr) << name;
    others.push_back(WorldRect(*node));
  }
  std::vector<Rect> tiles;
  // Tiles() returns all eight; only those on the open page are active in the hierarchy.
  for (const auto* tile : panel->Tiles())
    if (tile->node().activeInHierarchy()) tiles.push_back(WorldRect(tile->node()));
  ASSERT_EQ(tiles.size(), 4u);
  const Rect board = WorldRect(panel->node());
  for (std::size_t i = 0; i < tiles.size(); ++i) {
    for (const Rect& other : others) EXPECT_FALSE(tiles[i].Overlaps(other)) << "tile " << i;
    // Starting at i + 1 compares each pair once, six pairs for four tiles, and never a tile with
    // itself.
    for (std::size_t j = i + 1; j < tiles.size(); ++j) EXPECT_FALSE(tiles[i].Overlaps(tiles[j]));
    // Only the top and bottom edges are held against the board; the sides are not checked.
    EXPECT_TRUE(tiles[i].bottom >= board.bottom && tiles[i].top <= board.top) << "tile " << i;
  }
  EXPECT_FALSE(others[1].Overlaps(others[2])) << "the page row covers Close";
  fs::remove_all(dir);
}

}  // namespace
