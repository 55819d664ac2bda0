#include "gameplay/level_pack.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string_view>

#include "engine/json_record.h"
#include "engine/number_text.h"
#include "engine/outside_data.h"

namespace fs = std::filesystem;
using nlohmann::json;

LevelPackError::LevelPackError(fs::path file, std::string fault)
    : std::runtime_error(file.string() + ": " + fault),
      file_(std::move(file)),
      fault_(std::move(fault)) {}

namespace {

std::string Quote(std::string_view text) {
  std::string out = "\"";
  out += text;
  out += '"';
  return out;
}

// The level file, catalogue and picture formats as records. Every key is optional here so
// that a missing one is told apart (and named) by the checks below.
struct SpriteFile {
  std::optional<std::string> name;
  std::optional<double> width, height;
};
ONESTROKE_RECORD(SpriteFile, name, width, height)

struct PositionFile {
  std::optional<double> x, y;
};
ONESTROKE_RECORD(PositionFile, x, y)

struct LevelFile {
  std::optional<SpriteFile> questionSprite, answerSprite;
  std::optional<std::vector<PositionFile>> positions;
};
ONESTROKE_RECORD(LevelFile, questionSprite, answerSprite, positions)

struct CatalogueFile {
  std::optional<std::vector<std::string>> levels;
};
ONESTROKE_RECORD(CatalogueFile, levels)

// A file of the pack: its real path must stay inside `folder` and it must be a regular file
// of at most `cap` bytes. Faults come back as LevelPackErrors naming the file.
std::string ReadPackFile(const fs::path& folder, const fs::path& file, std::uintmax_t cap) {
  try {
    return engine::ReadFileInside(folder, file, cap);
  } catch (const engine::FileError& e) {
    throw LevelPackError(file, e.missing() ? "file not found" : e.fault());
  }
}

template <class T>
T ReadPackRecord(const fs::path& folder, const fs::path& file) {
  const std::string text = ReadPackFile(folder, file, kMaxLevelFileBytes);
  T record{};
  try {
    engine::DecodeRecord(
        engine::ParseJson(text, "", {static_cast<std::size_t>(kMaxLevelFileBytes), kMaxJsonDepth}),
        record);
  } catch (const engine::DataError& e) {
    throw LevelPackError(file, e.what());
  }
  return record;
}

// True when `p` is not a plain relative path inside its base folder.
bool Escapes(const fs::path& p) {
  if (p.empty() || p.has_root_path()) return true;
  for (const fs::path& part : p) {
    if (part == "..") return true;
  }
  return false;
}

std::string CheckRelativeName(const fs::path& file, const std::string& name,
                              const std::string& what) {
  if (name.empty()) throw LevelPackError(file, what + " has an empty name");
  if (name.find('\0') != std::string::npos) {
    throw LevelPackError(file, what + " name contains a NUL character");
  }
  if (Escapes(fs::path(name))) {
    throw LevelPackError(
        file, what + " " + Quote(name) + " escapes the pack folder (absolute or \"..\")");
  }
  return name;
}

// A picture must exist, stay under the byte cap and be an SVG document: prolog (XML
// declaration, comments, doctype) then an <svg> root, closed at the end.
void CheckPicture(const fs::path& levelFile, const fs::path& picture, const std::string& what) {
  std::string text;
  try {
    text = ReadPackFile(fs::absolute(levelFile).parent_path(), picture, kMaxPictureBytes);
  } catch (const LevelPackError& e) {
    if (e.fault() == "file not found") {
      throw LevelPackError(levelFile, what + " not found: " + picture.string());
    }
    throw LevelPackError(levelFile, what + " " + picture.string() + ": " + e.fault());
  }
  std::string_view s = text;
  if (s.starts_with("\xEF\xBB\xBF")) s.remove_prefix(3);
  auto skipSpace = [&s] {
    while (!s.empty() && (s[0] == ' ' || s[0] == '\t' || s[0] == '\r' || s[0] == '\n')) {
      s.remove_prefix(1);
    }
  };
  auto skipPast = [&s](std::string_view end) {
    std::size_t at = s.find(end);
    if (at == std::string_view::npos) return false;
    s.remove_prefix(at + end.size());
    return true;
  };
  bool ok = true;
  for (;;) {
    skipSpace();
    if (s.starts_with("<?")) {
      ok = skipPast("?>");
    } else if (s.starts_with("<!--")) {
      ok = skipPast("-->");
    } else if (s.starts_with("<!")) {
      ok = skipPast(">");
    } else {
      break;
    }
    if (!ok) break;
  }
  ok = ok && s.size() > 4 && s.starts_with("<svg") &&
       (s[4] == ' ' || s[4] == '>' || s[4] == '\n' || s[4] == '\t' || s[4] == '\r');
  while (ok && !s.empty() &&
         (s.back() == ' ' || s.back() == '\n' || s.back() == '\r' || s.back() == '\t')) {
    s.remove_suffix(1);
  }
  if (!ok || !s.ends_with("</svg>")) {
    throw LevelPackError(levelFile, what + " is not an SVG picture: " + picture.string());
  }
}

// `owner` names what the number belongs to: "position 3", "\"answerSprite\"".
float ReadFloat(const fs::path& file, const std::optional<double>& value, const char* key,
                const std::string& owner) {
  if (!value) throw LevelPackError(file, "missing " + Quote(key) + " in " + owner);
  float f = static_cast<float>(*value);
  if (!std::isfinite(f)) throw LevelPackError(file, owner + "." + key + " is not a finite number");
  return f;
}

void CheckSpriteSize(const fs::path& file, const engine::Sprite& sprite, const std::string& what) {
  if (!std::isfinite(sprite.width) || !std::isfinite(sprite.height) || sprite.width <= 0 ||
      sprite.height <= 0) {
    throw LevelPackError(file, what + " needs a positive, finite width and height");
  }
}

engine::Sprite ReadSprite(const fs::path& file, const fs::path& folder,
                          const std::optional<SpriteFile>& entry, const char* key,
                          const std::string& what) {
  if (!entry) throw LevelPackError(file, "missing " + Quote(key));
  if (!entry->name) throw LevelPackError(file, "missing \"name\" in " + Quote(key));
  engine::Sprite sprite;
  fs::path picture = folder / CheckRelativeName(file, *entry->name, what);
  sprite.name = picture.lexically_normal().string();
  sprite.width = ReadFloat(file, entry->width, "width", Quote(key));
  sprite.height = ReadFloat(file, entry->height, "height", Quote(key));
  CheckSpriteSize(file, sprite, what);
  return sprite;
}

// Positions: at least one, finite, and within both pictures (the point holder is centred).
void CheckPositions(const fs::path& file, const LevelData& level) {
  if (level.positions.empty()) throw LevelPackError(file, "no positions");
  float halfW = std::min(level.questionSprite.width, level.answerSprite.width) / 2;
  float halfH = std::min(level.questionSprite.height, level.answerSprite.height) / 2;
  for (std::size_t i = 0; i < level.positions.size(); ++i) {
    engine::Vec2 p = level.positions[i];
    std::string what = "position " + std::to_string(i);
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) {
      throw LevelPackError(file, what + " is not a finite number");
    }
    if (std::fabs(p.x) > halfW || std::fabs(p.y) > halfH) {
      throw LevelPackError(file, what + " lies outside the picture");
    }
  }
}

// Shortest text that reads back to the same float. JSON readers parse to double and narrow;
// where that double rounding would land elsewhere, the exact double text is written instead.
// Negative zero keeps a fraction, since "-0" reads back as the integer 0.
std::string FormatFloat(float v) {
  if (v == 0) return std::signbit(v) ? "-0.0" : "0";
  std::string text = engine::ShortestText(v);
  double back = 0;
  engine::ParseDouble(text, back);
  if (static_cast<float>(back) != v) text = engine::ShortestText(static_cast<double>(v));
  return text;
}

std::string RelativePictureName(const fs::path& file, const fs::path& folder,
                                const engine::Sprite& sprite, const std::string& what) {
  if (sprite.name.empty()) throw LevelPackError(file, what + " has an empty name");
  if (sprite.name.find('\0') != std::string::npos) {
    throw LevelPackError(file, what + " name contains a NUL character");
  }
  fs::path picture = fs::absolute(sprite.name).lexically_normal();
  fs::path rel = picture.lexically_relative(folder);
  if (Escapes(rel)) {
    throw LevelPackError(file,
                         what + " " + Quote(sprite.name) + " lies outside the level file's folder");
  }
  return rel.generic_string();
}

std::string SpriteJson(const std::string& name, const engine::Sprite& sprite) {
  return "{\"name\": " + json(name).dump() + ", \"width\": " + FormatFloat(sprite.width) +
         ", \"height\": " + FormatFloat(sprite.height) + "}";
}

// Readers see the old file or the new one, never a part.
void WriteAtomically(const fs::path& file, const std::string& text) {
  try {
    engine::WriteFileAtomically(file, text);
  } catch (const engine::FileError& e) {
    throw LevelPackError(file, "cannot save: " + e.fault());
  }
}

std::string CatalogueEntry(std::size_t index) { return "catalogue entry " + std::to_string(index); }

LevelData LoadLevel(const fs::path& folder, const fs::path& file) {
  const LevelFile root = ReadPackRecord<LevelFile>(folder, file);
  const fs::path pictures = fs::absolute(file).parent_path();
  LevelData level;
  level.questionSprite =
      ReadSprite(file, pictures, root.questionSprite, "questionSprite", "question picture");
  level.answerSprite =
      ReadSprite(file, pictures, root.answerSprite, "answerSprite", "answer picture");
  if (!root.positions) throw LevelPackError(file, "no positions (missing \"positions\")");
  for (std::size_t i = 0; i < root.positions->size(); ++i) {
    const PositionFile& p = (*root.positions)[i];
    const std::string owner = "position " + std::to_string(i);
    level.positions.push_back({ReadFloat(file, p.x, "x", owner), ReadFloat(file, p.y, "y", owner)});
  }
  CheckPositions(file, level);
  CheckPicture(file, level.questionSprite.name, "question picture");
  CheckPicture(file, level.answerSprite.name, "answer picture");
  return level;
}

}  // namespace

LevelData LoadLevelFile(const fs::path& file) {
  return LoadLevel(fs::absolute(file).parent_path(), file);
}

void SaveLevelFile(const fs::path& file, const LevelData& level) {
  fs::path folder = fs::absolute(file).parent_path().lexically_normal();
  std::string question =
      RelativePictureName(file, folder, level.questionSprite, "question picture");
  std::string answer = RelativePictureName(file, folder, level.answerSprite, "answer picture");
  CheckSpriteSize(file, level.questionSprite, "question picture");
  CheckSpriteSize(file, level.answerSprite, "answer picture");
  CheckPositions(file, level);
  CheckPicture(file, folder / question, "question picture");
  CheckPicture(file, folder / answer, "answer picture");

  std::string text = "{\n";
  try {
    text += "  \"questionSprite\": " + SpriteJson(question, level.questionSprite) + ",\n";
    text += "  \"answerSprite\": " + SpriteJson(answer, level.answerSprite) + ",\n";
  } catch (const json::exception& e) {  // a name that is not valid UTF-8
    throw LevelPackError(file, std::string("cannot save: ") + e.what());
  }
  text += "  \"positions\": [\n";
  for (std::size_t i = 0; i < level.positions.size(); ++i) {
    const engine::Vec2& p = level.positions[i];
    text += "    {\"x\": " + FormatFloat(p.x) + ", \"y\": " + FormatFloat(p.y) + "}";
    text += i + 1 < level.positions.size() ? ",\n" : "\n";
  }
  text += "  ]\n}\n";
  WriteAtomically(file, text);
}

namespace {

// True for an entry that is already a normalised relative path: components that are neither
// empty nor "." nor "..", so no root, no doubled or trailing slash. Nearly every catalogue
// entry is one, and needs no path arithmetic.
bool IsPlainRelative(std::string_view entry) {
  if (entry.empty()) return false;
  std::size_t begin = 0;
  for (;;) {
    const std::size_t end = std::min(entry.find('/', begin), entry.size());
    const std::string_view part = entry.substr(begin, end - begin);
    if (part.empty() || part == "." || part == "..") return false;
    if (end == entry.size()) return true;
    begin = end + 1;
  }
}

// The catalogue's entries straight from its text when it has the usual form: one "levels"
// list of printable ASCII names without escapes, and nothing else. Anything else (other keys,
// escapes, other characters, a fault) gives false, and the general reader takes over, with
// its error messages. Catalogues of thousands of levels are read at every start, and this is
// many times faster than building the JSON document. `names` gets where each name lies in
// the text.
struct Span {
  std::uint32_t begin, size;
};
bool ScanPlainCatalogue(std::string_view text, std::vector<Span>& names) {
  std::size_t at = 0;
  auto space = [&] {
    while (at < text.size() &&
           (text[at] == ' ' || text[at] == '\n' || text[at] == '\r' || text[at] == '\t'))
      ++at;
  };
  auto take = [&](char token) {
    space();
    if (at == text.size() || text[at] != token) return false;
    ++at;
    return true;
  };
  constexpr std::string_view kKey = "\"levels\"";
  if (!take('{')) return false;
  space();
  if (text.substr(at, kKey.size()) != kKey) return false;
  at += kKey.size();
  if (!take(':') || !take('[')) return false;
  names.reserve(static_cast<std::size_t>(std::count(text.begin(), text.end(), '"')) / 2);
  if (!take(']')) {
    for (;;) {
      if (!take('"')) return false;
      const std::size_t begin = at;
      const std::size_t end = text.find('"', begin);
      if (end == std::string_view::npos) return false;
      for (std::size_t i = begin; i < end; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 || c >= 0x7F || c == '\\') return false;
      }
      names.push_back({static_cast<std::uint32_t>(begin), static_cast<std::uint32_t>(end - begin)});
      at = end + 1;
      if (take(']')) break;
      if (!take(',')) return false;
    }
  }
  if (!take('}')) return false;
  space();
  return at == text.size();
}

// Entry indexes by name, for the duplicate check: open addressing over a power of two.
class EntrySet {
 public:
  // Room for `count` entries of `catalogue`, which grows up to them as they are inserted.
  EntrySet(const LevelCatalogue& catalogue, std::size_t count) : catalogue_(catalogue) {
    std::size_t capacity = 16;
    while (capacity < 2 * count) capacity *= 2;
    slots_.assign(capacity, kEmpty);
  }
  // Adds entry `index`; false when an equal entry is there already.
  bool Insert(std::uint32_t index) {
    const std::string_view name = catalogue_.Entry(index);
    std::size_t slot = Hash(name) & (slots_.size() - 1);
    while (slots_[slot] != kEmpty) {
      if (catalogue_.Entry(slots_[slot]) == name) return false;
      slot = (slot + 1) & (slots_.size() - 1);
    }
    slots_[slot] = index;
    return true;
  }

 private:
  static constexpr std::uint32_t kEmpty = static_cast<std::uint32_t>(-1);
  // FNV-1a, folded: cheap for short names, and the table's low bits get the high ones too.
  static std::size_t Hash(std::string_view name) {
    std::uint64_t h = 1469598103934665603ull;
    for (const char c : name) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    return static_cast<std::size_t>(h ^ (h >> 29));
  }
  const LevelCatalogue& catalogue_;
  std::vector<std::uint32_t> slots_;
};

}  // namespace

std::string_view LevelCatalogue::Entry(std::size_t index) const {
  if (index >= size())
    throw std::out_of_range("catalogue entry " + std::to_string(index) + " of " +
                            std::to_string(size()));
  return std::string_view(names).substr(offsets[index], offsets[index + 1] - offsets[index]);
}

LevelCatalogue LoadLevelCatalogue(const fs::path& dir) {
  fs::path catalogue = dir / "catalogue.json";
  const std::string text = ReadPackFile(dir, catalogue, kMaxLevelFileBytes);
  std::vector<Span> spans;           // into `text`, in the usual form
  std::vector<std::string> decoded;  // otherwise
  const bool plain = ScanPlainCatalogue(text, spans);
  if (!plain) {
    CatalogueFile root{};
    try {
      engine::DecodeRecord(
          engine::ParseJson(text, "",
                            {static_cast<std::size_t>(kMaxLevelFileBytes), kMaxJsonDepth}),
          root);
    } catch (const engine::DataError& e) {
      throw LevelPackError(catalogue, e.what());
    }
    if (!root.levels) throw LevelPackError(catalogue, "missing \"levels\"");
    decoded = std::move(*root.levels);
  }
  const std::size_t count = plain ? spans.size() : decoded.size();
  if (count == 0) throw LevelPackError(catalogue, "empty catalogue: it lists no levels");

  LevelCatalogue result;
  result.dir = dir;
  result.names.reserve(plain ? text.size() : 0);
  result.offsets.reserve(count + 1);
  result.offsets.push_back(0);
  EntrySet seen(result, count);
  for (std::size_t i = 0; i < count; ++i) {
    const std::string_view name = plain
                                      ? std::string_view(text).substr(spans[i].begin, spans[i].size)
                                      : std::string_view(decoded[i]);
    if (IsPlainRelative(name) && name.find('\0') == std::string_view::npos) {
      result.names += name;
    } else {
      const fs::path rel =
          fs::path(CheckRelativeName(catalogue, std::string(name), CatalogueEntry(i)));
      result.names += rel.lexically_normal().generic_string();
    }
    result.offsets.push_back(static_cast<std::uint32_t>(result.names.size()));
    if (!seen.Insert(static_cast<std::uint32_t>(i))) {
      throw LevelPackError(catalogue,
                           CatalogueEntry(i) + ": duplicate entry " + Quote(result.Entry(i)));
    }
  }
  return result;
}

LevelData LoadCatalogueLevel(const LevelCatalogue& catalogue, std::size_t index) {
  const fs::path file = catalogue.File(index);
  try {
    // Every level stays inside the pack, symlinked files and sub-folders included.
    return LoadLevel(catalogue.dir, file);
  } catch (const LevelPackError& e) {
    throw LevelPackError(e.file(), e.fault() + " (" + CatalogueEntry(index) + " of " +
                                       (catalogue.dir / "catalogue.json").string() + ")");
  }
}

LevelPack LoadLevelPack(const fs::path& dir) {
  LevelCatalogue catalogue = LoadLevelCatalogue(dir);
  LevelPack pack;
  pack.dir = catalogue.dir;
  pack.levels.reserve(catalogue.size());
  pack.files.reserve(catalogue.size());
  for (std::size_t i = 0; i < catalogue.size(); ++i) {
    pack.levels.push_back(LoadCatalogueLevel(catalogue, i));
    pack.files.push_back(catalogue.File(i));
  }
  return pack;
}
