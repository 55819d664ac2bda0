// onestroke-levelgen: rebuilds the bundled level pack from the drawings in levels.cpp.
//   onestroke-levelgen [OUT_DIR]     (default: assets/levels under the source tree)
//   onestroke-levelgen --list        prints the levels in play order
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>

#include "levelgen/art.h"

#ifndef ONESTROKE_ASSETS_DIR
#define ONESTROKE_ASSETS_DIR "assets"
#endif

int main(int argc, char** argv) {
  try {
    std::string arg = argc > 1 ? argv[1] : "";
    if (arg == "--help" || arg == "-h" || argc > 2) {
      std::fprintf(stderr, "usage: onestroke-levelgen [--list | OUT_DIR]\n");
      return argc > 2 ? 2 : 0;
    }
    if (arg == "--list") {
      int n = 0;
      for (const levelgen::Drawing& d : levelgen::Levels()) {
        std::printf("%2d  %-10s %-18s missing: %-14s %3zu points\n", ++n, d.id.c_str(),
                    d.title.c_str(), d.missingPart.c_str(), levelgen::SamplePoints(d).size());
      }
      return 0;
    }
    std::filesystem::path dir = arg.empty() ? std::filesystem::path(ONESTROKE_ASSETS_DIR) / "levels"
                                            : std::filesystem::path(arg);
    auto files = levelgen::WritePack(dir);
    std::printf("wrote %zu files to %s\n", files.size(), dir.string().c_str());
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "onestroke-levelgen: %s\n", e.what());
    return 1;
  }
}
