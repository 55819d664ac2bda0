// The outside-data toolkit: bounded, non-blocking file reads, files kept inside their folder,
// atomic writes, bounded JSON with one wording, and bounded line reading.
#include "engine/outside_data.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/file_size_limit.h"
#include "engine/json_record.h"

namespace outside_data_test {

struct Point {
  double x = 0, y = 0;
};
ONESTROKE_RECORD(Point, x, y)

struct Markers {
  // A list of records, so that an error inside one has to name both the key and the index.
  std::vector<Point> markers;
};
ONESTROKE_RECORD(Markers, markers)

}  // namespace outside_data_test

namespace {

namespace fs = std::filesystem;

// A fresh folder for each test or case, deleted with all its content when the object goes; paths
// into it are of no use after that.
class TempDir {
 public:
  TempDir() {
    std::string tmpl = (fs::temp_directory_path() / "onestroke-outside-XXXXXX").string();
    // mkdtemp writes the unique name over the X's, which is why it gets the string's own buffer.
    path_ = ::mkdtemp(tmpl.data());
  }
  // remove_all deletes symbolic links themselves and does not follow them, so the targets outside
  // the folder, such as /etc/passwd, stay.
  ~TempDir() { fs::remove_all(path_); }
  const fs::path& path() const { return path_; }
  fs::path operator/(const fs::path& p) const { return path_ / p; }

 private:
  fs::path path_;
};

// Makes missing parent folders first, so a case can name pack/ten straight away. The stream is a
// temporary that closes at the end of its statement, so the text is in the file before the caller
// reads it.
void Write(const fs::path& file, const std::string& text) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << text;
}

// Turns a refusal into its message. Only DataError is caught: an exception of another type escapes
// and fails the test, so it cannot pass for a worded refusal.
std::string ErrorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const engine::DataError& e) {
    return e.what();
  }
  return "(no error)";
}

// Each case sets up a folder and reads one file from it, inside its folder or not.
struct ReadCase {
  const char* name;
  std::function<fs::path(const fs::path& dir)> setUp;  // returns the file to read
  bool inside;                                         // ReadFileInside(dir/pack, ...)
  const char* error;                                   // empty: read fine
};

TEST(OutsideDataFiles, RefusalsNameTheFileAndNeverWait) {
  const ReadCase cases[] = {
      {"AtTheCap",
       [](const fs::path& d) {
         // Ten bytes is exactly the cap the loop below passes, and is accepted; the next case has
         // one byte more and is refused.
         Write(d / "pack/ten", std::string(10, 'a'));
         return d / "pack/ten";
       },
       false, ""},
      {"OverTheCap",
       [](const fs::path& d) {
         Write(d / "pack/eleven", std::string(11, 'a'));
         return d / "pack/eleven";
       },
       false, "larger than 10 bytes"},
      {"Missing", [](const fs::path& d) { return d / "pack/gone"; }, false, "no such file"},
      {"Fifo",
       [](const fs::path& d) {
         // mkfifo makes no parent folders, so pack must exist first. Nobody opens the FIFO for
         // writing, so an ordinary blocking open for reading would hang here.
         fs::create_directories(d / "pack");
         ::mkfifo((d / "pack/fifo").c_str(), 0600);
         return d / "pack/fifo";
       },
       false, "not a regular file (a FIFO)"},
      {"FifoInside",
       [](const fs::path& d) {
         fs::create_directories(d / "pack");
         ::mkfifo((d / "pack/fifo").c_str(), 0600);
         return d / "pack/fifo";
       },
       true, "not a regular file (a FIFO)"},
      {"Directory",
       [](const fs::path& d) {
         fs::create_directories(d / "pack/sub");
         return d / "pack/sub";
       },
       false, "not a regular file (a directory)"},
      {"Device", [](const fs::path&) { return fs::path("/dev/zero"); }, false,
       "not a regular file (a device)"},
      {"SymlinkInside",
       [](const fs::path& d) {
         // The link's target is relative and resolves from the link's own folder, to pack/real, so
         // a link as such is no reason to refuse.
         Write(d / "pack/real", "inside");
         fs::create_symlink("real", d / "pack/link");
         return d / "pack/link";
       },
       true, ""},
      {"SymlinkOutside",
       [](const fs::path& d) {
         // Six bytes are under the cap, so size cannot be what refuses this file. The word is also
         // what the loop looks for in the message, to see that no content leaks into it.
         Write(d / "secret", "SECRET");
         fs::create_directories(d / "pack");
         fs::create_symlink(d / "secret", d / "pack/link");
         return d / "pack/link";
       },
       true, "lies outside its folder"},
      {"SymlinkToPasswd",
       [](const fs::path& d) {
         fs::create_directories(d / "pack");
         fs::create_symlink("/etc/passwd", d / "pack/passwd");
         return d / "pack/passwd";
       },
       true, "lies outside its folder"},
      {"SymlinkedFolderOutside",
       [](const fs::path& d) {
         Write(d / "elsewhere/file", "SECRET");
         fs::create_directories(d / "pack");
         // Here the file itself is an ordinary one and only a folder on the way is a link, so
         // looking at the last part of the path alone would let it through.
         fs::create_symlink(d / "elsewhere", d / "pack/sub");
         return d / "pack/sub/file";
       },
       true, "lies outside its folder"},
      {"ClimbsOut",
       [](const fs::path& d) {
         Write(d / "secret", "SECRET");
         fs::create_directories(d / "pack");
         // No link at all: the path begins with the pack folder as text and leaves it through
         // "..", so comparing prefixes of the unresolved path would accept it.
         return d / "pack/../secret";
       },
       true, "lies outside its folder"},
  };
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const fs::path file = c.setUp(dir.path());
    if (std::string_view(c.name).starts_with("Fifo") && !fs::is_fifo(file)) continue;  // none here
    const auto start = std::chrono::steady_clock::now();
    std::string text;
    const std::string error = ErrorOf([&] {
      text = c.inside ? engine::ReadFileInside(dir / "pack", file, 10)
                      : engine::ReadFileCapped(file, 10);
    });
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 2.0);
    if (*c.error == 0) {
      EXPECT_EQ(error, "(no error)");
      EXPECT_FALSE(text.empty());
      continue;
    }
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
    // Searching backwards from position 0 can only match at the start, so this means "begins
    // with". The file is named as the caller spelled it, with ".." and links unresolved.
    EXPECT_EQ(error.rfind(file.string() + ": ", 0), 0u) << error;
    EXPECT_EQ(error.find("SECRET"), std::string::npos) << error;
    EXPECT_EQ(error.find("root:"), std::string::npos) << error;
  }
}

using testutil::FileSizeLimit;

TEST(OutsideDataFiles, AHeaderIsReadFromTheFrontOfARegularFileOnly) {
  TempDir dir;
  Write(dir / "clip.wav", "RIFF" + std::string(96, 'd'));
  // Unlike a capped read, a longer file is no error here: 10 of the 100 bytes come back, and size
  // still tells the full length.
  const engine::FileHead head = engine::ReadFileHead(dir / "clip.wav", 10);
  EXPECT_EQ(head.bytes, "RIFF" + std::string(6, 'd'));
  EXPECT_EQ(head.size, 100u);
  ASSERT_EQ(::mkfifo((dir / "fifo.wav").c_str(), 0600), 0);
  if (!fs::is_fifo(dir / "fifo.wav")) GTEST_SKIP() << "this platform's file system has no FIFOs";
  EXPECT_NE(ErrorOf([&] { engine::ReadFileHead(dir / "fifo.wav", 10); }).find("(a FIFO)"),
            std::string::npos);
}

TEST(OutsideDataFiles, AnAtomicWriteReplacesWholeOrLeavesTheOldFile) {
  if (!FileSizeLimit::Enforced()) GTEST_SKIP() << "this platform enforces no file size limit";
  TempDir dir;
  const fs::path file = dir / "state.json";
  engine::WriteFileAtomically(file, "old");
  EXPECT_EQ(engine::ReadFileCapped(file, 100), "old");
  {
    // The 64 new bytes cannot fit under 8, so the write fails part-way. The block ends the limit
    // before the later write, which has to succeed.
    FileSizeLimit limit(8);
    const std::string error =
        ErrorOf([&] { engine::WriteFileAtomically(file, std::string(64, 'n')); });
    EXPECT_NE(error.find(file.string() + ": cannot write: "), std::string::npos) << error;
  }
  EXPECT_EQ(engine::ReadFileCapped(file, 100), "old");
  // Counts the folder's entries: state.json must be the only one.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1)
      << "the temporary file is gone";
  engine::WriteFileAtomically(file, "new");
  EXPECT_EQ(engine::ReadFileCapped(file, 100), "new");
  // A file made by mkstemp is readable by its owner alone and keeps that mode through a rename;
  // the finished file must be readable by others too.
  EXPECT_EQ(fs::status(file).permissions() & fs::perms::others_read, fs::perms::others_read);
}

TEST(OutsideDataJson, LimitsKindsAndKeyPathsAreWordedOneWay) {
  struct Case {
    std::string text;
    engine::JsonLimits limits;
    std::string error;
  };
  // The limits are bytes, then depth. The 100000 brackets stay under 1 << 20 bytes, so only the
  // depth limit can refuse them. The long text comes to 109 bytes at depth 1, so there only the
  // 50-byte limit can.
  const Case cases[] = {
      {"[[[]]]", {100, 3}, ""},
      {"[[[[]]]]", {100, 3}, "cup.json: nested more than 3 levels deep"},
      {std::string(100000, '['), {1 << 20, 64}, "cup.json: nested more than 64 levels deep"},
      {"{\"a\": \"" + std::string(100, 'x') + "\"}", {50, 8}, "cup.json: longer than 50 bytes"},
      {"{\"a\": ", {}, "cup.json: not valid JSON: "},
      {"1e999", {}, "cup.json: not valid JSON: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 40));
    const std::string error = ErrorOf([&] { engine::ParseJson(c.text, "cup.json", c.limits); });
    if (c.error.empty()) {
      EXPECT_EQ(error, "(no error)");
    } else {
      // Only the beginning is compared, because the parser's own detail follows "not valid JSON:
      // ".
      EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
    }
  }
  const char* kinds[][2] = {{"{}", "an object"}, {"[]", "a list"},          {"\"t\"", "text"},
                            {"1.5", "a number"}, {"true", "true or false"}, {"null", "null"}};
  for (const auto& [text, kind] : kinds) {
    EXPECT_STREQ(engine::JsonKind(engine::ParseJson(text, "k")), kind);
    EXPECT_STREQ(engine::JsonKind(nlohmann::json::parse(text)), kind);
  }
  outside_data_test::Markers markers;
  const std::string error = ErrorOf([&] {
    engine::DecodeRecord(
        engine::ParseJson(R"({"markers": [{}, {}, {}, {"x": "1"}]})", "levels/cup.json"), markers,
        "levels/cup.json");
  });
  // Indexes count from 0: the three empty objects decode without complaint, and the fourth is
  // markers[3].
  EXPECT_EQ(error, "levels/cup.json: key \"markers[3].x\": expected a number, got text");
  EXPECT_EQ(ErrorOf([] { engine::DecodeTextMap(engine::ParseJson("[1]", "t"), "labels.json"); }),
            "labels.json: expected a JSON object of key -> text, got a list");
}

TEST(OutsideDataLines, AnOverlongLineIsSkippedAndTheNextOneReadFine) {
  std::istringstream in("short\n" + std::string(10, 'x') + "\n" + std::string(11, 'y') +
                        "\nnext\n\n" + std::string(5000, 'z') + "\nlast");
  // The limit leaves out the newline: ten x's are still a line, eleven y's are not.
  engine::LineReader lines(in, 10);
  using R = engine::LineReader::Result;
  std::string line;
  const std::vector<std::pair<R, std::string>> expected = {
      {R::Line, "short"}, {R::Line, std::string(10, 'x')},
      {R::Overlong, ""},  {R::Line, "next"},
      {R::Line, ""},      {R::Overlong, ""},
      {R::Line, "last"},  {R::End, ""}};
  for (const auto& [result, text] : expected) {
    EXPECT_EQ(lines.Next(line), result) << text;
    // The same string is reused for each call, so this also checks that Overlong and End leave it
    // empty instead of holding the previous line. The 5000 z's give a single Overlong, and "last"
    // counts as a line without a newline.
    EXPECT_EQ(line, text);
  }
  std::istringstream overlongAtTheEnd(std::string(20, 'w'));
  engine::LineReader last(overlongAtTheEnd, 10);
  EXPECT_EQ(last.Next(line), R::Overlong);
  EXPECT_EQ(last.Next(line), R::End);
}

TEST(OutsideDataLines, AFileDescriptorIsReadLineByLineAsItArrives) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  engine::LineReader lines(fds[0], 8);
  std::string line;
  // The write end stays open after these four bytes, so a reader that tried to fill a buffer
  // before returning would block for good.
  ASSERT_EQ(::write(fds[1], "one\n", 4), 4);
  EXPECT_EQ(lines.Next(line), engine::LineReader::Result::Line);  // no wait for more input
  EXPECT_EQ(line, "one");
  const std::string rest = std::string(100, 'a') + "\ntwo\n";
  // One thread plays both sides: the 105 bytes fit in the pipe's buffer, so the write returns
  // although nobody is reading yet.
  ASSERT_EQ(::write(fds[1], rest.data(), rest.size()), static_cast<ssize_t>(rest.size()));
  ::close(fds[1]);
  EXPECT_EQ(lines.Next(line), engine::LineReader::Result::Overlong);
  EXPECT_EQ(lines.Next(line), engine::LineReader::Result::Line);
  EXPECT_EQ(line, "two");
  // End can come only because the write end was closed above; an open one would keep the reader
  // waiting.
  EXPECT_EQ(lines.Next(line), engine::LineReader::Result::End);
  ::close(fds[0]);
}

}  // namespace
