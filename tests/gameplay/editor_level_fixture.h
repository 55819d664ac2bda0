// A fresh temporary folder and a two-marker level file with empty pictures in it, for the
// editor's tests.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "gameplay/level_pack.h"

namespace editor_fixture {

namespace fs = std::filesystem;

inline fs::path TempDir(const std::string& name) {
  const fs::path dir =
      fs::temp_directory_path() / ("onestroke_" + name + "_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

// Writes dir/level.json with two markers and its (empty) pictures; returns its path.
inline fs::path WriteLevel(const fs::path& dir) {
  for (const char* name : {"q.svg", "a.svg"})
    std::ofstream(dir / name) << "<svg xmlns=\"http://www.w3.org/2000/svg\" "
                                 "viewBox=\"0 0 512 512\"></svg>\n";
  LevelData level;
  level.questionSprite = {(dir / "q.svg").string(), 8, 8};
  level.answerSprite = {(dir / "a.svg").string(), 8, 8};
  level.positions = {{1, 1}, {-2, 0.5f}};
  SaveLevelFile(dir / "level.json", level);
  return dir / "level.json";
}

}  // namespace editor_fixture
