// A level pack on disk for tests: `count` levels in a scratch folder (removed afterwards),
// level i with i + 1 points, the first at x = i / 10, so each level is told apart; both
// pictures are one blank SVG.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace level_pack_fixture {

namespace fs = std::filesystem;

inline const char* kSvg =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 512 512\"></svg>\n";

inline void WriteText(const fs::path& file, const std::string& text) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << text;
}

inline std::string LevelText(int i) {
  std::string positions;
  for (int k = 0; k <= i; ++k)
    positions += (k ? ", " : "") + std::string("{\"x\": ") + std::to_string(0.1 * i) +
                 ", \"y\": " + std::to_string(-0.1 * k) + "}";
  return "{\"questionSprite\": {\"name\": \"q.svg\", \"width\": 8, \"height\": 8},\n"
         " \"answerSprite\": {\"name\": \"a.svg\", \"width\": 8, \"height\": 8},\n"
         " \"positions\": [" +
         positions + "]}\n";
}

inline std::string Name(int i) { return "l" + std::to_string(i) + ".json"; }

struct Pack {
  explicit Pack(int count, const std::string& tag) {
    dir = fs::temp_directory_path() / ("onestroke-store-" + std::to_string(getpid()) + "-" + tag);
    fs::remove_all(dir);
    fs::create_directories(dir);
    WriteText(dir / "q.svg", kSvg);
    WriteText(dir / "a.svg", kSvg);
    std::string catalogue = "{\"levels\": [";
    for (int i = 0; i < count; ++i) {
      WriteText(dir / Name(i), LevelText(i));
      catalogue += (i ? ", \"" : "\"") + Name(i) + "\"";
    }
    WriteText(dir / "catalogue.json", catalogue + "]}");
  }
  ~Pack() {
    std::error_code ignored;
    fs::remove_all(dir, ignored);
  }
  fs::path dir;
};

}  // namespace level_pack_fixture
