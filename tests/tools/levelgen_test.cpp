// The committed level pack is the generator's output: a drawing changed in levels.cpp
// without rebuilding the art (or a picture edited by hand) shows up here.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "gameplay/level_pack.h"
#include "levelgen/art.h"

namespace fs = std::filesystem;

namespace {

std::string ReadText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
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

}  // namespace
