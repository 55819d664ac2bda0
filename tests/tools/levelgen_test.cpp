// The committed level pack is the generator's output: a drawing changed in levels*.cpp
// without rebuilding the art (or a picture edited by hand) shows up here. Every level passes
// the generator's checks on its rendered pictures, the checks catch what they are for, and
// the real game, played by the bot driver, solves each level by one stroke through its
// markers and not by a stroke along the picture's most prominent other outline.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "bot_process.h"
#include "gameplay/level_pack.h"
#include "levelgen/art.h"
#include "levelgen/check.h"
#include "levelgen/kit.h"

namespace fs = std::filesystem;

namespace {

using bottest::Bot;
using bottest::Json;

std::string ReadText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& line : lines) out += line + "\n";
  return out;
}

TEST(LevelArt, CommittedPackMatchesTheGenerator) {
  fs::path bundled = fs::path(ONESTROKE_ASSETS_DIR) / "levels";
  fs::path out = fs::temp_directory_path() / ("onestroke-levelart-" + std::to_string(::getpid()));
  fs::remove_all(out);
  std::vector<std::string> written = levelgen::WritePack(out);
  std::set<std::string> expected(written.begin(), written.end());
  for (const std::string& name : written) {
    EXPECT_EQ(ReadText(out / name), ReadText(bundled / name))
        << name << " is stale: run onestroke-levelgen and commit assets/levels";
  }
  for (const auto& e : fs::directory_iterator(bundled)) {
    EXPECT_TRUE(expected.count(e.path().filename().string()))
        << e.path() << " is not made by the generator";
  }
  fs::remove_all(out);
}

// Stored progress is a catalogue index: the first 36 levels keep their places for good.
TEST(LevelArt, TheFirst36KeepTheirPlacesAndTheRestFollow) {
  const char* first[] = {"cup",      "balloon",  "arrow",   "ladder",   "kite",    "clock",
                         "house",    "umbrella", "glasses", "envelope", "tree",    "flower",
                         "car",      "fish",     "pencil",  "key",      "boat",    "sun",
                         "star",     "lamp",     "teapot",  "bird",     "mug",     "rocket",
                         "guitar",   "apple",    "candle",  "icecream", "snowman", "magnifier",
                         "cherries", "cat",      "heart",   "moon",     "snail",   "bicycle"};
  const auto levels = levelgen::Levels();
  ASSERT_EQ(levels.size(), 120u);
  for (std::size_t i = 0; i < std::size(first); ++i) EXPECT_EQ(levels[i].id, first[i]) << i;
}

TEST(LevelArt, EveryLevelPassesTheChecks) {
  std::vector<std::string> setFaults;
  auto reports = levelgen::CheckLevels(levelgen::Levels(), &setFaults);
  for (const auto& r : reports) EXPECT_TRUE(r.faults.empty()) << Joined(r.faults);
  EXPECT_TRUE(setFaults.empty()) << Joined(setFaults);
}

// Small drawings with one fault each, and the check that must name it.
TEST(LevelArt, TheChecksCatchWhatTheyAreFor) {
  using namespace levelgen;
  auto plain = [](const char* id) {
    Drawing d = Make(id, id, "part");
    d.base.push_back(Circle({256, 256}, 120, Fill(kBlue)));
    return d;
  };
  struct Case {
    const char* name;
    std::vector<Drawing> levels;
    const char* fault;  // a piece of the level's or the set's fault
  };
  Drawing invisible = plain("invisible");  // drawn in the card's colour: nothing to see
  invisible.missing.push_back(Line({60, 460}, {452, 460}, Stroke(kPaper, 10)));
  Drawing tiny = plain("tiny");
  tiny.missing.push_back(Line({240, 60}, {280, 60}, Ink(4)));
  Drawing hugging = plain("hugging");  // runs along the circle: tracing the circle solves it
  hugging.missing.push_back(PathBuilder().Arc({256, 256}, 134, 200, 340).Build(Ink(8)));
  Drawing good = plain("good");
  good.missing.push_back(Line({256, 380}, {256, 470}, Ink(10)));
  Drawing twin = good;
  twin.id = twin.title = "twin";
  Drawing sameTitle = plain("other");
  sameTitle.title = "good";
  sameTitle.missing.push_back(Line({60, 100}, {200, 60}, Ink(10)));
  const Case cases[] = {
      {"PartInTheCardColour", {invisible}, "is not near anything the answer picture adds"},
      {"PartTooSmall", {tiny}, "pixels on the board, fewer than"},
      {"OtherOutlineSolves", {hugging}, "longest other outline touches"},
      {"SamePictureTwice", {good, twin}, "good and twin look the same"},
      {"SameObjectTwice", {good, sameTitle}, "other and good both show a good"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> faults;
    for (const auto& r : CheckLevels(c.levels, &faults))
      faults.insert(faults.end(), r.faults.begin(), r.faults.end());
    EXPECT_NE(Joined(faults).find(c.fault), std::string::npos) << Joined(faults);
  }
  std::vector<std::string> faults;
  auto reports = CheckLevels({good}, &faults);
  EXPECT_TRUE(faults.empty() && reports[0].faults.empty()) << Joined(reports[0].faults);
}

// A stroke through `points` (world units): down at the first, a move to each next one (a fast
// move counts every marker passed over), up.
void Stroke(Bot& bot, const std::vector<std::pair<double, double>>& points) {
  bot.Send({{"cmd", "down"}, {"x", points[0].first}, {"y", points[0].second}});
  for (std::size_t i = 1; i < points.size(); ++i)
    bot.Send({{"cmd", "move"}, {"x", points[i].first}, {"y", points[i].second}});
  bot.Send({{"cmd", "up"}});
}

// One bot for the whole pack: every level in play order, first the wrong part, then the
// markers, then Next.
TEST(LevelArt, TheGameSolvesEachLevelByItsPartAndNotByAnother) {
  const auto levels = levelgen::Levels();
  Bot bot({"--levels", (fs::path(ONESTROKE_ASSETS_DIR) / "levels").string(), "--ad-network",
           "interstitial=no_fill"});
  ASSERT_TRUE(bot.ready["ready"]);
  for (std::size_t n = 0; n < levels.size(); ++n) {
    SCOPED_TRACE("level " + std::to_string(n + 1) + " (" + levels[n].id + ")");
    const Json state = bot.Send({{"cmd", "state"}});
    ASSERT_EQ(state["level"]["catalogueIndex"], n);
    ASSERT_EQ(state["level"]["catalogueSize"], levels.size());
    ASSERT_EQ(state["level"]["picture"], "question");
    std::vector<std::pair<double, double>> markers;
    for (const Json& m : state["markers"]) markers.push_back({m["x"], m["y"]});
    ASSERT_EQ(markers.size(), levelgen::SamplePoints(levels[n]).size());

    std::vector<std::pair<double, double>> wrong;
    for (engine::Vec2 p : levelgen::WrongPartStroke(levels[n])) wrong.push_back({p.x, p.y});
    if (!wrong.empty()) {
      Stroke(bot, wrong);
      ASSERT_EQ(bot.Send({{"cmd", "state"}})["level"]["picture"], "question")
          << "a stroke along the longest other outline solved it";
      bot.Send({{"cmd", "wait"}, {"seconds", 0.3}});  // the board's shake
    }

    Stroke(bot, markers);
    ASSERT_EQ(bot.Send({{"cmd", "state"}})["level"]["picture"], "answer")
        << "one stroke through the markers did not solve it";
    bool next = false;
    for (int tries = 0; tries < 10 && !next; ++tries) {
      bot.Send({{"cmd", "wait"}, {"seconds", 0.3}});
      next = bot.Send({{"cmd", "tap"}, {"button", "next"}})["clicked"];
    }
    ASSERT_TRUE(next) << "Next did not take the tap";
    bot.events.clear();
  }
  EXPECT_EQ(bot.Send({{"cmd", "state"}})["level"]["catalogueIndex"], 0);  // round again
  EXPECT_EQ(bot.Quit(), 0);
}

}  // namespace
