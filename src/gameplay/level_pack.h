// Levels on disk: the level file, the catalogue, and the pack they make.
//
// A pack is a folder with `catalogue.json` ({"levels": ["cup.json", ...]}, the play order)
// and one level file per level:
//   {"questionSprite": {"name": "cup_question.svg", "width": 8, "height": 8},
//    "answerSprite":   {"name": "cup_answer.svg",   "width": 8, "height": 8},
//    "positions": [{"x": 1.25, "y": -0.5}, ...]}
// Picture names are relative to the level file's folder; catalogue entries relative to the
// pack folder. Neither may be absolute or climb out with "..", and each file's real path
// (symlinks resolved) must stay inside its folder: the pack's for levels, the level file's
// for pictures. Only regular files are read; FIFOs, devices and folders are refused.
//
// Coordinates. Positions are in world units relative to the board's point holder, which sits
// at the centre of the pictures, y up. The bundled pictures are 8 x 8 world units (kBoardSize);
// their SVG picture space is a viewBox 0 0 512 512 with y down, and maps to point-holder
// coordinates by
//   x = (px / 512 - 0.5) * W,   y = (0.5 - py / 512) * H.
// A position must lie within both pictures: |x| <= W/2 and |y| <= H/2.
//
// What is read when: the game reads and checks the catalogue at start (LoadLevelCatalogue),
// and a level file, with its pictures, when that level is played (LoadCatalogueLevel, through
// the LevelStore). LoadLevelPack reads and checks all of it at once, for tools and tests.
// Every check throws LevelPackError naming the file and the fault.
// Saving writes the whole file anew (temporary file, fsync, rename), so a failed save leaves
// the old file as it was, and writes floats so that loading gives back the same bits.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "gameplay/level_data.h"

inline constexpr float kBoardSize = 8.0f;       // world units, width and height
inline constexpr float kPictureSpace = 512.0f;  // SVG viewBox side
inline constexpr std::uintmax_t kMaxLevelFileBytes = 256 * 1024;
inline constexpr std::uintmax_t kMaxPictureBytes = 1024 * 1024;
inline constexpr int kMaxJsonDepth = 32;

class LevelPackError : public std::runtime_error {
 public:
  LevelPackError(std::filesystem::path file, std::string fault);
  const std::filesystem::path& file() const { return file_; }
  const std::string& fault() const { return fault_; }

 private:
  std::filesystem::path file_;
  std::string fault_;
};

// Reads and validates one level file. Sprite names come back as full paths of the pictures.
LevelData LoadLevelFile(const std::filesystem::path& file);

// Validates `level` as LoadLevelFile would and writes it to `file` atomically. Sprite names
// are paths (relative ones to the working folder) and must lie in or below the file's folder.
void SaveLevelFile(const std::filesystem::path& file, const LevelData& level);

// The catalogue: the pack's folder and its level files, checked but not read. The entries
// (normalised, relative to the folder, in catalogue order) are kept end to end in one text:
// a catalogue of ten thousand levels is read at every start, in a few allocations.
struct LevelCatalogue {
  std::filesystem::path dir;
  std::string names;                   // every entry, one after the other
  std::vector<std::uint32_t> offsets;  // entry i is names[offsets[i], offsets[i + 1])

  std::size_t size() const { return offsets.empty() ? 0 : offsets.size() - 1; }
  // Throw std::out_of_range for an index outside the catalogue.
  std::string_view Entry(std::size_t index) const;
  std::filesystem::path File(std::size_t index) const { return dir / Entry(index); }
};

// Reads dir/catalogue.json. An empty catalogue, a duplicate entry or an entry outside the
// folder is an error; the level files are not opened.
LevelCatalogue LoadLevelCatalogue(const std::filesystem::path& dir);

// Reads and validates level `index` of the catalogue, which must stay inside the pack folder
// (symlinks resolved). The error names the level file and says where the catalogue lists it.
// Safe to call from any thread: it reads files and touches no shared state.
LevelData LoadCatalogueLevel(const LevelCatalogue& catalogue, std::size_t index);

struct LevelPack {
  std::filesystem::path dir;
  std::vector<std::filesystem::path> files;  // dir / entry, in catalogue order
  std::vector<LevelData> levels;             // same order
};

// The whole pack at once: the catalogue and every level it lists, each read and validated.
// Any fault, in the catalogue or in any level, is an error.
LevelPack LoadLevelPack(const std::filesystem::path& dir);
