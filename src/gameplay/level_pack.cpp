#include "gameplay/level_pack.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <string_view>
#include <system_error>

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

// Reads a whole regular file of at most `cap` bytes. The cap is checked on what is read, not
// only on the size the file system reports, so a file that grows while read is still capped.
std::string ReadCapped(const fs::path& file, std::uintmax_t cap) {
  std::error_code ec;
  fs::file_status st = fs::status(file, ec);
  if (ec || !fs::exists(st)) throw LevelPackError(file, "file not found");
  if (!fs::is_regular_file(st)) throw LevelPackError(file, "not a regular file");
  std::uintmax_t size = fs::file_size(file, ec);
  if (!ec && size > cap) {
    throw LevelPackError(file, "file too large (" + std::to_string(size) + " bytes, limit " +
                                   std::to_string(cap) + ")");
  }
  std::ifstream in(file, std::ios::binary);
  if (!in) throw LevelPackError(file, "cannot open file: " + std::string(std::strerror(errno)));
  std::string text;
  char buf[16384];
  while (in.read(buf, sizeof buf), in.gcount() > 0) {
    text.append(buf, static_cast<std::size_t>(in.gcount()));
    if (text.size() > cap) {
      throw LevelPackError(file, "file too large (more than " + std::to_string(cap) + " bytes)");
    }
  }
  if (in.bad()) throw LevelPackError(file, "cannot read file");
  return text;
}

// Nesting depth of a JSON text, counted before parsing so that a hostile document is never
// built (deep documents crash the JSON library when copied or destroyed).
void CheckDepth(const fs::path& file, std::string_view text) {
  int depth = 0;
  bool inString = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (inString) {
      if (c == '\\') {
        ++i;
      } else if (c == '"') {
        inString = false;
      }
    } else if (c == '"') {
      inString = true;
    } else if (c == '{' || c == '[') {
      if (++depth > kMaxJsonDepth) {
        throw LevelPackError(
            file, "bad JSON: nested too deeply (limit " + std::to_string(kMaxJsonDepth) + ")");
      }
    } else if (c == '}' || c == ']') {
      --depth;
    }
  }
}

json ParseJsonFile(const fs::path& file, std::uintmax_t cap) {
  std::string text = ReadCapped(file, cap);
  CheckDepth(file, text);
  try {
    return json::parse(text);
  } catch (const json::exception& e) {
    throw LevelPackError(file, std::string("bad JSON: ") + e.what());
  }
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
    text = ReadCapped(picture, kMaxPictureBytes);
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

const json& Member(const fs::path& file, const json& object, const char* key,
                   const std::string& where) {
  auto it = object.find(key);
  if (it == object.end()) throw LevelPackError(file, "missing " + Quote(key) + where);
  return *it;
}

float ReadFloat(const fs::path& file, const json& value, const std::string& what) {
  if (!value.is_number()) throw LevelPackError(file, what + " is not a number");
  float f = static_cast<float>(value.get<double>());
  if (!std::isfinite(f)) throw LevelPackError(file, what + " is not a finite number");
  return f;
}

void CheckSpriteSize(const fs::path& file, const engine::Sprite& sprite, const std::string& what) {
  if (!std::isfinite(sprite.width) || !std::isfinite(sprite.height) || sprite.width <= 0 ||
      sprite.height <= 0) {
    throw LevelPackError(file, what + " needs a positive, finite width and height");
  }
}

engine::Sprite ReadSprite(const fs::path& file, const fs::path& folder, const json& root,
                          const char* key, const std::string& what) {
  const json& j = Member(file, root, key, "");
  if (!j.is_object()) throw LevelPackError(file, Quote(key) + " must be an object");
  const json& name = Member(file, j, "name", " in " + Quote(key));
  if (!name.is_string()) throw LevelPackError(file, Quote(key) + ".name must be a string");
  engine::Sprite sprite;
  fs::path picture = folder / CheckRelativeName(file, name.get<std::string>(), what);
  sprite.name = picture.lexically_normal().string();
  sprite.width =
      ReadFloat(file, Member(file, j, "width", " in " + Quote(key)), Quote(key) + ".width");
  sprite.height =
      ReadFloat(file, Member(file, j, "height", " in " + Quote(key)), Quote(key) + ".height");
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
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  std::string text(buf, r.ptr);
  double back = 0;
  std::from_chars(text.data(), text.data() + text.size(), back);
  if (static_cast<float>(back) != v) {
    r = std::to_chars(buf, buf + sizeof buf, static_cast<double>(v));
    text.assign(buf, r.ptr);
  }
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

void WriteAll(int fd, std::string_view data) {
  while (!data.empty()) {
    ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      throw std::system_error(errno, std::generic_category(), "write");
    }
    data.remove_prefix(static_cast<std::size_t>(n));
  }
}

// Temporary file beside the target, flushed to disk, then renamed over it: readers see the
// old file or the new one, never a part.
void WriteAtomically(const fs::path& file, const std::string& text) {
  fs::path folder = file.parent_path().empty() ? fs::path(".") : file.parent_path();
  std::string tmpl = (folder / ("." + file.filename().string() + ".tmp-XXXXXX")).string();
  int fd = ::mkstemp(tmpl.data());
  if (fd < 0) {
    throw LevelPackError(
        file, "cannot save: cannot create a temporary file: " + std::string(std::strerror(errno)));
  }
  try {
    if (::fchmod(fd, 0644) != 0) throw std::system_error(errno, std::generic_category(), "chmod");
    WriteAll(fd, text);
    if (::fsync(fd) != 0) throw std::system_error(errno, std::generic_category(), "fsync");
    int rc = ::close(fd);
    fd = -1;
    if (rc != 0) throw std::system_error(errno, std::generic_category(), "close");
    if (::rename(tmpl.c_str(), file.c_str()) != 0) {
      throw std::system_error(errno, std::generic_category(), "rename");
    }
  } catch (const std::system_error& e) {
    if (fd >= 0) ::close(fd);
    ::unlink(tmpl.c_str());
    throw LevelPackError(file, std::string("cannot save: ") + e.what());
  }
  int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
  if (dirFd >= 0) {
    ::fsync(dirFd);  // the rename is done; this only hurries it to disk
    ::close(dirFd);
  }
}

}  // namespace

LevelData LoadLevelFile(const fs::path& file) {
  json root = ParseJsonFile(file, kMaxLevelFileBytes);
  if (!root.is_object()) throw LevelPackError(file, "a level file must be a JSON object");
  fs::path folder = fs::absolute(file).parent_path();
  LevelData level;
  try {
    level.questionSprite = ReadSprite(file, folder, root, "questionSprite", "question picture");
    level.answerSprite = ReadSprite(file, folder, root, "answerSprite", "answer picture");
    auto it = root.find("positions");
    if (it == root.end()) throw LevelPackError(file, "no positions (missing \"positions\")");
    if (!it->is_array()) throw LevelPackError(file, "\"positions\" must be a list");
    for (std::size_t i = 0; i < it->size(); ++i) {
      const json& p = (*it)[i];
      std::string what = "position " + std::to_string(i);
      if (!p.is_object()) throw LevelPackError(file, what + " must be an object {x, y}");
      level.positions.push_back(
          {ReadFloat(file, Member(file, p, "x", " in " + what), what + ".x"),
           ReadFloat(file, Member(file, p, "y", " in " + what), what + ".y")});
    }
  } catch (const json::exception& e) {
    throw LevelPackError(file, std::string("bad level data: ") + e.what());
  }
  CheckPositions(file, level);
  CheckPicture(file, level.questionSprite.name, "question picture");
  CheckPicture(file, level.answerSprite.name, "answer picture");
  return level;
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

LevelPack LoadLevelPack(const fs::path& dir) {
  fs::path catalogue = dir / "catalogue.json";
  json root = ParseJsonFile(catalogue, kMaxLevelFileBytes);
  if (!root.is_object()) throw LevelPackError(catalogue, "the catalogue must be a JSON object");
  auto it = root.find("levels");
  if (it == root.end()) throw LevelPackError(catalogue, "missing \"levels\"");
  if (!it->is_array()) throw LevelPackError(catalogue, "\"levels\" must be a list of file names");
  if (it->empty()) throw LevelPackError(catalogue, "empty catalogue: it lists no levels");

  LevelPack pack;
  pack.dir = dir;
  std::set<fs::path> seen;
  for (std::size_t i = 0; i < it->size(); ++i) {
    const json& entry = (*it)[i];
    std::string where = "catalogue entry " + std::to_string(i);
    if (!entry.is_string()) throw LevelPackError(catalogue, where + " is not a file name");
    fs::path rel =
        fs::path(CheckRelativeName(catalogue, entry.get<std::string>(), where)).lexically_normal();
    if (!seen.insert(rel).second) {
      throw LevelPackError(catalogue, where + ": duplicate entry " + Quote(rel.generic_string()));
    }
    fs::path file = dir / rel;
    try {
      pack.levels.push_back(LoadLevelFile(file));
    } catch (const LevelPackError& e) {
      throw LevelPackError(e.file(), e.fault() + " (" + where + " of " + catalogue.string() + ")");
    }
    pack.files.push_back(file);
  }
  return pack;
}
