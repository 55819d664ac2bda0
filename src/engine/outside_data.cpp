/*
 * Reads files, JSON text and line streams under size limits, and turns bad input into DataError or
 * FileError messages. A file read opens the path once, takes fstat data from that descriptor, and
 * passes both through the kind and folder checks before ReadOpened or ReadFileHead asks for bytes.
 * ReadJsonFile feeds the result to ParseJson, which wraps the non-throwing TryParseJson; the key
 * path helpers word the faults that decoders such as DecodeTextMap report. Writing goes the other
 * way, through a temporary file renamed over the target. LineReader stands apart and keeps its
 * state between calls in the stream and one fixed buffer.
 */
#include "engine/outside_data.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <istream>
#include <limits>
#include <utility>

namespace engine {

namespace fs = std::filesystem;

// The base class is built before the members, so the message copies both strings before the moves
// below empty the parameters.
FileError::FileError(fs::path file, std::string fault, bool missing)
    : DataError(file.string() + ": " + fault),
      file_(std::move(file)),
      fault_(std::move(fault)),
      missing_(missing) {}

namespace {

std::string Reason(int error) { return std::strerror(error); }

// Sole owner of a descriptor: -1 means none, so a moved-from or released Fd closes nothing, and a
// throw between open and return still closes the file.
class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(Fd&& other) noexcept : fd_(other.release()) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  // Gives up ownership without closing; WriteFileAtomically uses it to call close itself and see
  // the result.
  int release() { return std::exchange(fd_, -1); }

 private:
  int fd_;
};

const char* FileKind(mode_t mode) {
  if (S_ISDIR(mode)) return "a directory";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  if (S_ISSOCK(mode)) return "a socket";
  return "not a plain file";
}

// Opens for reading without waiting on anything: O_NONBLOCK keeps a FIFO's open from waiting
// for a writer, and what is not a regular file is refused before a byte is read.
Fd OpenForReading(const fs::path& file, struct stat& st) {
  // O_CLOEXEC keeps the descriptor out of programs started by exec, and O_NOCTTY keeps a terminal
  // opened by this path from becoming the controlling one.
  Fd fd(::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
  if (fd.get() < 0) {
    // Copied at once, because building the message can change errno. ENOTDIR counts as missing
    // too: in "cup.json/a" a plain file stands where a folder is needed, so no such file can
    // exist.
    const int error = errno;
    if (error == ENOENT || error == ENOTDIR) throw FileError(file, "no such file", true);
    throw FileError(file, "cannot open: " + Reason(error));
  }
  // Asks the descriptor, not the path, so `st` describes the file that was really opened even if
  // the name now points elsewhere. RequireInside relies on that.
  if (::fstat(fd.get(), &st) != 0) throw FileError(file, "cannot open: " + Reason(errno));
  return fd;
}

void RequireRegular(const fs::path& file, const struct stat& st) {
  if (!S_ISREG(st.st_mode))
    throw FileError(file, std::string("not a regular file (") + FileKind(st.st_mode) + ")");
}

// Resolves links and ".." into an absolute path, or returns an empty path on failure. realpath
// allocates the result itself when given a null buffer, hence the free.
fs::path RealPath(const fs::path& path) {
  char* real = ::realpath(path.c_str(), nullptr);
  if (real == nullptr) return {};
  fs::path out(real);
  std::free(real);
  return out;
}

// Compares text, so both paths must already be resolved by RealPath. The folder itself is not
// within itself.
bool Within(const fs::path& inner, const fs::path& folder) {
  const std::string& a = inner.native();
  const std::string& b = folder.native();
  // The root already ends in the separator, so the test below would look for a slash one place too
  // far.
  if (b == "/") return a.size() > 1 && a[0] == '/';
  // The slash after the prefix matters: for folder "/data/cup" (9 characters), "/data/cup/a" has
  // '/' at index 9 and passes, while "/data/cup2/a" has '2' there and is refused.
  return a.size() > b.size() && a.compare(0, b.size(), b) == 0 && a[b.size()] == '/';
}

// The opened file's real path must lie inside the folder's, and be the file that was opened
// (a link changed between the open and the check is refused, not followed twice).
fs::path RequireInside(const fs::path& folder, const fs::path& file, const struct stat& st) {
  // The folder is resolved as well, since it may itself be reached through a link and would then
  // never match the file's real path.
  const fs::path realFolder = RealPath(folder);
  if (realFolder.empty())
    throw FileError(file, "its folder " + folder.string() + " cannot be found: " + Reason(errno));
  const fs::path real = RealPath(file);
  struct stat again {};
  // Device and inode together identify a file; an inode number alone is unique only within one
  // file system.
  if (real.empty() || ::stat(real.c_str(), &again) != 0 || again.st_dev != st.st_dev ||
      again.st_ino != st.st_ino)
    throw FileError(file, "changed while it was being opened");
  if (!Within(real, realFolder))
    throw FileError(file, "lies outside its folder " + folder.string() + " (it resolves to " +
                              real.string() + ")");
  return real;
}

// Needs `st` from fstat on this same descriptor and a regular file, since st_size says little
// about other kinds. The size check comes first, so a file already too large costs no allocation
// or read.
std::string ReadOpened(const fs::path& file, int fd, const struct stat& st, std::size_t maxBytes) {
  if (static_cast<std::uintmax_t>(st.st_size) > maxBytes)
    throw FileError(file, "larger than " + std::to_string(maxBytes) + " bytes");
  // O_NONBLOCK only kept the open from waiting; reads of a regular file never wait anyway.
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  std::string text;
  // One byte more than the cap: a file that grew since fstat still meets it.
  const std::size_t want = maxBytes + 1;
  // The spare byte lets the end be seen without growing: for a 10-byte file the buffer holds 11,
  // the first read can fill 10 and the next returns 0.
  text.resize(std::min<std::size_t>(want, static_cast<std::size_t>(st.st_size) + 1));
  std::size_t have = 0;
  for (;;) {
    if (have == text.size()) {
      // A full buffer of maxBytes + 1 already proves the file too large, so reading stops and the
      // check after the loop throws.
      if (text.size() >= want) break;
      text.resize(std::min(want, text.size() * 2 + 4096));
    }
    const ssize_t n = ::read(fd, text.data() + have, text.size() - have);
    if (n < 0) {
      // A signal interrupted the call before any byte arrived; nothing is lost by asking again.
      if (errno == EINTR) continue;
      throw FileError(file, "cannot read: " + Reason(errno));
    }
    if (n == 0) break;
    have += static_cast<std::size_t>(n);
  }
  if (have > maxBytes) throw FileError(file, "larger than " + std::to_string(maxBytes) + " bytes");
  text.resize(have);
  return text;
}

// write may accept only part of the data, so what it took is cut from the front and the rest is
// offered again.
void WriteAll(const fs::path& file, int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      throw FileError(file, "cannot write: " + Reason(errno));
    }
    data.remove_prefix(static_cast<std::size_t>(n));
  }
}

}  // namespace

std::string ReadFileCapped(const fs::path& file, std::size_t maxBytes) {
  struct stat st {};
  Fd fd = OpenForReading(file, st);
  RequireRegular(file, st);
  return ReadOpened(file, fd.get(), st, maxBytes);
}

std::string ReadFileInside(const fs::path& folder, const fs::path& file, std::size_t maxBytes) {
  struct stat st {};
  Fd fd = OpenForReading(file, st);
  // Checked before the kind, so a directory or device outside the folder is reported as lying
  // outside.
  RequireInside(folder, file, st);
  RequireRegular(file, st);
  return ReadOpened(file, fd.get(), st, maxBytes);
}

// `size` is the whole file's size even when `bytes` is cut: a 5000-byte file with maxBytes 100
// gives 100 bytes and size 5000.
FileHead ReadFileHead(const fs::path& file, std::size_t maxBytes) {
  struct stat st {};
  Fd fd = OpenForReading(file, st);
  RequireRegular(file, st);
  FileHead head;
  head.size = static_cast<std::uintmax_t>(st.st_size);
  head.bytes.resize(std::min<std::uintmax_t>(head.size, maxBytes));
  std::size_t have = 0;
  while (have < head.bytes.size()) {
    const ssize_t n = ::read(fd.get(), head.bytes.data() + have, head.bytes.size() - have);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw FileError(file, "cannot read: " + Reason(errno));
    if (n == 0) break;
    have += static_cast<std::size_t>(n);
  }
  // Ending short of the size fstat gave is an error, so a returned head holds exactly the smaller
  // of `size` and maxBytes.
  if (have < head.bytes.size()) throw FileError(file, "cannot read: it shrank while being read");
  return head;
}

// The descriptor serves the checks alone and closes on return; the caller gets the resolved path,
// not the one it passed in.
fs::path CheckFileInside(const fs::path& folder, const fs::path& file) {
  struct stat st {};
  Fd fd = OpenForReading(file, st);
  fs::path real = RequireInside(folder, file, st);
  RequireRegular(file, st);
  return real;
}

void WriteFileAtomically(const fs::path& file, std::string_view text) {
  // A bare file name has an empty parent, which stands for the working directory. The temporary
  // file must share the target's folder, as rename cannot move between file systems.
  const fs::path folder = file.parent_path().empty() ? fs::path(".") : file.parent_path();
  // mkostemp overwrites the six X in this string, so afterwards `temp` is the real name that
  // rename and unlink need.
  std::string temp = (folder / ("." + file.filename().string() + ".tmp-XXXXXX")).string();
  Fd fd(::mkostemp(temp.data(), O_CLOEXEC));
  if (fd.get() < 0)
    throw FileError(file, "cannot write: cannot create a temporary file: " + Reason(errno));
  try {
    // mkostemp creates the file readable by its owner alone; fchmod sets the final mode regardless
    // of the umask.
    if (::fchmod(fd.get(), 0644) != 0) throw FileError(file, "cannot write: " + Reason(errno));
    WriteAll(file, fd.get(), text);
    // The data must reach the disk before the rename, or a crash could leave the new name on
    // incomplete contents.
    if (::fsync(fd.get()) != 0) throw FileError(file, "cannot write: " + Reason(errno));
    // Released first so the destructor does not close the same number again, and checked because
    // some file systems report a failed write only at close.
    if (::close(fd.release()) != 0) throw FileError(file, "cannot write: " + Reason(errno));
    if (::rename(temp.c_str(), file.c_str()) != 0)
      throw FileError(file, "cannot write: " + Reason(errno));
  } catch (...) {
    ::unlink(temp.c_str());
    throw;
  }
  // The new file is already in place here, so a folder that cannot be opened or synced raises no
  // error.
  Fd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.get() >= 0) ::fsync(dir.get());  // makes the rename itself durable
}

// --- text ------------------------------------------------------------------------------

std::size_t InvalidUtf8At(std::string_view text) {
  // Plain char may be signed, which would make bytes from 0x80 up negative and break the range
  // tests.
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t n = text.size();
  std::size_t i = 0;
  while (i < n) {
    const unsigned char c = s[i];
    if (c < 0x80) {
      ++i;
      continue;
    }
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
    // 0xC0 and 0xC1 could only begin overlong forms of ASCII, so two-byte sequences start at 0xC2.
    if (c >= 0xC2 && c <= 0xDF) {
      length = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
      length = 3;
      if (c == 0xE0) low = 0xA0;   // no overlong forms
      if (c == 0xED) high = 0x9F;  // no surrogates
    } else if (c >= 0xF0 && c <= 0xF4) {
      length = 4;
      if (c == 0xF0) low = 0x90;
      if (c == 0xF4) high = 0x8F;  // nothing past U+10FFFF
    } else {
      // A continuation byte with no lead before it, or a byte that UTF-8 never uses.
      return i;
    }
    // The length test comes first and keeps s[i + 1] in bounds. The offset returned is the lead
    // byte's: 'a' followed by E2 82 gives 1, as three bytes are needed and two remain.
    if (i + length > n || s[i + 1] < low || s[i + 1] > high) return i;
    for (std::size_t k = 2; k < length; ++k)
      if ((s[i + k] & 0xC0) != 0x80) return i;
    i += length;
  }
  return std::string_view::npos;
}

// Reports whichever fault comes first. InvalidUtf8At accepts NUL as ASCII, so NUL is searched for
// separately; when the rest is valid it returns npos, the largest value, and the NUL wins.
std::string TextFault(std::string_view text) {
  if (const std::size_t nul = text.find('\0'); nul != std::string_view::npos)
    if (nul < InvalidUtf8At(text)) return "a NUL byte at offset " + std::to_string(nul);
  const std::size_t bad = InvalidUtf8At(text);
  if (bad == std::string_view::npos) return {};
  static constexpr char kHex[] = "0123456789ABCDEF";
  const auto byte = static_cast<unsigned char>(text[bad]);
  // The high and low four bits pick one hex digit each: 0xFE gives 'F' (15) and 'E' (14).
  return std::string("byte 0x") + kHex[byte >> 4] + kHex[byte & 15] + " at offset " +
         std::to_string(bad) + " is not UTF-8";
}

// --- JSON ------------------------------------------------------------------------------

namespace {

// Takes a syntax error's message without the JSON library throwing it: a SAX pass that builds
// nothing (the library's parser keeps its own depth on the heap, so any nesting is fine).
struct SyntaxError final : nlohmann::json_sax<DataJson> {
  // Stays empty unless parse_error runs; the other callbacks return true just to keep the pass
  // going.
  std::string message;
  bool null() override { return true; }
  bool boolean(bool) override { return true; }
  bool number_integer(number_integer_t) override { return true; }
  bool number_unsigned(number_unsigned_t) override { return true; }
  bool number_float(number_float_t, const string_t&) override { return true; }
  bool string(string_t&) override { return true; }
  bool binary(binary_t&) override { return true; }
  bool start_object(std::size_t) override { return true; }
  bool key(string_t&) override { return true; }
  bool end_object() override { return true; }
  bool start_array(std::size_t) override { return true; }
  bool end_array() override { return true; }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) override {
    message = e.what();
    return false;
  }
};

}  // namespace

// The size and NUL refusals return before `out` is touched; a depth or syntax fault leaves it
// null.
bool TryParseJson(std::string_view text, JsonLimits limits, DataJson& out, std::string& error) {
  if (text.size() > limits.maxBytes) {
    error = "longer than " + std::to_string(limits.maxBytes) + " bytes";
    return false;
  }
  if (const std::size_t nul = text.find('\0'); nul != std::string_view::npos) {
    error = "not valid JSON: a NUL byte at offset " + std::to_string(nul);
    return false;
  }
  const int maxDepth = limits.maxDepth;
  bool tooDeep = false;
  try {
    // The depth is checked while parsing, so a hostile document is never built (the JSON
    // library crashes copying or destroying very deep ones): past it the callback stops the
    // parse. Errors are not thrown (a refused line costs no exception inside the library).
    out = DataJson::parse(
        text,
        [maxDepth, &tooDeep](int depth, DataJson::parse_event_t event, DataJson&) {
          // `depth` counts the containers already open, so the top-level one arrives with 0. With
          // maxDepth 1, "[[1]]" passes its outer list at 0 and stops at the inner one at 1.
          if ((event == DataJson::parse_event_t::object_start ||
               event == DataJson::parse_event_t::array_start) &&
              depth >= maxDepth) {
            // The flag carries the reason; the exception only unwinds the parser, which is why its
            // text is empty and its handler does nothing.
            tooDeep = true;
            throw DataError("");
          }
          return true;
        },
        /*allow_exceptions=*/false);
  } catch (const DataError&) {
  } catch (const nlohmann::json::exception& e) {
    error = std::string("not valid JSON: ") + e.what();
    return false;
  }
  if (tooDeep) {
    out = nullptr;
    error = "nested more than " + std::to_string(maxDepth) +
            (maxDepth == 1 ? " level deep" : " levels deep");
    return false;
  }
  // With exceptions off, the library marks a syntax error by returning a discarded value.
  if (!out.is_discarded()) return true;
  out = nullptr;
  SyntaxError syntax;
  // The second pass runs only for text that already failed, to obtain the message the first pass
  // did not give.
  DataJson::sax_parse(text, &syntax);
  error =
      "not valid JSON: " + (syntax.message.empty() ? std::string("syntax error") : syntax.message);
  return false;
}

DataJson ParseJson(std::string_view text, std::string_view where, JsonLimits limits) {
  DataJson out;
  std::string error;
  if (!TryParseJson(text, limits, out, error))
    throw DataError((where.empty() ? std::string() : std::string(where) + ": ") + error);
  return out;
}

DataJson ReadJsonFile(const fs::path& file, JsonLimits limits) {
  // A file over the cap fails in the read as a FileError, before the parser's own length check.
  return ParseJson(ReadFileCapped(file, limits.maxBytes), file.string(), limits);
}

namespace {
// A template because the sorted and the ordered JSON are distinct types; the default branch takes
// kinds that JSON text cannot express, such as binary.
template <class J>
const char* KindOf(const J& value) {
  switch (value.type()) {
    case J::value_t::null:
      return "null";
    case J::value_t::object:
      return "an object";
    case J::value_t::array:
      return "a list";
    case J::value_t::string:
      return "text";
    case J::value_t::boolean:
      return "true or false";
    case J::value_t::number_integer:
    case J::value_t::number_unsigned:
    case J::value_t::number_float:
      return "a number";
    default:
      return "an unusable value";
  }
}
}  // namespace

const char* JsonKind(const nlohmann::json& value) { return KindOf(value); }
const char* JsonKind(const DataJson& value) { return KindOf(value); }

std::string JsonKeyPath(const std::string& path, std::string_view key) {
  if (path.empty()) return std::string(key);
  std::string out = path;
  out += '.';
  out += key;
  return out;
}

std::string JsonKeyPath(const std::string& path, std::size_t index) {
  return path + "[" + std::to_string(index) + "]";
}

std::string JsonFault(std::string_view where, const std::string& path, std::string_view what) {
  std::string out(where);
  out += ": ";
  if (!path.empty()) out += "key \"" + path + "\": ";
  out += what;
  return out;
}

// The result is ordered by key, not by place in the document. The first value that is not text
// throws, so no partial map is returned; an empty object gives an empty map.
std::map<std::string, std::string> DecodeTextMap(const DataJson& document, std::string_view where) {
  if (!document.is_object())
    throw DataError(
        JsonFault(where, "",
                  std::string("expected a JSON object of key -> text, got ") + JsonKind(document)));
  std::map<std::string, std::string> values;
  for (auto it = document.begin(); it != document.end(); ++it) {
    if (!it.value().is_string())
      throw DataError(
          JsonFault(where, it.key(), std::string("expected text, got ") + JsonKind(it.value())));
    values.emplace(it.key(), it.value().get<std::string>());
  }
  return values;
}

// --- streams ---------------------------------------------------------------------------

struct LineReader::FdInput : std::streambuf {
  // The descriptor stays the caller's: nothing here closes it.
  explicit FdInput(int fd) : fd(fd), stream(this) {}
  // Called when the chunk is used up. It returns after one successful read, however short, so a
  // line typed at a terminal is not held back until 64 KiB have arrived.
  int_type underflow() override {
    for (;;) {
      const ssize_t n = ::read(fd, chunk, sizeof chunk);
      if (n < 0 && errno == EINTR) continue;
      // A read error ends the input just as end of file does.
      if (n <= 0) return traits_type::eof();
      setg(chunk, chunk, chunk + n);
      return traits_type::to_int_type(chunk[0]);
    }
  }
  int fd;
  char chunk[64 * 1024];
  std::istream stream;
};

// The two extra places hold one character past the limit, which reveals an overlong line, and the
// terminator getline writes.
LineReader::LineReader(std::istream& in, std::size_t maxBytes)
    : in_(in), maxBytes_(maxBytes), buffer_(maxBytes + 2, '\0') {}

// `owned_` must stay declared before `in_`: members are built in declaration order, and `in_`
// refers to the stream inside it.
LineReader::LineReader(int fd, std::size_t maxBytes)
    : owned_(std::make_unique<FdInput>(fd)),
      in_(owned_->stream),
      maxBytes_(maxBytes),
      buffer_(maxBytes + 2, '\0') {}

// Defined here because unique_ptr can delete FdInput only where that type is complete.
LineReader::~LineReader() = default;

LineReader::Result LineReader::Next(std::string& line) {
  line.clear();
  // Once the end has been met the stream is no longer good, so later calls keep returning End.
  if (!in_.good()) return Result::End;
  // getline stores at most maxBytes + 1 characters: one more than a line may have.
  in_.getline(buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
  const auto read = static_cast<std::size_t>(in_.gcount());
  if (in_.eof()) {
    if (read == 0) return Result::End;
    // With a limit of 4, a final "abcde" without a newline fills 5 places and meets the end, so it
    // is caught here and not by the fail branch.
    if (read > maxBytes_) return Result::Overlong;
    line.assign(buffer_.data(), read);  // a last line without its newline
    return Result::Line;
  }
  if (in_.fail()) {
    // The buffer filled before a newline: skip the rest of the line without storing it.
    in_.clear();
    // ignore does nothing on a failed stream, hence the clear before it. The maximum count means
    // no limit, so it stops only after the newline or at the end of input.
    in_.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
    return Result::Overlong;
  }
  const std::size_t length = read - 1;  // the newline was read, not stored
  // A line exactly one byte over the limit fits the buffer with its newline consumed: at limit 4,
  // "abcde" reads 6 and has length 5. Nothing is left to skip.
  if (length > maxBytes_) return Result::Overlong;
  line.assign(buffer_.data(), length);
  return Result::Line;
}

}  // namespace engine
