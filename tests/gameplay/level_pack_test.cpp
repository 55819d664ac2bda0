/*
 * Checks that level packs load from and save to real files on disk, and that faults surface as
 * LevelPackError naming the file concerned. A TempDir gives a test its own folder, WriteSmallPack
 * fills it with a pack that loads, and the fault tables then break something and look for the
 * matching text. For the bundled pack, a small SVG reader turns the missing group of an answer
 * picture into strokes, and the positions are measured against them. The saving tests compare
 * floats bit by bit and check that a refused save leaves the old file as it was.
 */
#include "gameplay/level_pack.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <random>
#include <regex>
#include <sstream>

#include "engine/file_size_limit.h"

namespace fs = std::filesystem;

namespace {

const fs::path kBundled = fs::path(ONESTROKE_ASSETS_DIR) / "levels";

// Binary mode keeps every byte, which the byte-for-byte comparisons of saved files rely on. A file
// that cannot be opened gives an empty string, not an error.
std::string ReadText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void WriteText(const fs::path& file, const std::string& text) {
  // Lets a test write straight into a folder that does not exist yet, such as sub/art/q.svg.
  fs::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << text;
}

// A scratch folder per test, removed afterwards.
class TempDir {
 public:
  // Must be constructed while a test is running, since the folder is named after the current test.
  TempDir() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "-" + info->name();
    // Names of parameterised tests contain slashes, which would turn into nested folders.
    // Table/LevelPackFaults becomes Table-LevelPackFaults.
    for (char& c : name) {
      if (!std::isalnum(static_cast<unsigned char>(c))) c = '-';
    }
    path_ =
        fs::temp_directory_path() / ("onestroke-levels-" + std::to_string(::getpid()) + "-" + name);
    // A run that crashed may have left a folder with the same process id and test name, so the
    // test starts by emptying it.
    fs::remove_all(path_);
    fs::create_directories(path_);
  }
  ~TempDir() {
    // The error_code overloads keep the destructor from throwing. Owner rights are added first so
    // that a folder a test has locked can still be removed.
    std::error_code ec;
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(path_, ec);
  }
  const fs::path& path() const { return path_; }
  fs::path operator/(const std::string& name) const { return path_ / name; }

 private:
  fs::path path_;
};

const char* kSvg =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 512 512\">\n"
    "  <circle cx=\"256\" cy=\"256\" r=\"100\" fill=\"none\" stroke=\"#000\"/>\n"
    "</svg>\n";

// Both pictures are 8 by 8, so positions may run from -4 to 4 on each axis. Tests edit this text
// by exact match, so a change of spacing here has to be repeated in their search strings.
const char* kLevel =
    "{\"questionSprite\": {\"name\": \"q.svg\", \"width\": 8, \"height\": 8},\n"
    " \"answerSprite\": {\"name\": \"a.svg\", \"width\": 8, \"height\": 8},\n"
    " \"positions\": [{\"x\": 0.5, \"y\": -1.25}, {\"x\": 1, \"y\": 2}]}\n";

// A small valid pack: catalogue, one level file and its two pictures.
void WriteSmallPack(const fs::path& dir) {
  // The catalogue lists a single level, and both pictures lie beside the level file, which is
  // where its bare names are looked up.
  WriteText(dir / "catalogue.json", "{\"levels\": [\"level.json\"]}");
  WriteText(dir / "level.json", kLevel);
  WriteText(dir / "q.svg", kSvg);
  WriteText(dir / "a.svg", kSvg);
}

// Changes the first match only: replacing "width": 8 in kLevel alters the question picture and
// leaves the answer picture alone. A search text that is absent fails the test here, so an edit
// that did nothing cannot pass unnoticed.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
  std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// Finds the temporary files that a save could leave behind, by the .tmp- in their names. It looks
// at the folder itself and not below it.
std::vector<fs::path> TempFilesIn(const fs::path& dir) {
  std::vector<fs::path> out;
  for (const auto& e : fs::directory_iterator(dir)) {
    if (e.path().filename().string().find(".tmp-") != std::string::npos) out.push_back(e.path());
  }
  return out;
}

// --- Reading the missing part back from an answer picture -------------------------------

struct Pt {
  // Picture units with y growing downward, as in the SVG, unlike level positions, whose y grows
  // upward.
  double x, y;
};

// One connected run of line segments. When closed is set, the segment from the last point back to
// the first is implied and not stored in pts. The width is the full stroke width, so the ink
// reaches half of it to each side.
struct Stroke {
  std::vector<Pt> pts;
  bool closed = false;
  double width = 0;
};

double SegmentDistance(Pt p, Pt a, Pt b) {
  double dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
  // t is where the foot of the perpendicular falls along the segment, clamped so that points
  // beyond an end measure to that end. For p = (5, 3) and a segment from (0, 0) to (4, 0), t = 20
  // / 16 is cut to 1 and the distance is that to (4, 0), about 3.16. A segment of zero length uses
  // its start point.
  double t = len2 > 0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / len2, 0.0, 1.0) : 0;
  return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

double StrokeDistance(Pt p, const Stroke& s) {
  // This value is returned for a stroke without points, so such a stroke never counts as near.
  double best = 1e300;
  // Written as i + 1 < size because size - 1 would wrap around for an empty list.
  for (std::size_t i = 0; i + 1 < s.pts.size(); ++i) {
    best = std::min(best, SegmentDistance(p, s.pts[i], s.pts[i + 1]));
  }
  if (s.closed && s.pts.size() > 1)
    best = std::min(best, SegmentDistance(p, s.pts.back(), s.pts[0]));
  // A lone point has no segments, so neither step above has measured it.
  if (s.pts.size() == 1) best = std::hypot(p.x - s.pts[0].x, p.y - s.pts[0].y);
  return best;
}

std::vector<double> Numbers(const std::string& text) {
  std::vector<double> out;
  // Separators are not needed between numbers: "10-5" gives 10 and -5, and "1.5.5" gives 1.5 and
  // .5, both of which SVG allows.
  std::regex number(R"(-?[0-9]*\.?[0-9]+(?:[eE][-+]?[0-9]+)?)");
  for (auto it = std::sregex_iterator(text.begin(), text.end(), number);
       it != std::sregex_iterator(); ++it) {
    out.push_back(std::stod(it->str()));
  }
  return out;
}

// Samples an ellipse every quarter of a degree. The first point is not repeated at the end, so the
// caller has to mark the stroke as closed. At radius 256 the chords stray from the true curve by
// less than 0.001 units, far below the tolerance used for positions.
std::vector<Pt> Ring(double cx, double cy, double rx, double ry) {
  std::vector<Pt> out;
  for (int i = 0; i < 1440; ++i) {
    double a = 2 * M_PI * i / 1440;
    out.push_back({cx + rx * std::cos(a), cy + ry * std::sin(a)});
  }
  return out;
}

// Endpoint-form circular arc (SVG "A r r 0 large sweep x y") to points.
void AppendArc(std::vector<Pt>& pts, double r, bool large, bool sweep, Pt to) {
  // The arc starts at the last point already in pts, so the list must not be empty.
  Pt from = pts.back();
  double dx = to.x - from.x, dy = to.y - from.y, d = std::hypot(dx, dy);
  // A radius too short to span the two ends is raised to half their distance, as SVG prescribes.
  // The max inside the square root below then catches a tiny negative value from rounding.
  r = std::max(r, d / 2);
  double h = std::sqrt(std::max(0.0, r * r - d * d / 4));
  // Two circles of this radius pass through both ends, and the flags choose between their centres.
  // From (0, 0) to (10, 0) with r = 13, h is 12; a small arc with sweep set takes the centre (5,
  // 12), while the same arc without sweep takes (5, -12).
  double sign = large != sweep ? 1 : -1;
  Pt c{(from.x + to.x) / 2 - sign * h * dy / d, (from.y + to.y) / 2 + sign * h * dx / d};
  double a0 = std::atan2(from.y - c.y, from.x - c.x), a1 = std::atan2(to.y - c.y, to.x - c.x);
  // atan2 gives angles between -pi and pi, so the end angle may lie on the wrong side of the
  // start. With sweep, going from 170 to -170 degrees must become 170 to 190, a short step of 20
  // degrees and not 340 the other way.
  if (sweep) {
    while (a1 < a0) a1 += 2 * M_PI;
  } else {
    while (a1 > a0) a1 -= 2 * M_PI;
  }
  // About 200 points per radian, with at least 8 for very short arcs.
  int n = std::max(8, static_cast<int>(std::fabs(a1 - a0) * 200));
  // Begins at 1 because the start point is already in the list.
  for (int i = 1; i <= n; ++i) {
    double a = a0 + (a1 - a0) * i / n;
    pts.push_back({c.x + r * std::cos(a), c.y + r * std::sin(a)});
  }
}

// The stroked shapes of <g id="missing">: line, polyline, polygon, circle, ellipse, rect and
// paths of absolute M, L, A, Z. Fill-only shapes (stroke="none") carry no points.
std::vector<Stroke> MissingStrokes(const std::string& svg, std::string* error) {
  // On failure the function sets the error text and returns no strokes, so callers check the error
  // before the result. The group is taken to end at the first closing tag, which means it must not
  // contain another group.
  std::size_t begin = svg.find("<g id=\"missing\">");
  std::size_t end = svg.find("</g>", begin);
  if (begin == std::string::npos || end == std::string::npos) {
    *error = "no missing group";
    return {};
  }
  std::string group = svg.substr(begin, end - begin);
  std::vector<Stroke> out;
  // Matches self-closing elements, so the opening tag of the group itself is passed over.
  std::regex element(R"(<(\w+)([^>]*)/>)");
  std::regex attribute(R"(([\w-]+)=\"([^\"]*)\")");
  for (auto it = std::sregex_iterator(group.begin(), group.end(), element);
       it != std::sregex_iterator(); ++it) {
    std::string tag = (*it)[1];
    std::string rest = (*it)[2];
    std::map<std::string, std::string> a;
    for (auto at = std::sregex_iterator(rest.begin(), rest.end(), attribute);
         at != std::sregex_iterator(); ++at) {
      a[(*at)[1]] = (*at)[2];
    }
    // Reading with [] adds an empty entry for an absent stroke, which SVG treats as none. The
    // later lookups use count, so they can still tell whether an attribute was really given.
    if (a["stroke"] == "none" || a["stroke"].empty()) continue;
    // 1 is the stroke width SVG assumes when none is given.
    double width = std::stod(a.count("stroke-width") ? a["stroke-width"] : "1");
    // at throws when a needed attribute is absent, which fails the test instead of measuring
    // against a made-up zero.
    auto num = [&](const char* k) { return std::stod(a.at(k)); };
    if (tag == "line") {
      out.push_back({{{num("x1"), num("y1")}, {num("x2"), num("y2")}}, false, width});
    } else if (tag == "polyline" || tag == "polygon") {
      std::vector<double> v = Numbers(a["points"]);
      Stroke s{{}, tag == "polygon", width};
      // Coordinates are taken in pairs, x then y, and a leftover single number is ignored.
      for (std::size_t i = 0; i + 1 < v.size(); i += 2) s.pts.push_back({v[i], v[i + 1]});
      out.push_back(s);
    } else if (tag == "circle") {
      out.push_back({Ring(num("cx"), num("cy"), num("r"), num("r")), true, width});
    } else if (tag == "ellipse") {
      out.push_back({Ring(num("cx"), num("cy"), num("rx"), num("ry")), true, width});
    } else if (tag == "rect") {
      // Round corners are not modelled. Treating them as square would put the outline in the wrong
      // place, so the shape is refused.
      if (a.count("rx")) {
        *error = "rounded rect in the missing group";
        return {};
      }
      double x = num("x"), y = num("y"), w = num("width"), h = num("height");
      out.push_back({{{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}}, true, width});
    } else if (tag == "path") {
      // Other command letters do not match and are skipped, but the numbers after them then turn
      // up where a command is expected and end in the error below. In "M 0 0 H 5" the 5 is
      // reported as the path command.
      std::regex token(R"([MLAZ]|-?[0-9]*\.?[0-9]+)");
      std::string d = a["d"];
      std::vector<std::string> t;
      for (auto tk = std::sregex_iterator(d.begin(), d.end(), token); tk != std::sregex_iterator();
           ++tk) {
        t.push_back(tk->str());
      }
      std::size_t i = 0;
      // Takes the next token as a number and moves on; a path that ends too early makes at throw.
      // Declarations such as x = next(), y = next() run left to right, so x is read first.
      auto next = [&] { return std::stod(t.at(i++)); };
      while (i < t.size()) {
        std::string op = t[i++];
        if (op == "M") {
          double x = next(), y = next();
          // Each M opens a new stroke, so a path with several parts gives several strokes, and the
          // L, A and Z that follow work on the newest one.
          out.push_back({{{x, y}}, false, width});
        } else if (op == "L") {
          double x = next(), y = next();
          out.back().pts.push_back({x, y});
        } else if (op == "A") {
          double rx = next(), ry = next();
          next();  // rotation
          bool large = next() != 0, sweep = next() != 0;
          double x = next(), y = next();
          // AppendArc handles one radius only, so an arc with two different radii is refused.
          if (std::fabs(rx - ry) > 1e-9) {
            *error = "elliptic arc";
            return {};
          }
          AppendArc(out.back().pts, rx, large, sweep, {x, y});
        } else if (op == "Z") {
          out.back().closed = true;
        } else {
          *error = "path command " + op;
          return {};
        }
      }
    } else {
      *error = "unexpected element <" + tag + ">";
      return {};
    }
  }
  return out;
}

// --- The bundled pack -------------------------------------------------------------------

TEST(LevelPackBundled, LoadsThirtyOrMoreValidLevels) {
  LevelPack pack = LoadLevelPack(kBundled);
  ASSERT_GE(pack.levels.size(), 30u);
  // The two lists run in parallel, and files[i] is used below to say which level failed.
  ASSERT_EQ(pack.files.size(), pack.levels.size());
  for (std::size_t i = 0; i < pack.levels.size(); ++i) {
    const LevelData& level = pack.levels[i];
    SCOPED_TRACE(pack.files[i].string());
    EXPECT_GE(level.positions.size(), 5u);
    EXPECT_EQ(level.questionSprite.width, kBoardSize);
    EXPECT_EQ(level.questionSprite.height, kBoardSize);
    EXPECT_EQ(level.answerSprite.width, kBoardSize);
    EXPECT_EQ(level.answerSprite.height, kBoardSize);
    EXPECT_TRUE(fs::path(level.questionSprite.name).is_absolute());
    EXPECT_TRUE(fs::is_regular_file(level.questionSprite.name));
    EXPECT_TRUE(fs::is_regular_file(level.answerSprite.name));
    EXPECT_NE(level.questionSprite.name, level.answerSprite.name);
  }
}

TEST(LevelPackBundled, EveryPositionLiesOnTheDrawnMissingPart) {
  LevelPack pack = LoadLevelPack(kBundled);
  const double tolerance = 1.0;  // picture units, on top of half the stroke width
  for (std::size_t i = 0; i < pack.levels.size(); ++i) {
    const LevelData& level = pack.levels[i];
    SCOPED_TRACE(pack.files[i].string());
    std::string answer = ReadText(level.answerSprite.name);
    std::string question = ReadText(level.questionSprite.name);

    std::string error;
    std::vector<Stroke> strokes = MissingStrokes(answer, &error);
    ASSERT_TRUE(error.empty()) << error;
    ASSERT_FALSE(strokes.empty());

    for (std::size_t k = 0; k < level.positions.size(); ++k) {
      engine::Vec2 p = level.positions[k];
      // Positions have their origin at the centre with y upward, while the picture starts at the
      // top left with y downward. So x = 0 lands in the middle, x = -width / 2 on the left edge
      // and y = height / 2 on the top edge.
      Pt px{(p.x / level.answerSprite.width + 0.5) * kPictureSpace,
            (0.5 - p.y / level.answerSprite.height) * kPictureSpace};
      bool on = false;
      double nearest = 1e300;
      for (const Stroke& s : strokes) {
        double d = StrokeDistance(px, s);
        // Measured from the edge of the stroke, so a negative value means inside the ink. It
        // serves the failure message alone; the verdict is in on.
        nearest = std::min(nearest, d - s.width / 2);
        // Lying on one of the strokes is enough, as the missing part may be made of several.
        on = on || d <= s.width / 2 + tolerance;
      }
      EXPECT_TRUE(on) << "position " << k << " (" << p.x << ", " << p.y << ") is " << nearest
                      << " picture units off the missing part";
    }

    // The question picture is the answer without its missing part, and nothing else.
    EXPECT_EQ(question.find("id=\"missing\""), std::string::npos);
    // The indent and the line break belong to what is cut, so that the remaining text can equal
    // the question picture exactly. Were the opening tag absent, the second search would start at
    // npos and fail too, so checking end covers both.
    std::size_t begin = answer.find("  <g id=\"missing\">");
    std::size_t end = answer.find("</g>\n", begin);
    ASSERT_NE(end, std::string::npos);
    std::string base = answer;
    // 5 is the length of the closing tag with its line break.
    base.erase(begin, end + 5 - begin);
    EXPECT_EQ(question, base);
  }
}

TEST(LevelPackBundled, PicturesAvoidWhatTheRendererCannotDraw) {
  LevelPack pack = LoadLevelPack(kBundled);
  for (const LevelData& level : pack.levels) {
    for (const auto& name : {level.questionSprite.name, level.answerSprite.name}) {
      std::string svg = ReadText(name);
      EXPECT_EQ(svg.find("<text"), std::string::npos) << name;
      // The capital G makes one search catch both linearGradient and radialGradient.
      EXPECT_EQ(svg.find("Gradient"), std::string::npos) << name;
      EXPECT_NE(svg.find("viewBox=\"0 0 512 512\""), std::string::npos) << name;
    }
  }
}

// --- Faults -----------------------------------------------------------------------------

struct FaultCase {
  // Also becomes part of the test's name, so it must be unique in the table and made of letters,
  // digits and underscores.
  const char* name;
  // Receives the folder of a pack that has just been loaded successfully, and changes it on disk.
  std::function<void(const fs::path& dir)> breakIt;
  const char* file;   // the file the error must name
  const char* fault;  // text the fault must contain
};

// Shown by name in test lists and failure messages (instead of the struct's raw bytes).
void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }

class LevelPackFaults : public ::testing::TestWithParam<FaultCase> {};

TEST_P(LevelPackFaults, NamesTheFileAndTheFault) {
  const FaultCase& c = GetParam();
  TempDir dir;
  WriteSmallPack(dir.path());
  // Proves that the pack is good before it is broken, so the error caught below can only come from
  // the change.
  ASSERT_NO_THROW(LoadLevelPack(dir.path()));
  c.breakIt(dir.path());
  try {
    LoadLevelPack(dir.path());
    FAIL() << "the broken pack loaded";
  } catch (const LevelPackError& e) {
    // A fault in a picture is reported against level.json, which names the picture, so this is not
    // necessarily the file that was changed.
    EXPECT_EQ(e.file().filename(), c.file) << e.what();
    EXPECT_NE(e.fault().find(c.fault), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find(c.file), std::string::npos) << e.what();
  }
}

// The texts are captured by value because the returned function runs later, when the test is
// executed and the arguments are gone.
auto EditLevel(std::string from, std::string to) {
  return [from, to](const fs::path& dir) {
    WriteText(dir / "level.json", Replace(ReadText(dir / "level.json"), from, to));
  };
}
auto WriteFile(std::string name, std::string text) {
  return [name, text](const fs::path& dir) { WriteText(dir / name, text); };
}
auto Catalogue(std::string text) { return WriteFile("catalogue.json", text); }

// Must match the list in kLevel character for character, or Replace will not find it.
const std::string kPositions = "[{\"x\": 0.5, \"y\": -1.25}, {\"x\": 1, \"y\": 2}]";

// Several rows sit right at a boundary. 1e39 fits a double but not a float, so it parses and then
// fails as not finite, while 1e999 does not even fit a double and is refused as JSON. With a
// height of 8 the limit for y is 4, so 4.01 is just outside. The size rows fill the text with as
// many blanks as the limit allows, and the characters around them push it over.
INSTANTIATE_TEST_SUITE_P(
    Table, LevelPackFaults,
    ::testing::Values(
        FaultCase{"MissingCatalogue", [](const fs::path& d) { fs::remove(d / "catalogue.json"); },
                  "catalogue.json", "file not found"},
        FaultCase{"CatalogueBadJson", Catalogue("{\"levels\": [\"level.json\""), "catalogue.json",
                  "not valid JSON"},
        FaultCase{"CatalogueNotAList", Catalogue("{\"levels\": \"level.json\"}"), "catalogue.json",
                  "key \"levels\": expected a list"},
        FaultCase{"EmptyCatalogue", Catalogue("{\"levels\": []}"), "catalogue.json",
                  "empty catalogue"},
        FaultCase{"CatalogueWithoutLevels", Catalogue("{}"), "catalogue.json",
                  "missing \"levels\""},
        FaultCase{"DuplicateEntry", Catalogue("{\"levels\": [\"level.json\", \"./level.json\"]}"),
                  "catalogue.json", "duplicate entry"},
        FaultCase{"DuplicatePlainEntry",
                  Catalogue("{\"levels\": [\"level.json\", \"sub/a.json\", \"level.json\"]}"),
                  "catalogue.json", "catalogue entry 2: duplicate entry \"level.json\""},
        FaultCase{"DuplicateSpelledApart",
                  Catalogue("{\"levels\": [\"sub//a.json\", \"sub/a.json\"]}"), "catalogue.json",
                  "catalogue entry 1: duplicate entry \"sub/a.json\""},
        FaultCase{"EntryWithNul", Catalogue("{\"levels\": [\"level.json\\u0000\"]}"),
                  "catalogue.json", "NUL"},
        FaultCase{"EntryEmpty", Catalogue("{\"levels\": [\"\"]}"), "catalogue.json", "empty name"},
        FaultCase{"EntryClimbsOut", Catalogue("{\"levels\": [\"../level.json\"]}"),
                  "catalogue.json", "escapes the pack folder"},
        FaultCase{"EntryIsAbsolute", Catalogue("{\"levels\": [\"/etc/hostname\"]}"),
                  "catalogue.json", "escapes the pack folder"},
        FaultCase{"EntryNotAString", Catalogue("{\"levels\": [7]}"), "catalogue.json",
                  "key \"levels[0]\": expected text, got a number"},
        FaultCase{"MissingLevelFile", Catalogue("{\"levels\": [\"level.json\", \"gone.json\"]}"),
                  "gone.json", "file not found"},
        FaultCase{"LevelIsAFolder",
                  [](const fs::path& d) {
                    // The name exists but is a folder, which must be told apart from a file that
                    // is not there.
                    fs::create_directories(d / "folder.json");
                    WriteText(d / "catalogue.json", "{\"levels\": [\"folder.json\"]}");
                  },
                  "folder.json", "not a regular file"},
        FaultCase{"LevelBadJson", WriteFile("level.json", "{\"questionSprite\": {"), "level.json",
                  "not valid JSON"},
        FaultCase{"LevelNotAnObject", WriteFile("level.json", "[1, 2]"), "level.json",
                  "expected an object, got a list"},
        FaultCase{"NoPositions", EditLevel(kPositions, "[]"), "level.json", "no positions"},
        FaultCase{"PositionsKeyMissing", EditLevel("\"positions\"", "\"points\""), "level.json",
                  "no positions"},
        FaultCase{"PositionsNotAList", EditLevel(kPositions, "{\"x\": 1}"), "level.json",
                  "key \"positions\": expected a list, got an object"},
        FaultCase{"PositionNotAnObject", EditLevel(kPositions, "[[1, 2]]"), "level.json",
                  "key \"positions[0]\": expected an object, got a list"},
        FaultCase{"PositionWithoutY", EditLevel(kPositions, "[{\"x\": 1}]"), "level.json",
                  "missing \"y\""},
        FaultCase{"PositionNotANumber", EditLevel("\"x\": 0.5", "\"x\": \"0.5\""), "level.json",
                  "key \"positions[0].x\": expected a number, got text"},
        FaultCase{"NonFinitePosition", EditLevel("\"x\": 0.5", "\"x\": 1e39"), "level.json",
                  "not a finite number"},
        FaultCase{"NumberOutOfRange", EditLevel("\"x\": 0.5", "\"x\": 1e999"), "level.json",
                  "not valid JSON"},
        FaultCase{"PositionOutsideThePicture", EditLevel("\"y\": 2", "\"y\": 4.01"), "level.json",
                  "outside the picture"},
        FaultCase{"QuestionPictureMissing", [](const fs::path& d) { fs::remove(d / "q.svg"); },
                  "level.json", "question picture not found"},
        FaultCase{"AnswerSpriteKeyMissing",
                  EditLevel(" \"answerSprite\": {\"name\": \"a.svg\", \"width\": 8, \"height\": "
                            "8},\n",
                            ""),
                  "level.json", "missing \"answerSprite\""},
        FaultCase{"PictureNotSvg", WriteFile("a.svg", "GIF89a not a picture"), "level.json",
                  "not an SVG picture"},
        FaultCase{"PictureUnclosed", WriteFile("a.svg", "<svg viewBox=\"0 0 512 512\">"),
                  "level.json", "not an SVG picture"},
        FaultCase{"PictureTooLarge",
                  WriteFile("a.svg", "<svg>" + std::string(kMaxPictureBytes, ' ') + "</svg>"),
                  "level.json", "larger than"},
        FaultCase{"PictureClimbsOut", EditLevel("\"q.svg\"", "\"../q.svg\""), "level.json",
                  "escapes the pack folder"},
        FaultCase{"PictureIsAbsolute", EditLevel("\"q.svg\"", "\"/etc/hostname\""), "level.json",
                  "escapes the pack folder"},
        FaultCase{"PictureNameWithNul", EditLevel("\"q.svg\"", "\"q.svg\\u0000.png\""),
                  "level.json", "NUL"},
        FaultCase{"PictureNameEmpty", EditLevel("\"q.svg\"", "\"\""), "level.json", "empty name"},
        FaultCase{"ZeroWidth", EditLevel("\"width\": 8", "\"width\": 0"), "level.json",
                  "positive, finite width"},
        FaultCase{"LevelFileTooLarge",
                  EditLevel("]}", "]" + std::string(kMaxLevelFileBytes, ' ') + "}"), "level.json",
                  "larger than"},
        FaultCase{"NestedTooDeeply",
                  WriteFile("level.json", std::string(100000, '[') + std::string(100000, ']')),
                  "level.json", "nested more than 32 levels deep"}),
    [](const ::testing::TestParamInfo<FaultCase>& info) { return info.param.name; });

// Files reached through symlinks: those that resolve inside the pack load, the others are
// refused before anything of them is read (the error shows none of their content).
TEST(LevelPackFault, SymlinksMustResolveInsideThePack) {
  struct Case {
    const char* name;
    // Gets two sibling folders: the pack, already valid, and an empty one outside it.
    std::function<void(const fs::path& pack, const fs::path& outside)> setUp;
    const char* fault;  // empty: loads
  };
  const Case cases[] = {
      {"LevelLinkedInside",
       [](const fs::path& p, const fs::path&) {
         // A relative link target is resolved from the folder of the link, so this one stays
         // within the pack.
         fs::rename(p / "level.json", p / "real.json");
         fs::create_symlink("real.json", p / "level.json");
       },
       ""},
      {"EntryLinkedToPasswd",
       [](const fs::path& p, const fs::path&) {
         // The target exists and is readable on Unix systems, so the refusal has to come from its
         // place and not from a failed open. Its content is what the check for "root:" looks for.
         fs::remove(p / "level.json");
         fs::create_symlink("/etc/passwd", p / "level.json");
       },
       "lies outside"},
      {"LevelLinkedOutside",
       [](const fs::path& p, const fs::path& o) {
         // The level moved away is still valid, so its location is the one thing left to object
         // to.
         fs::rename(p / "level.json", o / "level.json");
         fs::create_symlink(o / "level.json", p / "level.json");
       },
       "lies outside"},
      {"SubFolderLinkedOutside",
       [](const fs::path& p, const fs::path& o) {
         // Here the link is a folder in the middle of the path. The entry sub/level.json looks as
         // if it stayed inside, and only resolving it shows otherwise.
         WriteSmallPack(o / "sub");
         fs::create_symlink(o / "sub", p / "sub");
         WriteText(p / "catalogue.json", "{\"levels\": [\"sub/level.json\"]}");
       },
       "lies outside"},
      {"PictureLinkedOutside",
       [](const fs::path& p, const fs::path& o) {
         fs::rename(p / "q.svg", o / "q.svg");
         fs::create_symlink(o / "q.svg", p / "q.svg");
       },
       "lies outside"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Every round uses the same path, because the name comes from the test. The folder of the
    // previous round is removed at the end of its scope, before this one is made.
    TempDir dir;
    WriteSmallPack(dir / "pack");
    fs::create_directories(dir / "outside");
    c.setUp(dir / "pack", dir / "outside");
    // The empty text stands for the case that must load, so it is finished before the part that
    // expects an error.
    if (*c.fault == 0) {
      EXPECT_EQ(LoadLevelPack(dir / "pack").levels.size(), 1u);
      continue;
    }
    try {
      LoadLevelPack(dir / "pack");
      ADD_FAILURE() << "loaded";
    } catch (const LevelPackError& e) {
      EXPECT_NE(e.fault().find(c.fault), std::string::npos) << e.what();
      // Lines of the password file begin this way for the root account, so finding it would mean
      // that the message quotes the file.
      EXPECT_EQ(std::string(e.what()).find("root:"), std::string::npos) << e.what();
    }
  }
}

TEST(LevelPackFault, ABrokenLevelSaysWhereTheCatalogueListsIt) {
  TempDir dir;
  WriteSmallPack(dir.path());
  WriteText(dir / "catalogue.json", "{\"levels\": [\"level.json\", \"two.json\"]}");
  // Entries are counted from 0, so the second file is reported as catalogue entry 1. The first
  // level stays valid, which shows that the number belongs to the broken one.
  WriteText(dir / "two.json", Replace(kLevel, kPositions, "[]"));
  try {
    LoadLevelPack(dir.path());
    FAIL();
  } catch (const LevelPackError& e) {
    EXPECT_EQ(e.file(), dir.path() / "two.json");
    EXPECT_NE(e.fault().find("catalogue entry 1"), std::string::npos) << e.what();
  }
}

// The catalogue in any JSON spelling gives the same entries, normalised.
TEST(LevelPackCatalogue, EverySpellingGivesTheSameEntries) {
  // All of these must come out as level.json and sub/two.json, with dot segments, doubled slashes
  // and JSON escapes resolved.
  const char* texts[] = {
      "{\"levels\": [\"level.json\", \"sub/two.json\"]}",
      "\n{ \"levels\" :\t[ \"level.json\" ,\r\n\"sub/two.json\" ] }\n",
      "{\"levels\": [\"./level.json\", \"sub/./two.json\"]}",
      "{\"levels\": [\"\\u006cevel.json\", \"sub\\/two.json\"]}",             // escapes
      "{\"title\": \"x\", \"levels\": [\"level.json\", \"sub//two.json\"]}",  // another key
      "\xEF\xBB\xBF{\"levels\": [\"level.json\", \"sub/two.json\"]}",         // byte-order mark
  };
  TempDir dir;
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    WriteText(dir / "catalogue.json", text);
    // The file sub/two.json is never written here, so reading the catalogue must not depend on the
    // listed levels being there.
    const LevelCatalogue catalogue = LoadLevelCatalogue(dir.path());
    ASSERT_EQ(catalogue.size(), 2u);
    EXPECT_EQ(catalogue.Entry(0), "level.json");
    EXPECT_EQ(catalogue.Entry(1), "sub/two.json");
    // Two entries have the indexes 0 and 1, so 2 is the first one past the end.
    EXPECT_THROW(catalogue.Entry(2), std::out_of_range);
    EXPECT_EQ(catalogue.File(1), dir.path() / "sub/two.json");
  }
}

TEST(LevelPackFault, ASmallPackLoadsInCatalogueOrderWithFullPicturePaths) {
  TempDir dir;
  WriteSmallPack(dir.path());
  // Picture names are looked up from the folder of the level file, not from the root of the pack,
  // so art/q.svg here means sub/art/q.svg.
  WriteText(dir / "sub/two.json", Replace(kLevel, "\"q.svg\"", "\"art/q.svg\""));
  WriteText(dir / "sub/art/q.svg", kSvg);
  WriteText(dir / "sub/a.svg", kSvg);
  WriteText(dir / "catalogue.json", "{\"levels\": [\"sub/two.json\", \"level.json\"]}");
  LevelPack pack = LoadLevelPack(dir.path());
  ASSERT_EQ(pack.levels.size(), 2u);
  // The catalogue lists sub/two.json first, against alphabetical order, so this holds only if the
  // order is taken from the catalogue.
  EXPECT_EQ(pack.files[0], dir.path() / "sub/two.json");
  EXPECT_EQ(fs::path(pack.levels[0].questionSprite.name),
            fs::absolute(dir.path() / "sub/art/q.svg"));
  EXPECT_EQ(fs::path(pack.levels[1].answerSprite.name), fs::absolute(dir.path() / "a.svg"));
  // These coordinates are exact in binary, so plain equality is enough.
  EXPECT_EQ(pack.levels[1].positions, (std::vector<engine::Vec2>{{0.5f, -1.25f}, {1.0f, 2.0f}}));
}

// Truncated and garbled level files: never a crash, never any other kind of error.
TEST(LevelPackFault, TruncatedAndGarbledFilesGiveLevelPackErrors) {
  TempDir dir;
  WriteSmallPack(dir.path());
  const std::string good = ReadText(dir / "level.json");
  fs::path file = dir / "level.json";
  // With mayLoad set both outcomes pass, and the test then checks merely that a failure is of the
  // right kind. Without it, loading is a failure as well.
  auto load = [&](const std::string& text, bool mayLoad) {
    WriteText(file, text);
    try {
      LoadLevelFile(file);
      EXPECT_TRUE(mayLoad) << "loaded: " << text;
    } catch (const LevelPackError& e) {
      EXPECT_EQ(e.file(), file);
    } catch (const std::exception& e) {
      ADD_FAILURE() << "not a LevelPackError: " << e.what() << "\n" << text;
    }
  };
  for (std::size_t n = 0; n < good.size(); ++n) {
    std::string cut = good.substr(0, n);
    // The text ends in a line break, and cutting just that leaves a complete level. It is the one
    // shortened form that may load.
    bool onlySpaceCut = good.find_first_not_of(" \n", n) == std::string::npos;
    load(cut, onlySpaceCut);
  }
  // A fixed seed gives the same garbled texts on every run, so a failure can be repeated.
  std::mt19937 rng(20240611);
  for (int round = 0; round < 600; ++round) {
    std::string text = good;
    // Between 1 and 4 bytes are overwritten, each with any value from 0 to 255, so invalid UTF-8
    // and NUL bytes occur too.
    int flips = 1 + static_cast<int>(rng() % 4);
    for (int f = 0; f < flips; ++f) text[rng() % text.size()] = static_cast<char>(rng() % 256);
    load(text, true);  // a harmless flip (a digit for a digit) may still load
  }
  // None of these may load. The NUL is added as a single character because inside a plain literal
  // it would end the text early, and the long runs of braces and quotes try deep nesting and an
  // unfinished string.
  const std::vector<std::string> hostile = {
      "",
      "\xEF\xBB\xBF",
      "null",
      "\"level\"",
      "{\"questionSprite\": 5}",
      "{\"questionSprite\": {\"name\": 5, \"width\": 8, \"height\": 8}}",
      Replace(good, "\"q.svg\"", "\"q\xff\xfe.svg\""),
      Replace(good, "\"width\": 8", "\"width\": -1e400"),
      Replace(good, "\"x\": 0.5", "\"x\": null"),
      Replace(good, "{\"x\": 0.5", "{\"x\": {\"x\": 0.5}"),
      std::string("{\"positions\": [") + '\0' + "]}",
      std::string(5000, '{'),
      std::string(5000, '"'),
  };
  for (const std::string& text : hostile) load(text, false);
}

// --- Saving -----------------------------------------------------------------------------

LevelData SmallLevel(const fs::path& dir, std::vector<engine::Vec2> positions) {
  // The pictures are given as paths within dir, so they must exist there for a save to succeed.
  LevelData level;
  level.questionSprite = {(dir / "q.svg").string(), 8, 8};
  level.answerSprite = {(dir / "a.svg").string(), 8, 8};
  level.positions = std::move(positions);
  return level;
}

// Comparing with == would take -0.0 and 0.0 for the same value. Copying the bytes exposes the sign
// and the last digit without breaking the aliasing rules.
std::uint32_t Bits(float f) {
  std::uint32_t bits;
  std::memcpy(&bits, &f, sizeof bits);
  return bits;
}

void ExpectSameBits(const LevelData& a, const LevelData& b) {
  EXPECT_EQ(a.questionSprite, b.questionSprite);
  EXPECT_EQ(a.answerSprite, b.answerSprite);
  // Stops here when the sizes differ, since the loop would otherwise read past the end of b.
  ASSERT_EQ(a.positions.size(), b.positions.size());
  for (std::size_t i = 0; i < a.positions.size(); ++i) {
    EXPECT_EQ(Bits(a.positions[i].x), Bits(b.positions[i].x))
        << i << ": " << a.positions[i].x << " came back as " << b.positions[i].x;
    EXPECT_EQ(Bits(a.positions[i].y), Bits(b.positions[i].y))
        << i << ": " << a.positions[i].y << " came back as " << b.positions[i].y;
  }
}

TEST(LevelPackSave, SaveThenLoadIsLossless) {
  TempDir dir;
  WriteSmallPack(dir.path());
  // Chosen to strain the conversion to text: negative zero, the smallest normal float, the
  // smallest subnormal one (1e-45 rounds to it), and the last value below 4. The -4 lies exactly
  // on the edge, which still counts as inside.
  std::vector<engine::Vec2> awkward = {{0.1f, 1e-7f},         {-0.0f, 0.0f},
                                       {1.0f / 3, -2.0f / 3}, {FLT_MIN, -FLT_MIN},
                                       {1e-45f, -1e-45f},     {std::nextafter(4.0f, 0.0f), -4.0f},
                                       {3.0f, 0.3f},          {-1.234567f, 2.5e-3f}};
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> any(-4, 4);
  for (int i = 0; i < 2000; ++i) awkward.push_back({any(rng), any(rng)});
  // Loading returns absolute picture names, so the level must start with absolute ones for the
  // sprites to compare equal.
  LevelData level = SmallLevel(fs::absolute(dir.path()), awkward);
  // Both sizes grow, so every position above remains within the pictures.
  level.questionSprite.width = 8.1f;  // sizes are floats too
  level.answerSprite.height = 1e30f;

  fs::path file = dir / "saved.json";
  SaveLevelFile(file, level);
  LevelData back = LoadLevelFile(file);
  ExpectSameBits(level, back);
  // Entry 1 is the negative zero, and its sign has to survive the trip through text.
  EXPECT_TRUE(std::signbit(back.positions[1].x));

  std::string first = ReadText(file);
  SaveLevelFile(file, back);
  EXPECT_EQ(ReadText(file), first) << "saving what was loaded changes nothing";
  EXPECT_NE(first.find("\"name\": \"q.svg\""), std::string::npos) << first.substr(0, 200);
  EXPECT_TRUE(TempFilesIn(dir.path()).empty());
}

TEST(LevelPackSave, PictureNamesAreWrittenRelativeToTheLevelFile) {
  TempDir dir;
  WriteText(dir / "pack/art/q.svg", kSvg);
  WriteText(dir / "pack/a.svg", kSvg);
  LevelData level;
  level.questionSprite = {(dir / "pack/art/q.svg").string(), 8, 8};
  level.answerSprite = {(dir / "pack/a.svg").string(), 8, 8};
  level.positions = {{1, 1}};
  SaveLevelFile(dir / "pack/level.json", level);
  std::string text = ReadText(dir / "pack/level.json");
  EXPECT_NE(text.find("\"name\": \"art/q.svg\""), std::string::npos) << text;
  EXPECT_NE(text.find("\"name\": \"a.svg\""), std::string::npos) << text;
  // The pack can move: the names travel with it.
  fs::rename(dir / "pack", dir / "moved");
  LevelData back = LoadLevelFile(dir / "moved/level.json");
  EXPECT_EQ(fs::path(back.questionSprite.name), fs::absolute(dir / "moved/art/q.svg"));
}

TEST(LevelPackSave, BundledLevelsSurviveARoundTrip) {
  TempDir dir;
  // Works on a copy, because the test saves over every level file it loads.
  fs::copy(kBundled, dir / "levels", fs::copy_options::recursive);
  LevelPack pack = LoadLevelPack(dir / "levels");
  for (std::size_t i = 0; i < pack.levels.size(); ++i) {
    // Read before the save, which replaces this very file.
    std::string original = ReadText(pack.files[i]);
    SaveLevelFile(pack.files[i], pack.levels[i]);
    // Equal bytes mean that saving an unchanged level leaves no difference in the file.
    EXPECT_EQ(ReadText(pack.files[i]), original) << "the bundled file is in the saved form";
    ExpectSameBits(pack.levels[i], LoadLevelFile(pack.files[i]));
  }
}

struct SaveFault {
  const char* name;
  // May alter the level, the folder or both, and chooses where the save is to go.
  std::function<fs::path(const fs::path& dir, LevelData& level)> setUp;  // returns the target
  const char* fault;
};

void PrintTo(const SaveFault& c, std::ostream* os) { *os << c.name; }

class LevelPackSaveFaults : public ::testing::TestWithParam<SaveFault> {};

// A refused or failed save throws, names the file, and leaves what was there untouched.
TEST_P(LevelPackSaveFaults, LeaveTheOldFileIntact) {
  const SaveFault& c = GetParam();
  TempDir dir;
  WriteSmallPack(dir.path());
  // Makes the new text far longer than the small level on disk, so even a partial write over it
  // would show.
  std::vector<engine::Vec2> many(400, engine::Vec2{0.123456f, -0.654321f});
  LevelData level = SmallLevel(dir.path(), many);
  fs::path target = c.setUp(dir.path(), level);
  // The target may be a folder or not exist at all. Then there is no old content, and the
  // comparison below is skipped.
  std::string before = fs::is_regular_file(target) ? ReadText(target) : "";
  try {
    SaveLevelFile(target, level);
    FAIL() << "the save succeeded";
  } catch (const LevelPackError& e) {
    EXPECT_EQ(e.file(), target);
    EXPECT_NE(e.fault().find(c.fault), std::string::npos) << e.what();
  }
  if (fs::is_regular_file(target)) {
    EXPECT_EQ(ReadText(target), before);
    // The file on disk must also still be a level that loads.
    EXPECT_NO_THROW(LoadLevelFile(target));
  }
  if (fs::is_directory(dir.path())) {
    EXPECT_TRUE(TempFilesIn(dir.path()).empty());
  }
}

using testutil::FileSizeLimit;

// The rows cover values that cannot be stored, pictures that cannot be named from the target's
// folder, and targets that cannot be written.
INSTANTIATE_TEST_SUITE_P(Table, LevelPackSaveFaults,
                         ::testing::Values(SaveFault{"NonFinitePosition",
                                                     [](const fs::path& d, LevelData& l) {
                                                       // One bad value among 400, and the message must give
                                                       // its index.
                                                       l.positions[3].y =
                                                           std::numeric_limits<float>::quiet_NaN();
                                                       return d / "level.json";
                                                     },
                                                     "position 3 is not a finite number"},
                                           SaveFault{"NoPositions",
                                                     [](const fs::path& d, LevelData& l) {
                                                       l.positions.clear();
                                                       return d / "level.json";
                                                     },
                                                     "no positions"},
                                           SaveFault{"PictureOutsideTheFolder",
                                                     [](const fs::path& d, LevelData&) {
                                                       // The target moves into a folder of its own while
                                                       // the level still uses the pictures one folder up,
                                                       // so their names would have to climb out of it.
                                                       WriteSmallPack(d / "inner");
                                                       return d / "inner/level.json";
                                                     },
                                                     "lies outside the level file's folder"},
                                           SaveFault{"PictureMissing",
                                                     [](const fs::path& d, LevelData& l) {
                                                       l.answerSprite.name =
                                                           (d / "nothing.svg").string();
                                                       return d / "level.json";
                                                     },
                                                     "picture not found"},
                                           SaveFault{"TargetIsAFolder",
                                                     [](const fs::path& d, LevelData&) {
                                                       // The file inside keeps the folder from being empty,
                                                       // so it cannot simply be replaced by a file.
                                                       WriteText(d / "taken.json/keep.txt", "keep");
                                                       return d / "taken.json";
                                                     },
                                                     "cannot save"},
                                           SaveFault{"FolderMissing",
                                                     [](const fs::path& d, LevelData& l) {
                                                       // The pictures are placed in the absent folder as
                                                       // well, so the save is refused over them and not
                                                       // over the folder.
                                                       l = SmallLevel(d / "nowhere", l.positions);
                                                       return d / "nowhere/level.json";
                                                     },
                                                     "picture not found"}),
                         [](const ::testing::TestParamInfo<SaveFault>& info) {
                           return info.param.name;
                         });

TEST(LevelPackSave, AWriteThatFailsHalfWayLeavesTheOldFile) {
  if (!FileSizeLimit::Enforced()) GTEST_SKIP() << "this platform enforces no file size limit";
  TempDir dir;
  WriteSmallPack(dir.path());
  fs::path target = dir / "level.json";
  const std::string before = ReadText(target);
  LevelData level = SmallLevel(dir.path(), std::vector<engine::Vec2>(400, {0.5f, 0.5f}));
  {
    // The limit equals the size of the old file, so the much longer text runs out of room during
    // the write. The inner block keeps the limit away from the checks and the second save.
    FileSizeLimit limit(before.size());  // the new text is far longer than the old
    EXPECT_THROW(SaveLevelFile(target, level), LevelPackError);
  }
  EXPECT_EQ(ReadText(target), before);
  EXPECT_TRUE(TempFilesIn(dir.path()).empty());
  SaveLevelFile(target, level);  // and it works once there is room
  EXPECT_EQ(LoadLevelFile(target).positions.size(), 400u);
}

TEST(LevelPackSave, TheTargetFolderIsLeftAsItWas) {
  TempDir dir;
  WriteSmallPack(dir.path());
  WriteText(dir / "taken.json/keep.txt", "keep");
  // The table above compares contents for regular files alone, so what lies inside a folder in the
  // way is checked here.
  EXPECT_THROW(SaveLevelFile(dir / "taken.json", SmallLevel(dir.path(), {{0, 0}})), LevelPackError);
  EXPECT_EQ(ReadText(dir / "taken.json/keep.txt"), "keep");
}

}  // namespace
