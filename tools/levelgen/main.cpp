// onestroke-levelgen: rebuilds the bundled level pack from the drawings in levels*.cpp and
// checks every level on the rendered pictures.
//   onestroke-levelgen [OUT_DIR]       writes the pack (default: assets/levels under the source
//                                      tree), then checks it; exit status 1 on a fault
//   onestroke-levelgen --list          the levels in play order: part length, markers, score
//                                      and place on the difficulty curve, and the checks
//   onestroke-levelgen --sheet FILE [TILE_PIXELS]
//                                      every answer picture on one PNG, at the gallery's tile
//                                      size (78 pixels) unless given
#include <algorithm>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "levelgen/art.h"
#include "levelgen/check.h"

#ifndef ONESTROKE_ASSETS_DIR
#define ONESTROKE_ASSETS_DIR "assets"
#endif

namespace {

// Prints the faults; returns how many there were.
int Report(const std::vector<levelgen::LevelReport>& reports,
           const std::vector<std::string>& setFaults) {
  int faults = 0;
  for (const auto& r : reports) {
    for (const std::string& f : r.faults) std::fprintf(stderr, "fault: %s\n", f.c_str()), ++faults;
  }
  for (const std::string& f : setFaults) std::fprintf(stderr, "fault: %s\n", f.c_str()), ++faults;
  return faults;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    std::string arg = argc > 1 ? argv[1] : "";
    bool sheet = arg == "--sheet" && (argc == 3 || argc == 4);
    if (arg == "--help" || arg == "-h" || (argc > 2 && !sheet && arg != "--sheet") ||
        (arg == "--sheet" && !sheet)) {
      std::fprintf(
          stderr,
          "usage: onestroke-levelgen [--list | --sheet FILE.png [TILE_PIXELS] | OUT_DIR]\n");
      return arg == "--help" || arg == "-h" ? 0 : 2;
    }
    const std::vector<levelgen::Drawing> levels = levelgen::Levels();
    if (sheet) {
      int tile = argc == 4 ? std::stoi(argv[3]) : levelgen::kTilePixels;
      if (tile < 16 || tile > 512) throw std::invalid_argument("--sheet: tile size 16 to 512");
      levelgen::WriteSheet(levels, argv[2], tile);
      std::printf("wrote %zu pictures to %s\n", levels.size(), argv[2]);
      return 0;
    }
    std::vector<std::string> setFaults;
    if (arg == "--list") {
      auto reports = levelgen::CheckLevels(levels, &setFaults);
      std::printf("  #  %-14s %-18s %-16s %6s %6s %5s %7s %7s  %5s %-6s %5s %3s\n", "id", "picture",
                  "missing", "length", "turn", "parts", "markers", "pixels", "score", "place",
                  "wrong", "off");
      for (std::size_t i = 0; i < levels.size(); ++i) {
        const auto& d = levels[i];
        const auto& r = reports[i];
        std::printf("%3d  %-14s %-18s %-16s %6.0f %6.0f %5d %7d %7d  %5.2f %-6s %4.0f%% %3.0f%s\n",
                    r.number, d.id.c_str(), d.title.c_str(), d.missingPart.c_str(), r.length,
                    r.turning, r.pieces, r.markers, r.changedPixels, r.score, r.place.c_str(),
                    r.wrongTouched * 100, r.offPart, r.faults.empty() ? "" : "  FAULT");
      }
      // The curve in stretches, as the check sees it.
      for (std::size_t start = 36; start < reports.size(); start += levelgen::kStretch) {
        std::vector<double> scores;
        for (std::size_t i = start; i < std::min(reports.size(), start + levelgen::kStretch); ++i)
          scores.push_back(reports[i].score);
        std::sort(scores.begin(), scores.end());
        std::printf("curve: levels %3zu-%3zu  median score %.2f (%s)\n", start + 1,
                    start + scores.size(), scores[scores.size() / 2],
                    levelgen::PlaceOf(scores[scores.size() / 2]).c_str());
      }
      return Report(reports, setFaults) ? 1 : 0;
    }
    std::filesystem::path dir = arg.empty() ? std::filesystem::path(ONESTROKE_ASSETS_DIR) / "levels"
                                            : std::filesystem::path(arg);
    auto files = levelgen::WritePack(dir);
    std::printf("wrote %zu files to %s\n", files.size(), dir.string().c_str());
    int faults = Report(levelgen::CheckLevels(levels, &setFaults), setFaults);
    if (faults) std::fprintf(stderr, "onestroke-levelgen: %d faults\n", faults);
    return faults ? 1 : 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "onestroke-levelgen: %s\n", e.what());
    return 1;
  }
}
