// Level files (gameplay/level_pack.h): LoadLevelFile reads a path, so each input is written to
// level.json in a temporary folder made once per process. The folder also holds the bundled
// cup pictures and one broken picture, so names in the input can reach the picture checks.
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include "fuzz_target.h"
#include "gameplay/level_pack.h"

namespace {

namespace fs = std::filesystem;

struct Folder {
  fs::path dir;
  fs::path level;
  Folder() {
    dir = fs::temp_directory_path() / ("onestroke-fuzz-level-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path levels = fs::path(ONESTROKE_ASSETS_DIR) / "levels";
    for (const char* name : {"cup_question.svg", "cup_answer.svg"})
      fs::copy_file(levels / name, dir / name, fs::copy_options::overwrite_existing);
    std::ofstream(dir / "bad.svg") << "<svg";
    level = dir / "level.json";
  }
  ~Folder() {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
};

}  // namespace

ONESTROKE_FUZZ_TARGET(level_file) {
  static Folder folder;
  {
    std::ofstream out(folder.level, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  try {
    const LevelData level = LoadLevelFile(folder.level);
    for (const engine::Vec2& p : level.positions)
      fuzz::Check(std::abs(p.x) <= level.questionSprite.width / 2 + 1e-3f &&
                      std::abs(p.y) <= level.questionSprite.height / 2 + 1e-3f,
                  "a loaded position lies outside the picture");
  } catch (const LevelPackError& e) {
    fuzz::Check(e.file() == folder.level || !e.file().empty(), "a level error names no file");
  }
  return 0;
}
