/*
 * Measures each drawing twice, as stroked outlines and as rendered pixels, and turns the two into
 * a report with a difficulty score and a list of faults. CheckLevels drives the work: the outline
 * helpers give length, turning and the wrong-part stroke, while RenderSvg supplies the rasters it
 * compares pixel by pixel. Three coordinate systems meet here: picture units with y down, world
 * units with y up, and board pixels. Faults in a level are collected as text so that one bad
 * drawing does not hide the rest, whereas a failed render or PNG write throws. WriteSheet uses the
 * same renderer to lay the answer pictures out for viewing.
 */
#include "levelgen/check.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <stdexcept>

#include "gameplay/level_pack.h"

namespace levelgen {
namespace {

double Dist(Pt a, Pt b) { return std::hypot(a.x - b.x, a.y - b.y); }

// Projects p onto the line through a and b and clamps the position to the segment, so beyond an
// end the distance is to that end. A zero-length segment takes t = 0 and measures to a, which
// avoids dividing by zero.
double SegmentDistance(Pt p, Pt a, Pt b) {
  double dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
  double t = len2 > 0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / len2, 0.0, 1.0) : 0;
  return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

double Clamp01(double v) { return std::clamp(v, 0.0, 1.0); }

struct Outline {
  std::vector<Pt> pts;
  bool closed = false;
};

// Shapes painted without a stroke contribute nothing, so a fill-only shape adds no length, no
// piece and no candidate for the wrong part. The shape is taken by value because its corner radius
// is changed here.
std::vector<Outline> Outlines(const std::vector<Shape>& shapes) {
  std::vector<Outline> out;
  for (Shape s : shapes) {
    if (s.paint.stroke == "none") continue;
    s.corner = 0;  // a rounded rectangle's outline, near enough
    std::vector<bool> closed;
    auto lines = StrokeOutlines(s, &closed);
    for (std::size_t i = 0; i < lines.size(); ++i) out.push_back({lines[i], closed[i]});
  }
  return out;
}

// Repeats the first point at the end of a closed outline, so that callers walking neighbouring
// pairs also cover the closing edge.
std::vector<Pt> Closed(const Outline& o) {
  std::vector<Pt> pts = o.pts;
  if (o.closed && !pts.empty()) pts.push_back(pts.front());
  return pts;
}

double LengthOf(const Outline& o) {
  std::vector<Pt> pts = Closed(o);
  double length = 0;
  for (std::size_t i = 1; i < pts.size(); ++i) length += Dist(pts[i - 1], pts[i]);
  return length;
}

// Degrees turned along an outline; a closed one turns through its closing corner too.
double TurningOf(const Outline& o) {
  std::vector<Pt> pts;
  // Points within 0.5 of the last kept one are dropped, since the direction of a tiny segment is
  // mostly rounding noise and would add false turning.
  for (Pt p : Closed(o)) {
    if (pts.empty() || Dist(pts.back(), p) > 0.5) pts.push_back(p);
  }
  // The closing point is already in the list, so adding the second point again supplies the corner
  // at the start: a square becomes six points, giving four corners of 90 degrees and 360 in all.
  if (o.closed && pts.size() > 2) pts.push_back(pts[1]);
  double turning = 0;
  for (std::size_t i = 2; i < pts.size(); ++i) {
    double a0 = std::atan2(pts[i - 1].y - pts[i - 2].y, pts[i - 1].x - pts[i - 2].x);
    double a1 = std::atan2(pts[i].y - pts[i - 1].y, pts[i].x - pts[i - 1].x);
    // The remainder brings the change of direction into -180 to 180 degrees, so going from 170 to
    // -170 counts as 20 and not 340.
    double d = std::remainder(a1 - a0, 2 * 3.14159265358979323846);
    turning += std::fabs(d) * 180 / 3.14159265358979323846;
  }
  return turning;
}

// A stroke along the outline in steps of at most `step` picture units.
std::vector<Pt> Resample(const Outline& o, double step) {
  std::vector<Pt> pts = Closed(o), out;
  for (std::size_t i = 0; i < pts.size(); ++i) {
    if (i == 0) {
      out.push_back(pts[0]);
      continue;
    }
    double d = Dist(pts[i - 1], pts[i]);
    // At least one piece, so a zero-length segment does not divide by zero below. A segment of 40
    // with a step of 16 gives 3 pieces of about 13.3.
    int n = std::max(1, static_cast<int>(std::ceil(d / step)));
    for (int k = 1; k <= n; ++k) {
      out.push_back({pts[i - 1].x + (pts[i].x - pts[i - 1].x) * k / n,
                     pts[i - 1].y + (pts[i].y - pts[i - 1].y) * k / n});
    }
  }
  // Thin it out again: points closer than `step` along the way add nothing.
  std::vector<Pt> thin;
  for (Pt p : out) {
    if (thin.empty() || Dist(thin.back(), p) >= step * 0.999) thin.push_back(p);
  }
  // Thinning may have dropped the final point; it is put back so that the stroke still reaches the
  // outline's end. The first point is always kept, so thin is not empty when out is not.
  if (!out.empty() && Dist(thin.back(), out.back()) > 0) thin.push_back(out.back());
  return thin;
}

// Compares the four 8-bit channels, alpha included, one at a time. A difference of exactly 32
// still counts as unchanged, which keeps faint edge smoothing out of the pixel count.
bool Changed(std::uint32_t a, std::uint32_t b) {
  for (int shift = 0; shift < 32; shift += 8) {
    int ca = static_cast<int>((a >> shift) & 0xff), cb = static_cast<int>((b >> shift) & 0xff);
    if (std::abs(ca - cb) > 32) return true;
  }
  return false;
}

// Takes a copy because it sorts. An even count averages the two middle values, and an empty list
// gives 0.
double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty()      ? 0
         : v.size() % 2 ? v[v.size() / 2]
                        : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

}  // namespace

Raster RenderSvg(const std::string& svg, int size) {
  SDL_RWops* rw = SDL_RWFromConstMem(svg.data(), static_cast<int>(svg.size()));
  if (!rw) throw std::runtime_error(std::string("SDL_RWFromConstMem: ") + SDL_GetError());
  SDL_Surface* drawn = IMG_LoadSizedSVG_RW(rw, size, size);
  // The loader does not close the stream it reads from, so it is closed here, before the failure
  // check, and neither outcome leaks it.
  SDL_RWclose(rw);
  if (!drawn) throw std::runtime_error(std::string("cannot render a picture: ") + IMG_GetError());
  // RGBA32 fixes the byte order in memory, so on a little-endian machine the top byte of each
  // pixel is alpha; the shifts by 24 elsewhere rely on that.
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(drawn, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(drawn);
  if (!rgba) throw std::runtime_error(std::string("SDL_ConvertSurfaceFormat: ") + SDL_GetError());
  Raster out;
  out.size = size;
  out.pixels.resize(static_cast<std::size_t>(size) * size);
  // The loader keeps the picture's proportions, so the surface can be smaller than asked for.
  // Copying the overlap leaves the remaining pixels at 0, fully transparent. Rows are found
  // through pitch because a surface may pad them.
  for (int y = 0; y < std::min(size, rgba->h); ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(
        static_cast<const char*>(rgba->pixels) + static_cast<std::ptrdiff_t>(y) * rgba->pitch);
    std::copy(row, row + std::min(size, rgba->w),
              out.pixels.begin() + static_cast<std::ptrdiff_t>(y) * size);
  }
  SDL_FreeSurface(rgba);
  return out;
}

// Width and height are passed separately because a sheet is not square, and raster.pixels must
// hold width * height values. The surface borrows the local copy instead of owning it, so the copy
// has to outlive the surface.
void SavePng(const Raster& raster, int width, int height, const std::filesystem::path& file) {
  std::vector<std::uint32_t> pixels = raster.pixels;
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), width, height, 32,
                                                            width * 4, SDL_PIXELFORMAT_RGBA32);
  if (!surface) throw std::runtime_error(std::string("SDL_CreateRGBSurface: ") + SDL_GetError());
  int rc = IMG_SavePNG(surface, file.string().c_str());
  SDL_FreeSurface(surface);
  if (rc != 0) throw std::runtime_error("cannot write " + file.string() + ": " + IMG_GetError());
}

// On a tie in length the earlier outline wins. The pointer refers into the local list, so that
// list must not change before resampling. The step of 16 picture units is 0.25 world units at 64
// to the unit.
std::vector<engine::Vec2> WrongPartStroke(const Drawing& d) {
  std::vector<Outline> base = Outlines(d.base);
  const Outline* longest = nullptr;
  for (const Outline& o : base) {
    if (!longest || LengthOf(o) > LengthOf(*longest)) longest = &o;
  }
  std::vector<engine::Vec2> out;
  if (longest) {
    for (Pt p : Resample(*longest, 16)) out.push_back(ToWorld(p));
  }
  return out;
}

// Each bound belongs to the harder side: 0.3 is already medium and 0.45 already hard.
std::string PlaceOf(double score) {
  return score < 0.3 ? "easy" : score < 0.45 ? "medium" : "hard";
}

// The reports come back in the order of the input, one per drawing, and the set checks at the end
// index reports, tiles and levels alike. setFaults must not be null, and its old contents are
// discarded.
std::vector<LevelReport> CheckLevels(const std::vector<Drawing>& levels,
                                     std::vector<std::string>* setFaults) {
  setFaults->clear();
  std::vector<LevelReport> reports;
  std::vector<Raster> tiles;
  const double scale = static_cast<double>(kBoardPixels) / kPictureSpace;
  for (std::size_t n = 0; n < levels.size(); ++n) {
    const Drawing& d = levels[n];
    LevelReport r;
    r.number = static_cast<int>(n + 1);
    r.id = d.id;
    std::vector<Outline> part = Outlines(d.missing);
    r.pieces = static_cast<int>(part.size());
    for (const Outline& o : part) {
      r.length += LengthOf(o);
      r.turning += TurningOf(o);
    }
    std::vector<Pt> markers;
    try {
      for (Pt p : SamplePoints(d)) {
        engine::Vec2 w = ToWorld(p);  // as the level file has it
        // Undoes ToWorld, flipping y back: with a board 8 units wide and a picture space of 512,
        // world x 2 becomes (0.25 + 0.5) * 512 = 384. Going through world units keeps whatever
        // ToWorld does to the point in the check.
        markers.push_back(
            {(w.x / kBoardSize + 0.5) * kPictureSpace, (0.5 - w.y / kBoardSize) * kPictureSpace});
      }
    } catch (const std::exception& e) {
      // A drawing whose points cannot be sampled is reported, not fatal. With no markers the
      // marker loops below do nothing and wrongTouched stays 0.
      r.faults.push_back(e.what());
    }
    r.markers = static_cast<int>(markers.size());

    // What the answer adds, on the board.
    Raster question = RenderSvg(WriteSvg(d, false), kBoardPixels);
    Raster answer = RenderSvg(WriteSvg(d, true), kBoardPixels);
    std::vector<bool> added(answer.pixels.size());
    for (std::size_t i = 0; i < added.size(); ++i) {
      added[i] = Changed(question.pixels[i], answer.pixels[i]);
      r.changedPixels += added[i];
    }
    if (r.changedPixels < kMinChangedPixels) {
      r.faults.push_back("the missing part changes " + std::to_string(r.changedPixels) +
                         " pixels on the board, fewer than " + std::to_string(kMinChangedPixels));
    }
    // The part as drawn, alone on a clear card: every marker must sit on its ink, and the
    // answer must change the picture within a marker's radius of it.
    Drawing alone = d;
    alone.base.clear();
    alone.background = "none";
    Raster drawn = RenderSvg(WriteSvg(alone, true), kBoardPixels);
    // Distance from a pixel to the closest one passing the test, searched in a square clipped to
    // the board. A result above reach means a miss: with nothing found it is reach + 1, and a
    // corner hit counts as a miss too, as (2, 2) at reach 2 gives 2.83.
    auto nearest = [&](int cx, int cy, int reach, auto&& test) {
      double best = reach + 1.0;
      for (int dy = -reach; dy <= reach; ++dy) {
        for (int dx = -reach; dx <= reach; ++dx) {
          int x = cx + dx, y = cy + dy;
          if (x >= 0 && y >= 0 && x < kBoardPixels && y < kBoardPixels &&
              test(static_cast<std::size_t>(y) * kBoardPixels + x))
            best = std::min(best, std::hypot(dx, dy));
        }
      }
      return best;
    };
    for (std::size_t k = 0; k < markers.size(); ++k) {
      int cx = static_cast<int>(std::lround(markers[k].x * scale));
      int cy = static_cast<int>(std::lround(markers[k].y * scale));
      std::string at = "marker " + std::to_string(k) + " at (" + std::to_string(cx) + ", " +
                       std::to_string(cy) + ") on the board";
      double onInk = nearest(cx, cy, kOnPartPixels,
                             [&](std::size_t i) { return (drawn.pixels[i] >> 24) >= 128; });
      if (onInk > kOnPartPixels) r.faults.push_back(at + " is not on the drawn missing part");
      double seen = nearest(cx, cy, kReachPixels, [&](std::size_t i) { return added[i]; });
      if (seen > kReachPixels)
        r.faults.push_back(at + " is not near anything the answer picture adds");
      // A marker that finds no change counts as 16 here, since the search reports reach + 1.
      r.offPart = std::max(r.offPart, seen);
    }

    // The wrong part: along the longest outline of the base.
    r.wrong = WrongPartStroke(d);
    if (!r.wrong.empty() && !markers.empty()) {
      std::vector<Pt> stroke;
      for (engine::Vec2 w : r.wrong)
        stroke.push_back(
            {(w.x / kBoardSize + 0.5) * kPictureSpace, (0.5 - w.y / kBoardSize) * kPictureSpace});
      int touched = 0;
      for (Pt m : markers) {
        // A stroke of a single point has no segments, so it is tested as a point.
        bool hit = stroke.size() == 1 && Dist(m, stroke[0]) <= kTouchDistance;
        for (std::size_t i = 1; i < stroke.size() && !hit; ++i)
          hit = SegmentDistance(m, stroke[i - 1], stroke[i]) <= kTouchDistance;
        touched += hit;
      }
      r.wrongTouched = static_cast<double>(touched) / markers.size();
      // A fault needs more than half: 5 of 10 markers pass, 6 of 10 do not. Doubling keeps the
      // comparison in whole numbers.
      if (touched * 2 > static_cast<int>(markers.size())) {
        r.faults.push_back("a stroke along the picture's longest other outline touches " +
                           std::to_string(touched) + " of " + std::to_string(markers.size()) +
                           " markers");
      }
    }

    // The curve: a small part is the hardest to find, so size weighs most; then a long
    // part, a curving one and one in pieces (docs/levels.md).
    double area = static_cast<double>(r.changedPixels) / (kBoardPixels * kBoardPixels);
    // Logarithmic, so halving the area adds the same amount anywhere on the scale: 3840 of 230400
    // pixels is a share of 0.0167 and scores about 0.50. The floor of 1e-6 keeps a part that
    // changes nothing from dividing by zero; it scores 1.
    double sArea =
        Clamp01(std::log(kLargeArea / std::max(area, 1e-6)) / std::log(kLargeArea / kSmallArea));
    double sLength = Clamp01((r.length - 150) / 750);
    double sTurning = Clamp01(r.turning / 540);
    double sPieces = Clamp01((r.pieces - 1) / 4.0);
    // The weights add up to 1 and each term is clamped to 0 to 1, so the score stays in that range
    // too. A length of 525 gives 0.5, one full circle of turning 0.67, and five pieces or more
    // give 1.
    r.score = 0.55 * sArea + 0.15 * sLength + 0.15 * sTurning + 0.15 * sPieces;
    r.place = n < 36 ? "intro" : PlaceOf(r.score);
    // Done once all of the level's faults are in, and before the report is moved away.
    for (std::string& f : r.faults) f = d.id + ": " + f;
    reports.push_back(std::move(r));
    tiles.push_back(RenderSvg(WriteSvg(d, true), 48));
  }

  // No picture twice: the same title, or answers that look the same at a glance.
  std::map<std::string, std::string> titles;
  for (const Drawing& d : levels) {
    // The map keeps the first drawing with a title, so a third one is reported against the first,
    // not the second.
    auto [it, fresh] = titles.emplace(d.title, d.id);
    if (!fresh) setFaults->push_back(d.id + " and " + it->second + " both show a " + d.title);
  }
  for (std::size_t i = 0; i < tiles.size(); ++i) {
    for (std::size_t j = i + 1; j < tiles.size(); ++j) {
      long sum = 0;
      for (std::size_t p = 0; p < tiles[i].pixels.size(); ++p) {
        // Stops at 24 to leave alpha out, which is why the mean below divides by three channels
        // per pixel.
        for (int shift = 0; shift < 24; shift += 8) {
          sum += std::abs(static_cast<int>((tiles[i].pixels[p] >> shift) & 0xff) -
                          static_cast<int>((tiles[j].pixels[p] >> shift) & 0xff));
        }
      }
      double mean = static_cast<double>(sum) / (tiles[i].pixels.size() * 3);
      if (mean < 4) {
        setFaults->push_back(levels[i].id + " and " + levels[j].id + " look the same");
      }
    }
  }

  // The curve rises: after the first 36, the levels in stretches of kStretch, each stretch's
  // median score clearly above the one before.
  std::vector<double> previous;
  // Stretches start at index 36, so the first covers levels 37 to 64. The last may be shorter and
  // is still compared, and with 36 levels or fewer the loop does not run.
  for (std::size_t start = 36; start < reports.size(); start += kStretch) {
    std::vector<double> stretch;
    for (std::size_t i = start; i < std::min(reports.size(), start + kStretch); ++i)
      stretch.push_back(reports[i].score);
    if (!previous.empty() && Median(stretch) < Median(previous) + kRise) {
      char text[200];
      std::snprintf(text, sizeof text,
                    "levels %zu-%zu (median score %.3f) are not harder than the %zu before them "
                    "(%.3f)",
                    start + 1, start + stretch.size(), Median(stretch), previous.size(),
                    Median(previous));
      setFaults->push_back(text);
    }
    // The next stretch is measured against this one even if this one failed, so a single dip does
    // not repeat as a fault down the whole list.
    previous = stretch;
  }
  return reports;
}

void WriteSheet(const std::vector<Drawing>& levels, const std::filesystem::path& file, int tile) {
  // A cell is a tile plus one gap, and the sheet adds one more gap for the far edge: 12 columns of
  // 78-pixel tiles make 12 * 84 + 6 = 1014 pixels. The row count rounds up, so 37 pictures take
  // four rows.
  const int columns = tile > 100 ? 6 : 12, gap = 6, cell = tile + gap;
  const int rows = static_cast<int>((levels.size() + columns - 1) / columns);
  const int width = columns * cell + gap, height = rows * cell + gap;
  Raster sheet;
  sheet.size = width;
  sheet.pixels.assign(static_cast<std::size_t>(width) * height, 0xff3a3a3a);
  for (std::size_t n = 0; n < levels.size(); ++n) {
    Raster picture = RenderSvg(WriteSvg(levels[n], true), tile);
    int ox = gap + static_cast<int>(n % columns) * cell,
        oy = gap + static_cast<int>(n / columns) * cell;
    for (int y = 0; y < tile; ++y) {
      for (int x = 0; x < tile; ++x) {
        std::uint32_t p = picture.pixels[static_cast<std::size_t>(y) * tile + x];
        // Over the dark sheet: the card's transparent corners show the sheet.
        double a = ((p >> 24) & 0xff) / 255.0;
        std::uint32_t out = 0xff000000;
        for (int shift = 0; shift < 24; shift += 8) {
          // Blends with straight alpha over 0x3a, the same grey the sheet is filled with, so the
          // two values must change together. A channel of 255 at alpha 128 becomes 157.
          double c = ((p >> shift) & 0xff) * a + 0x3a * (1 - a);
          out |= static_cast<std::uint32_t>(std::lround(c)) << shift;
        }
        sheet.pixels[static_cast<std::size_t>(oy + y) * width + ox + x] = out;
      }
    }
  }
  SavePng(sheet, width, height, file);
}

}  // namespace levelgen
