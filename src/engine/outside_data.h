// Reading data that comes from outside the program: files of a level pack, pictures, the
// data directory and the cache, JSON documents, lines on a stream. Everything here is
// bounded before it is read, and every refusal is a DataError whose message names the file
// (or document) and, for JSON, the key path:
//
//   levels/cup.json: key "positions[3].x": expected a number, got text
//
// Files are opened without following the caller into a wait: a FIFO, a device or a
// directory is refused at once (opened non-blocking, checked with fstat before any read).
// A file "inside its folder" must also resolve, symlinks and all, to a place inside the
// folder's own real path; the check is made on the file that was opened, so a link swapped
// in between cannot slip past it, and nothing of a refused file is ever read.
//
// JSON kinds are named one way everywhere (JsonKind): "an object", "a list", "text", "a
// number", "true or false", "null".
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <string_view>

namespace engine {

// Outside data that cannot be used. The message says where and why.
struct DataError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// A file that cannot be opened or read (missing, refused, unreadable, too large). `fault()`
// is the message without the file's name in front.
struct FileError : DataError {
  FileError(std::filesystem::path file, std::string fault, bool missing = false);
  const std::filesystem::path& file() const { return file_; }
  const std::string& fault() const { return fault_; }
  bool missing() const { return missing_; }  // no such file (nothing else is wrong)

 private:
  std::filesystem::path file_;
  std::string fault_;
  bool missing_ = false;
};

// --- files -----------------------------------------------------------------------------

// Reads a whole regular file of at most `maxBytes` bytes (at most maxBytes + 1 are ever
// read, so a file that grows meanwhile is still capped). Symlinks are followed. Throws
// FileError: "no such file", "not a regular file (a FIFO)", "larger than N bytes", ...
std::string ReadFileCapped(const std::filesystem::path& file, std::size_t maxBytes);

// The same for a file that must stay inside `folder`: `file` is a path under it (relative
// paths are taken from the working directory, as usual). Its real path, after resolving
// every symlink, must lie inside the folder's real path; symlinks that resolve inside are
// fine. Throws FileError "lies outside <folder>" otherwise, without reading anything.
std::string ReadFileInside(const std::filesystem::path& folder, const std::filesystem::path& file,
                           std::size_t maxBytes);

// The first `maxBytes` bytes of a regular file (all of it when shorter) and the file's size,
// for formats read by their header. Refuses what ReadFileCapped refuses, bar the size.
struct FileHead {
  std::string bytes;
  std::uintmax_t size = 0;
};
FileHead ReadFileHead(const std::filesystem::path& file, std::size_t maxBytes);

// Checks, without reading, that `file` is a regular file inside `folder` (as ReadFileInside
// would); returns its real path. For files that another library opens by name.
std::filesystem::path CheckFileInside(const std::filesystem::path& folder,
                                      const std::filesystem::path& file);

// Replaces `file` with `text` so that a crash or a failure at any moment leaves the old file
// or the new one, never a mix: a temporary file in the same directory, fsync, rename over the
// old one, fsync of the directory. A failure removes the temporary file, leaves the old one as
// it was and throws FileError "cannot write: <the system's reason>".
void WriteFileAtomically(const std::filesystem::path& file, std::string_view text);

// --- text ------------------------------------------------------------------------------

// The offset of the first byte of `text` that does not begin a well-formed UTF-8 sequence
// (overlong forms, surrogates and code points past U+10FFFF are not well formed), or npos
// when the whole text is UTF-8. Outside text is checked with it before it reaches the JSON
// library, whose serializer throws on the first bad byte.
std::size_t InvalidUtf8At(std::string_view text);

// "" when `text` is UTF-8 without NUL bytes; else the fault for a message, "byte 0xFE at
// offset 7 is not UTF-8" or "a NUL byte at offset 3".
std::string TextFault(std::string_view text);

// --- JSON ------------------------------------------------------------------------------

using DataJson = nlohmann::ordered_json;

struct JsonLimits {
  std::size_t maxBytes = 1 << 20;
  int maxDepth = 64;  // containers inside one another; the top-level object or list is 1
};

// Parses outside text within the limits: a longer text, a deeper nesting or text that is not
// JSON is a DataError naming `where` ("<where>: nested more than 64 levels deep"). Every
// exception of the JSON library is caught, not only parse errors. A NUL byte anywhere makes
// the text invalid (the JSON library would end the document there and ignore the rest).
DataJson ParseJson(std::string_view text, std::string_view where, JsonLimits limits = {});

// The same without throwing: false with `error` set to what ParseJson's message says after
// "<where>: " (for callers that refuse bad text often, such as a line protocol).
bool TryParseJson(std::string_view text, JsonLimits limits, DataJson& out, std::string& error);

// A file read with ReadFileCapped (cap: limits.maxBytes) and parsed with ParseJson; errors
// name the file.
DataJson ReadJsonFile(const std::filesystem::path& file, JsonLimits limits = {});

// "an object", "a list", "text", "a number", "true or false", "null".
const char* JsonKind(const nlohmann::json& value);
const char* JsonKind(const DataJson& value);

// "positions" + 3 -> "positions[3]"; "gate" + "ramSize" -> "gate.ramSize"; "" + "a" -> "a".
std::string JsonKeyPath(const std::string& path, std::string_view key);
std::string JsonKeyPath(const std::string& path, std::size_t index);

// "<where>: key \"<path>\": <what>" (no key part for an empty path): how every decoder
// words a fault in a document.
std::string JsonFault(std::string_view where, const std::string& path, std::string_view what);

// A flat document, an object whose every value is text (key -> value):
// "<where>: expected a JSON object of key -> text, got a list", "<where>: key \"n\": expected
// text, got a number".
std::map<std::string, std::string> DecodeTextMap(const DataJson& document, std::string_view where);

// --- streams ---------------------------------------------------------------------------

// Reads lines of at most `maxBytes` bytes (the newline not counted) from a stream. An
// overlong line is read no further than the limit: the rest is skipped up to its newline
// without being stored, so memory stays at about the limit however long the line is.
class LineReader {
 public:
  enum class Result { Line, Overlong, End };

  LineReader(std::istream& in, std::size_t maxBytes);
  // Reads the file descriptor through a buffer of its own (each read takes what is there, so
  // a pipe or a terminal is served line by line). For standard input: std::cin, tied to C's
  // stdio, reads a character at a time.
  LineReader(int fd, std::size_t maxBytes);
  ~LineReader();
  LineReader(const LineReader&) = delete;
  LineReader& operator=(const LineReader&) = delete;

  // The next line into `line` (without its newline). Overlong: `line` is empty and the
  // line has been skipped whole; End: no more input.
  Result Next(std::string& line);

  std::size_t maxBytes() const { return maxBytes_; }

 private:
  struct FdInput;
  std::unique_ptr<FdInput> owned_;
  std::istream& in_;
  std::size_t maxBytes_;
  std::string buffer_;
};

}  // namespace engine
