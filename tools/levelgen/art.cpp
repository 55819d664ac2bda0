/*
 * Turns the level drawings into a pack on disk: a question and an answer SVG per level, a level
 * file with the hidden points, and a catalogue. WritePack drives the work. It renders each drawing
 * twice with WriteSvg, then SamplePoints takes the outlines of the missing part's strokes, spaces
 * points along them and checks the gaps, and ToWorld converts the points to board coordinates.
 * Shapes made by PathBuilder carry both their SVG commands and a flattened outline, so sampling
 * never has to parse path text. Failures are thrown as exceptions, and files already written stay
 * on disk.
 */
#include "levelgen/art.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <stdexcept>

#include "gameplay/level_pack.h"

namespace levelgen {
namespace {

constexpr double kPi = 3.14159265358979323846;

double Rad(double degrees) { return degrees * kPi / 180; }
Pt OnCircle(Pt c, double r, double degrees) {
  return {c.x + r * std::cos(Rad(degrees)), c.y + r * std::sin(Rad(degrees))};
}
double Dist(Pt a, Pt b) { return std::hypot(a.x - b.x, a.y - b.y); }

// Two decimals, trailing zeros dropped: stable text for the committed files.
std::string Num(double v) {
  char buf[48];
  std::snprintf(buf, sizeof buf, "%.2f", v);
  std::string s = buf;
  while (s.back() == '0') s.pop_back();
  // The decimal point stops the zero stripping, so 100 goes from "100.00" to "100." and then
  // "100", keeping its own zeros. A tiny negative such as -0.004 prints as "-0.00" and ends up as
  // "-0", which the next line turns into "0".
  if (s.back() == '.') s.pop_back();
  if (s == "-0") s = "0";
  return s;
}

std::string PointList(const std::vector<Pt>& pts) {
  std::string out;
  for (const Pt& p : pts) {
    if (!out.empty()) out += ' ';
    out += Num(p.x) + "," + Num(p.y);
  }
  return out;
}

std::string PaintAttributes(const Paint& paint) {
  std::string out = " fill=\"" + paint.fill + "\"";
  // Without a stroke, the width and the cap and join styles have no effect, so they are left out.
  if (paint.stroke == "none") return out + " stroke=\"none\"";
  out += " stroke=\"" + paint.stroke + "\" stroke-width=\"" + Num(paint.width) + "\"";
  out += " stroke-linecap=\"round\" stroke-linejoin=\"round\"";
  return out;
}

std::string Element(const Shape& s) {
  using K = Shape::Kind;
  std::string e;
  switch (s.kind) {
    case K::Line:
      e = "<line x1=\"" + Num(s.pts[0].x) + "\" y1=\"" + Num(s.pts[0].y) + "\" x2=\"" +
          Num(s.pts[1].x) + "\" y2=\"" + Num(s.pts[1].y) + "\"";
      break;
    case K::Polyline:
      e = "<polyline points=\"" + PointList(s.pts) + "\"";
      break;
    case K::Polygon:
      e = "<polygon points=\"" + PointList(s.pts) + "\"";
      break;
    case K::Circle:
      e = "<circle cx=\"" + Num(s.centre.x) + "\" cy=\"" + Num(s.centre.y) + "\" r=\"" + Num(s.rx) +
          "\"";
      break;
    case K::Ellipse:
      e = "<ellipse cx=\"" + Num(s.centre.x) + "\" cy=\"" + Num(s.centre.y) + "\" rx=\"" +
          Num(s.rx) + "\" ry=\"" + Num(s.ry) + "\"";
      break;
    case K::Rect:
      e = "<rect x=\"" + Num(s.x) + "\" y=\"" + Num(s.y) + "\" width=\"" + Num(s.w) +
          "\" height=\"" + Num(s.h) + "\"";
      if (s.corner > 0) e += " rx=\"" + Num(s.corner) + "\"";
      break;
    case K::Path:
      e = "<path d=\"" + s.d + "\"";
      break;
  }
  return e + PaintAttributes(s.paint) + "/>";
}

// Traces an ellipse as 720 points without repeating the first; Along adds the closing segment. The
// points are unevenly spaced when rx and ry differ, which is harmless because Along measures real
// length.
std::vector<Pt> Ring(Pt c, double rx, double ry) {
  std::vector<Pt> out;
  for (int i = 0; i < 720; ++i) {
    double a = 2 * kPi * i / 720;
    out.push_back({c.x + rx * std::cos(a), c.y + ry * std::sin(a)});
  }
  return out;
}

// Points evenly spaced along one outline, by arc length.
std::vector<Pt> Along(const std::vector<Pt>& outline, bool closed, int minCount) {
  std::vector<Pt> pts = outline;
  if (closed) pts.push_back(outline.front());
  // at[i] is the distance along the outline from its start to pts[i], so the last entry is the
  // total length.
  std::vector<double> at{0};
  for (std::size_t i = 1; i < pts.size(); ++i) at.push_back(at.back() + Dist(pts[i - 1], pts[i]));
  double length = at.back();
  // An open line has a point at both ends, hence one more point than gaps: length 160 gives 5 gaps
  // and 6 points. On a closed outline the last gap leads back to the first point, so a circle of
  // radius 40 (length about 251) gets 8 points, about 31.4 apart.
  int n = static_cast<int>(std::lround(length / kSpacing)) + (closed ? 0 : 1);
  // The floor of 2 for open lines also keeps the division by n - 1 below from dividing by zero. A
  // minCount above the natural count packs the points closer: an open line of 64 would get 3
  // points, but with a minimum of 5 they sit 16 apart.
  n = std::max({n, minCount, closed ? 3 : 2});
  std::vector<Pt> out;
  // `want` only grows, so the segment index moves forward and never restarts. It stops at the last
  // segment even if rounding puts `want` slightly past the end.
  std::size_t seg = 1;
  for (int i = 0; i < n; ++i) {
    double want = closed ? length * i / n : length * i / (n - 1);
    while (seg + 1 < pts.size() && at[seg] < want) ++seg;
    double span = at[seg] - at[seg - 1];
    // Repeated outline points make a segment of zero length; its start is used instead of dividing
    // by zero.
    double t = span > 0 ? std::clamp((want - at[seg - 1]) / span, 0.0, 1.0) : 0;
    out.push_back({pts[seg - 1].x + t * (pts[seg].x - pts[seg - 1].x),
                   pts[seg - 1].y + t * (pts[seg].y - pts[seg - 1].y)});
  }
  return out;
}

void WriteText(const std::filesystem::path& file, const std::string& text) {
  // Binary mode keeps line endings as written, so the files have the same bytes on every platform.
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << text;
  // Closing flushes the buffer, so a write that fails only at that moment still shows in the
  // stream state tested next.
  out.close();
  if (!out) throw std::runtime_error("cannot write " + file.string());
}

}  // namespace

void PathBuilder::Emit(char op, std::initializer_list<double> values) {
  if (!d_.empty()) d_ += ' ';
  d_ += op;
  for (double v : values) d_ += ' ' + Num(v);
}

// Starts a new subpath. flat_ and closed_ grow together here and nowhere else, so their indices
// always match.
PathBuilder& PathBuilder::M(Pt p) {
  Emit('M', {p.x, p.y});
  flat_.push_back({p});
  closed_.push_back(false);
  pen_ = p;
  hasPen_ = true;
  return *this;
}

PathBuilder& PathBuilder::L(Pt p) {
  if (!hasPen_) return M(p);
  Emit('L', {p.x, p.y});
  flat_.back().push_back(p);
  pen_ = p;
  return *this;
}

PathBuilder& PathBuilder::Arc(Pt c, double r, double a0, double a1) {
  Pt start = OnCircle(c, r, a0);
  // With no pen position the arc's start opens the path. Otherwise a line joins the pen to it,
  // unless they are within 0.01, the smallest step that the written coordinates can show.
  if (!hasPen_) {
    M(start);
  } else if (Dist(pen_, start) > 0.01) {
    L(start);
  }
  // Splits the sweep into equal pieces of at most 90 degrees: 0 to 270 gives three of 90, and 0 to
  // 100 gives two of 50. The small subtraction keeps a quotient that rounding put just above a
  // whole number from adding a piece. Equal angles give no pieces at all.
  int pieces = static_cast<int>(std::ceil(std::fabs(a1 - a0) / 90 - 1e-9));
  for (int k = 1; k <= pieces; ++k) {
    double from = a0 + (a1 - a0) * (k - 1) / pieces;
    double to = a0 + (a1 - a0) * k / pieces;
    Pt end = OnCircle(c, r, to);
    // The large-arc flag can stay 0 because no piece exceeds 90 degrees. The sweep flag is 1 for a
    // rising angle, which is clockwise with y pointing down.
    Emit('A', {r, r, 0, 0, a1 > a0 ? 1.0 : 0.0, end.x, end.y});
    // Flattens in steps of about half a degree, so a 90 degree piece gets 180 chords and a very
    // short one at least 4. Counting starts at 1 because the outline already holds the piece's
    // first point.
    int steps = std::max(4, static_cast<int>(std::fabs(to - from) * 2));
    for (int i = 1; i <= steps; ++i)
      flat_.back().push_back(OnCircle(c, r, from + (to - from) * i / steps));
    pen_ = end;
  }
  return *this;
}

// Needs an earlier M, since it marks the latest subpath as closed. The pen goes back to that
// subpath's start, as SVG defines, and the closing segment is not stored; Along adds it.
PathBuilder& PathBuilder::Z() {
  Emit('Z', {});
  closed_.back() = true;
  pen_ = flat_.back().front();
  return *this;
}

Shape PathBuilder::Build(const Paint& paint) const {
  Shape s;
  s.kind = Shape::Kind::Path;
  s.d = d_;
  s.flat = flat_;
  s.closed = closed_;
  s.paint = paint;
  return s;
}

Shape Line(Pt a, Pt b, const Paint& paint) {
  Shape s;
  s.kind = Shape::Kind::Line;
  s.pts = {a, b};
  s.paint = paint;
  return s;
}

Shape Polyline(std::vector<Pt> pts, const Paint& paint) {
  Shape s;
  s.kind = Shape::Kind::Polyline;
  s.pts = std::move(pts);
  s.paint = paint;
  return s;
}

Shape Polygon(std::vector<Pt> pts, const Paint& paint) {
  Shape s = Polyline(std::move(pts), paint);
  s.kind = Shape::Kind::Polygon;
  return s;
}

Shape Circle(Pt c, double r, const Paint& paint) {
  Shape s;
  s.kind = Shape::Kind::Circle;
  s.centre = c;
  s.rx = s.ry = r;
  s.paint = paint;
  return s;
}

Shape Ellipse(Pt c, double rx, double ry, const Paint& paint) {
  // Circle sets both radii to rx, so ry has to be overwritten afterwards.
  Shape s = Circle(c, rx, paint);
  s.kind = Shape::Kind::Ellipse;
  s.ry = ry;
  return s;
}

Shape Rect(double x, double y, double w, double h, const Paint& paint, double corner) {
  Shape s;
  s.kind = Shape::Kind::Rect;
  s.x = x, s.y = y, s.w = w, s.h = h, s.corner = corner;
  s.paint = paint;
  return s;
}

std::string WriteSvg(const Drawing& drawing, bool answer) {
  std::string out =
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"512\" height=\"512\" "
      "viewBox=\"0 0 512 512\">\n";
  out += "  <rect x=\"16\" y=\"16\" width=\"480\" height=\"480\" rx=\"48\" fill=\"" +
         drawing.background + "\" stroke=\"none\"/>\n";
  out += "  <g id=\"base\">\n";
  for (const Shape& s : drawing.base) out += "    " + Element(s) + "\n";
  out += "  </g>\n";
  // The two pictures differ only by this group. It comes last, so the missing part is painted over
  // the base.
  if (answer) {
    out += "  <g id=\"missing\">\n";
    for (const Shape& s : drawing.missing) out += "    " + Element(s) + "\n";
    out += "  </g>\n";
  }
  out += "</svg>\n";
  return out;
}

// Returns the lines that a shape's stroke follows, with one entry in `closed` for each; `closed`
// must not be null. Closed outlines don't repeat their first point.
std::vector<std::vector<Pt>> StrokeOutlines(const Shape& s, std::vector<bool>* closed) {
  using K = Shape::Kind;
  closed->clear();
  switch (s.kind) {
    case K::Line:
    case K::Polyline:
      closed->push_back(false);
      return {s.pts};
    case K::Polygon:
      closed->push_back(true);
      return {s.pts};
    case K::Circle:
    case K::Ellipse:
      closed->push_back(true);
      return {Ring(s.centre, s.rx, s.ry)};
    case K::Rect:
      // Only the four straight sides are traced below, so points on a rounded rectangle would
      // leave its drawn outline near the corners.
      if (s.corner > 0) throw std::logic_error("a missing part's rectangle has square corners");
      closed->push_back(true);
      return {{{s.x, s.y}, {s.x + s.w, s.y}, {s.x + s.w, s.y + s.h}, {s.x, s.y + s.h}}};
    case K::Path:
      *closed = s.closed;
      return s.flat;
  }
  return {};
}

std::vector<Pt> SamplePoints(const Drawing& drawing) {
  std::vector<std::pair<std::vector<Pt>, bool>> outlines;
  for (const Shape& s : drawing.missing) {
    // A shape with only a fill shows no line for points to lie on.
    if (s.paint.stroke == "none") continue;
    std::vector<bool> closed;
    auto lines = StrokeOutlines(s, &closed);
    for (std::size_t i = 0; i < lines.size(); ++i) outlines.push_back({lines[i], closed[i]});
  }
  // A missing part of one stroke gets at least the minimum on its own.
  int minEach = outlines.size() == 1 ? kMinPoints : 0;
  std::vector<Pt> points;
  for (const auto& [line, closed] : outlines) {
    // Points are compared only with those of earlier strokes. Crowding within a single stroke is
    // not thinned out here but reported by the pairwise check at the end.
    std::size_t before = points.size();
    for (Pt p : Along(line, closed, minEach)) {
      // Where two strokes of the part meet (a leaf on its stem), a point of the later stroke
      // that falls on one already placed is left out.
      bool taken = false;
      for (std::size_t i = 0; i < before && !taken; ++i) taken = Dist(points[i], p) < kMinGap;
      if (!taken) points.push_back(p);
    }
  }
  // Counted after overlapping points are dropped, so a part made of several strokes can still fall
  // short.
  if (static_cast<int>(points.size()) < kMinPoints) {
    throw std::runtime_error(drawing.id + ": the missing part carries too few points");
  }
  // Checks every pair, which also catches a stroke that bends back close to itself. A distance of
  // exactly kMinGap is accepted.
  for (std::size_t i = 0; i < points.size(); ++i) {
    for (std::size_t j = i + 1; j < points.size(); ++j) {
      if (Dist(points[i], points[j]) < kMinGap) {
        throw std::runtime_error(drawing.id + ": points " + std::to_string(i) + " and " +
                                 std::to_string(j) + " are closer than the minimum gap");
      }
    }
  }
  return points;
}

engine::Vec2 ToWorld(Pt p) {
  // Rounded to a thousandth of a world unit (0.064 picture units) for tidy level files.
  auto round3 = [](double v) { return static_cast<float>(std::round(v * 1000) / 1000); };
  // The picture's centre maps to (0, 0). The y term is subtracted the other way round because
  // picture y points down and world y up: the top edge, y = 0, becomes +kBoardSize / 2.
  return {round3((p.x / kPictureSpace - 0.5) * kBoardSize),
          round3((0.5 - p.y / kPictureSpace) * kBoardSize)};
}

std::vector<std::string> WritePack(const std::filesystem::path& dir) {
  std::filesystem::create_directories(dir);
  std::vector<std::string> written;
  nlohmann::json catalogue = {{"levels", nlohmann::json::array()}};
  std::set<std::string> ids;
  for (const Drawing& drawing : Levels()) {
    // File names come from the id, so a repeated one would overwrite an earlier level's files.
    if (!ids.insert(drawing.id).second) throw std::runtime_error("duplicate level " + drawing.id);
    std::string question = drawing.id + "_question.svg";
    std::string answer = drawing.id + "_answer.svg";
    std::string level = drawing.id + ".json";
    WriteText(dir / question, WriteSvg(drawing, false));
    WriteText(dir / answer, WriteSvg(drawing, true));
    LevelData data;
    // Sprite paths include `dir`, while the catalogue and the returned list hold bare file names.
    data.questionSprite = {(dir / question).string(), kBoardSize, kBoardSize};
    data.answerSprite = {(dir / answer).string(), kBoardSize, kBoardSize};
    for (Pt p : SamplePoints(drawing)) data.positions.push_back(ToWorld(p));
    SaveLevelFile(dir / level, data);
    catalogue["levels"].push_back(level);
    written.insert(written.end(), {question, answer, level});
  }
  // Written last, so a level that throws leaves no new catalogue listing an incomplete pack.
  WriteText(dir / "catalogue.json", catalogue.dump(2) + "\n");
  written.push_back("catalogue.json");
  return written;
}

}  // namespace levelgen
