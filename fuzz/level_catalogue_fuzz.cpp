// Level catalogues (gameplay/level_pack.h): each input is written to catalogue.json in a
// temporary folder made once per process and read with LoadLevelCatalogue, which scans the
// usual form itself and hands anything else to the JSON reader. An accepted catalogue must
// list what a JSON reader finds in it, each entry normalised, relative, inside the folder and
// listed once; a refused one is a LevelPackError naming catalogue.json.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <string>

#include "fuzz_target.h"
#include "gameplay/level_pack.h"

namespace {

namespace fs = std::filesystem;

struct Folder {
  fs::path dir;
  Folder() {
    dir = fs::temp_directory_path() / ("onestroke-fuzz-catalogue-" + std::to_string(::getpid()));
    fs::create_directories(dir);
  }
  ~Folder() {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
};

}  // namespace

ONESTROKE_FUZZ_TARGET(level_catalogue) {
  static Folder folder;
  const std::string text(reinterpret_cast<const char*>(data), size);
  {
    std::ofstream out(folder.dir / "catalogue.json", std::ios::binary | std::ios::trunc);
    out << text;
  }
  LevelCatalogue catalogue;
  try {
    catalogue = LoadLevelCatalogue(folder.dir);
  } catch (const LevelPackError& e) {
    fuzz::Check(e.file().filename() == "catalogue.json", "a catalogue error names another file");
    return 0;
  }
  fuzz::Check(!(catalogue.size() == 0), "an empty catalogue was accepted");
  // Accepted, so it is JSON of at most 32 levels of nesting: safe to read again here.
  const nlohmann::json document = nlohmann::json::parse(text);
  const nlohmann::json& levels = document.at("levels");
  fuzz::Check(levels.size() == catalogue.size(), "entries lost or made up");
  std::set<std::string> seen;
  for (std::size_t i = 0; i < catalogue.size(); ++i) {
    const std::string entry(catalogue.Entry(i));
    fuzz::Check(entry == fs::path(levels[i].get<std::string>()).lexically_normal().generic_string(),
                "an entry differs from the document's");
    fuzz::Check(
        !entry.empty() && entry.find('\0') == std::string::npos && !fs::path(entry).has_root_path(),
        "an entry outside the folder was accepted");
    for (const fs::path& part : fs::path(entry))
      fuzz::Check(part != "..", "an entry climbing out was accepted");
    fuzz::Check(seen.insert(entry).second, "a duplicate entry was accepted");
  }
  return 0;
}
