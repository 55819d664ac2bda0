// What the generator measures and checks on every level, from the rendered pictures (SDL_image,
// the renderer the game uses) as well as from the drawing's numbers: the part's length, marker
// count and place on the difficulty curve, that every marker lies on what the answer picture
// adds, that the part is big enough to see on the board, that no two levels show the same
// picture, and the "wrong part" stroke along the picture's most prominent other outline.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "levelgen/art.h"

namespace levelgen {

// The board's pictures on the 540 x 960 display: 8 world units at 60 pixels each.
inline constexpr int kBoardPixels = 480;
// The gallery's tile: 1.3 world units.
inline constexpr int kTilePixels = 78;
// A missing part smaller than this many changed pixels on the board is too small to see.
inline constexpr int kMinChangedPixels = 800;
// A marker lies on the missing part when the part, rendered alone, covers a pixel within 2 of
// its centre on the board, and the answer changes the question picture within a marker's
// radius (0.25 world units): a part's end that joins an outline of its own colour changes
// nothing there.
inline constexpr int kOnPartPixels = 2;
inline constexpr int kReachPixels = 15;
// The difficulty score's size scale: a part changing this share of the board counts as
// large (score 0 for size), one changing this little as small (1).
inline constexpr double kLargeArea = 0.08;
inline constexpr double kSmallArea = 0.0035;
// The curve's check: after the first 36 levels, each stretch of this many levels has a median
// score at least kRise above the stretch before it.
inline constexpr std::size_t kStretch = 28;
inline constexpr double kRise = 0.03;
// A marker and the drawing cursor touch within this distance (their colliders' radii, 0.25 +
// 0.1 world units), in picture units.
inline constexpr double kTouchDistance = 0.35 * 64;

// An RGBA raster, row by row.
struct Raster {
  int size = 0;
  std::vector<std::uint32_t> pixels;
};

Raster RenderSvg(const std::string& svg, int size);
void SavePng(const Raster& raster, int width, int height, const std::filesystem::path& file);

struct LevelReport {
  int number = 0;  // 1-based place in play order
  std::string id;
  double length = 0;   // picture units along the missing part's strokes
  int pieces = 0;      // separate strokes
  double turning = 0;  // degrees turned along them
  int markers = 0;
  int changedPixels = 0;            // on the board, answer against question
  double offPart = 0;               // board pixels from the farthest marker to what the answer adds
  double score = 0;                 // 0 (large, short, straight) .. 1 (small, long, curving)
  std::string place;                // "intro", "easy", "medium", "hard"
  double wrongTouched = 0;          // share of markers the wrong-part stroke touches
  std::vector<engine::Vec2> wrong;  // that stroke, world units, for the bot
  std::vector<std::string> faults;  // empty when the level passes
};

// Measures and checks every level of `levels` (in play order), and the set as a whole (no
// picture twice, the curve rising). Faults of the set go to `setFaults`.
std::vector<LevelReport> CheckLevels(const std::vector<Drawing>& levels,
                                     std::vector<std::string>* setFaults);

// The "wrong part" stroke: along the longest stroked outline of the base, the picture's most
// prominent other outline, in steps of at most 0.25 world units (world units, y up). Empty
// when the base has no stroked outline.
std::vector<engine::Vec2> WrongPartStroke(const Drawing& drawing);

// The place on the curve for a score.
std::string PlaceOf(double score);

// Every answer picture on one sheet, in play order: 12 to a row at the gallery's tile size,
// 6 to a row when the tiles are larger than 100 pixels.
void WriteSheet(const std::vector<Drawing>& levels, const std::filesystem::path& file,
                int tile = kTilePixels);

}  // namespace levelgen
