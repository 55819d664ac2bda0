/*
 * Exercises the integer preference stores through the Preferences interface. One typed suite runs
 * the same behaviours against the in-memory store and the SQLite store, and later fixtures work on
 * the SQLite file itself: reopening it, feeding it damaged or foreign content, and refusing its
 * writes. The usual path is to write through one store object, close it or make its write fail,
 * then check the result through the error text, the raw bytes of the file or a second store on the
 * same path. Tests that need a lost privilege, a process limit or a sudden death fork a child,
 * which answers through a pipe or its exit status because its gtest results would not reach the
 * parent.
 */
#include "engine/preferences.h"

#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "backends/sqlite/sqlite_preferences.h"
#include "fs_faults.h"

namespace {

namespace fs = std::filesystem;
using backends::sqlite::SqlitePreferences;
using engine::MemoryPreferences;
using engine::Preferences;

// A fresh directory owned by one object and removed with its contents at the end. Copying is
// deleted because two owners would both remove the same directory. Declare it before any store
// that keeps a file inside, so that the store is destroyed first.
class TempDir {
 public:
  TempDir() {
    // mkdtemp overwrites the six X characters in place, so the pattern has to be a writable array
    // and not a pointer to a literal.
    char pattern[] = "/tmp/onestroke-prefs-XXXXXX";
    if (!mkdtemp(pattern)) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
  }
  ~TempDir() {
    // The overload taking an error code reports failure without throwing; an exception leaving a
    // destructor would end the test program.
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// Reads in binary mode, so the bytes can be compared exactly before and after an open. A file that
// cannot be opened gives an empty string, not an error.
std::string ReadBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const fs::path& file, const std::string& bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// Comparing the whole set of names shows side files, such as a journal, that a failed open left
// next to the database.
std::set<std::string> FileNames(const fs::path& dir) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.insert(entry.path().filename());
  return names;
}

// Keys that a careless store would confuse or mangle: SQL text, an empty key, non-ASCII,
// an embedded NUL next to its own prefix, and the longest key allowed.
const std::vector<std::string>& AwkwardKeys() {
  // The explicit length 3 keeps the NUL inside the string; built from the bare literal it would
  // stop at "a" and duplicate the key before it. Tests use a key's position as its value, and the
  // reopen test also looks for "game_level" and "current_level" by name.
  static const std::vector<std::string> keys = {
      "game_level",
      "current_level",
      "",
      "'); DROP TABLE prefs; --",
      "ключ_☃",
      "a",
      std::string("a\0b", 3),
      std::string(Preferences::kMaxKeyLength, 'k'),
  };
  return keys;
}

// --- The same behaviours for every store -------------------------------------------------

struct MemoryStore {
  // Each call makes a separate object, so nothing carries over from one Open to the next.
  std::unique_ptr<Preferences> Open() { return std::make_unique<MemoryPreferences>(); }
};

// The directory lives as long as this object, so a second Open would reach the same file as the
// first.
struct SqliteStore {
  TempDir dir;
  std::unique_ptr<Preferences> Open() {
    return std::make_unique<SqlitePreferences>(dir.path() / "prefs.db");
  }
};

template <typename Store>
class PreferencesStoreTest : public testing::Test {
 protected:
  // The order of these two members matters. They are initialised top to bottom, and prefs_ calls
  // store_.Open(); they are destroyed bottom to top, so the database is closed before its
  // directory is removed.
  Store store_;
  std::unique_ptr<Preferences> prefs_ = store_.Open();
};

using Stores = testing::Types<MemoryStore, SqliteStore>;
struct StoreNames {
  template <typename Store>
  static std::string GetName(int) {
    // Whatever is not MemoryStore is reported as "Sqlite", so a third store type needs a branch of
    // its own here.
    return std::is_same_v<Store, MemoryStore> ? "Memory" : "Sqlite";
  }
};
TYPED_TEST_SUITE(PreferencesStoreTest, Stores, StoreNames);

TYPED_TEST(PreferencesStoreTest, MissingKeyGivesTheCallersDefault) {
  // The fixture is a template base whose type depends on the store, so its members are found only
  // through this->.
  Preferences& prefs = *this->prefs_;
  EXPECT_FALSE(prefs.HasKey("game_level"));
  EXPECT_EQ(prefs.GetInt("game_level"), 0);
  EXPECT_EQ(prefs.GetInt("game_level", 1), 1);
  // A stored zero is a value, not an absent key.
  prefs.SetInt("cross_version_code", 0);
  EXPECT_TRUE(prefs.HasKey("cross_version_code"));
  // The default 5 differs from the stored 0, so a store that treated zero as absent would return 5
  // and fail.
  EXPECT_EQ(prefs.GetInt("cross_version_code", 5), 0);
}

TYPED_TEST(PreferencesStoreTest, SetOverwriteAndReadBackWholeRange) {
  Preferences& prefs = *this->prefs_;
  // The default 42 used below is not among these values, so a lost write cannot pass for a stored
  // one. INT_MIN and INT_MAX catch a store that narrows the number or reserves an extreme as a
  // marker.
  for (int value : {1, INT_MIN, INT_MAX, 0, -1, 8}) {
    prefs.SetInt("game_level", value);
    EXPECT_EQ(prefs.GetInt("game_level", 42), value);
  }
}

TYPED_TEST(PreferencesStoreTest, AwkwardKeysAreKeptApart) {
  Preferences& prefs = *this->prefs_;
  const auto& keys = AwkwardKeys();
  // All keys are written before the first is read, so a collision shows as an overwritten value. A
  // store that cut keys at the NUL would write 105 for "a", then 106 for the key after it, and
  // return 106 for both. Adding 100 keeps the first value apart from the default 0.
  for (std::size_t i = 0; i < keys.size(); ++i) prefs.SetInt(keys[i], static_cast<int>(i) + 100);
  for (std::size_t i = 0; i < keys.size(); ++i) {
    SCOPED_TRACE("key #" + std::to_string(i));
    EXPECT_TRUE(prefs.HasKey(keys[i]));
    EXPECT_EQ(prefs.GetInt(keys[i]), static_cast<int>(i) + 100);
  }
}

TYPED_TEST(PreferencesStoreTest, DeleteKeyAndDeleteAll) {
  Preferences& prefs = *this->prefs_;
  prefs.SetInt("setting_data_sound", 1);
  prefs.SetInt("setting_data_music", 0);
  prefs.DeleteKey("setting_data_sound");
  prefs.DeleteKey("never_set");  // no-op
  EXPECT_FALSE(prefs.HasKey("setting_data_sound"));
  EXPECT_EQ(prefs.GetInt("setting_data_sound", 1), 1);
  EXPECT_TRUE(prefs.HasKey("setting_data_music"));

  // The default 1 below differs from the 0 stored here, so the read proves that the new value was
  // kept.
  prefs.SetInt("setting_data_sound", 0);  // a deleted key can be set again
  EXPECT_EQ(prefs.GetInt("setting_data_sound", 1), 0);
  prefs.DeleteAll();
  EXPECT_FALSE(prefs.HasKey("setting_data_sound"));
  EXPECT_FALSE(prefs.HasKey("setting_data_music"));
  prefs.DeleteAll();  // on an empty store
}

TYPED_TEST(PreferencesStoreTest, OnWriteSeesEveryWriteAfterItLanded) {
  Preferences& prefs = *this->prefs_;
  std::vector<std::pair<std::string, int>> writes;
  // The observer reads the store from inside the callback, so a store must have the value in
  // place, and accept reads, before it calls out. The key arrives as a view and is copied into a
  // string for the comparison at the end.
  prefs.onWrite = [&](std::string_view key, int value) {
    EXPECT_EQ(prefs.GetInt(key, -99), value) << "observer called before the value is readable";
    writes.emplace_back(key, value);
  };
  prefs.SetInt("game_level", 2);
  prefs.SetInt("game_level", 2);  // unchanged, still a write the caller made
  prefs.SetInt("current_level", 1);
  prefs.DeleteKey("game_level");
  prefs.DeleteAll();
  // Five calls give three entries: the repeated value is reported again, while DeleteKey and
  // DeleteAll report nothing.
  const std::vector<std::pair<std::string, int>> expected = {
      {"game_level", 2}, {"game_level", 2}, {"current_level", 1}};
  EXPECT_EQ(writes, expected);
}

TYPED_TEST(PreferencesStoreTest, BatchStoresEveryKeyThenTellsTheObserverInOrder) {
  Preferences& prefs = *this->prefs_;
  prefs.SetInt("game_level", 3);
  std::vector<std::pair<std::string, int>> writes;
  // Even the first call must already see 4 and 3, the final values of both keys, so a store cannot
  // notify while it walks through the batch.
  prefs.onWrite = [&](std::string_view key, int value) {
    EXPECT_EQ(prefs.GetInt("game_level", -1), 4) << "observer called before the whole batch";
    EXPECT_EQ(prefs.GetInt("current_level", -1), 3) << "observer called before the whole batch";
    writes.emplace_back(key, value);
  };
  // A key given twice keeps its last value; an unchanged one is still reported.
  prefs.SetInts({{"game_level", 9}, {"current_level", 3}, {"game_level", 4}});
  // There is one report per entry, each carrying the key's final value: the first entry asked for
  // 9 but is reported as 4, because 9 was replaced before the observer ran.
  const std::vector<std::pair<std::string, int>> expected = {
      {"game_level", 4}, {"current_level", 3}, {"game_level", 4}};
  EXPECT_EQ(writes, expected);
  prefs.SetInts({});  // nothing at all
  EXPECT_EQ(writes.size(), 3u);
  EXPECT_FALSE(prefs.HasUnsavedChanges());
}

TYPED_TEST(PreferencesStoreTest, OverlongKeyIsRefusedByName) {
  Preferences& prefs = *this->prefs_;
  int observed = 0;
  prefs.onWrite = [&](std::string_view, int) { ++observed; };
  // The prefix makes the key six characters longer than the limit. The last check of this test
  // looks up the key cut to the limit, which is what a store that truncated instead of refusing
  // would have created.
  const std::string key = "level_" + std::string(Preferences::kMaxKeyLength, 'x');
  // The message has to carry the start of the key and its full length. Another exception type is
  // not caught here and fails the test by itself, and ADD_FAILURE only records, so the remaining
  // operations still run.
  auto expectRefused = [&](auto&& operation) {
    try {
      operation();
      ADD_FAILURE() << "an overlong key was accepted";
    } catch (const std::invalid_argument& error) {
      EXPECT_NE(std::string(error.what()).find("level_xxx"), std::string::npos) << error.what();
      EXPECT_NE(std::string(error.what()).find(std::to_string(key.size())), std::string::npos)
          << error.what();
    }
  };
  expectRefused([&] { prefs.SetInt(key, 1); });
  expectRefused([&] { prefs.GetInt(key); });
  expectRefused([&] { prefs.HasKey(key); });
  expectRefused([&] { prefs.DeleteKey(key); });
  // In a batch the whole batch is refused before anything is stored.
  expectRefused([&] { prefs.SetInts({{"game_level", 2}, {key, 1}}); });
  // The valid entry comes first in the batch, so a store that checked keys while writing would
  // have stored it before reaching the bad one.
  EXPECT_FALSE(prefs.HasKey("game_level"));
  EXPECT_EQ(observed, 0);
  EXPECT_FALSE(prefs.HasKey(key.substr(0, Preferences::kMaxKeyLength)));
}

// --- The SQLite store on disk ------------------------------------------------------------

class SqlitePreferencesTest : public testing::Test {
 protected:
  // Opening must throw with the file's path in the message. With the default fragment the second
  // search is for an empty string, which is found in any message, so only the path is then
  // required.
  void ExpectOpenFailsNaming(const fs::path& file, std::string_view fragment = {}) {
    try {
      SqlitePreferences prefs(file);
      ADD_FAILURE() << "opened " << file;
    } catch (const std::runtime_error& error) {
      std::string message = error.what();
      EXPECT_NE(message.find(file.string()), std::string::npos) << message;
      EXPECT_NE(message.find(fragment), std::string::npos) << message;
    }
  }

  // Declared before file_, whose initialiser uses its path.
  TempDir dir_;
  fs::path file_ = dir_.path() / "prefs.db";
};

TEST_F(SqlitePreferencesTest, ReopenSeesEveryCommittedChange) {
  const auto& keys = AwkwardKeys();
  {
    // Each block closes its store before the next opens the file, so the values read later come
    // from disk and not from the first object's memory.
    SqlitePreferences prefs(file_);
    for (std::size_t i = 0; i < keys.size(); ++i) prefs.SetInt(keys[i], static_cast<int>(i));
    prefs.SetInt("game_level", INT_MIN);
    prefs.DeleteKey("current_level");
  }
  {
    SqlitePreferences prefs(file_);
    for (std::size_t i = 0; i < keys.size(); ++i) {
      SCOPED_TRACE("key #" + std::to_string(i));
      if (keys[i] == "current_level") {
        EXPECT_FALSE(prefs.HasKey(keys[i]));
      } else if (keys[i] == "game_level") {
        EXPECT_EQ(prefs.GetInt(keys[i]), INT_MIN);
      } else {
        // The default -1 is never stored by the loop above, so a missing key cannot look like a
        // correct index.
        EXPECT_EQ(prefs.GetInt(keys[i], -1), static_cast<int>(i));
      }
    }
    prefs.DeleteAll();
  }
  SqlitePreferences prefs(file_);
  for (const auto& key : keys) EXPECT_FALSE(prefs.HasKey(key));
}

TEST_F(SqlitePreferencesTest, UnusableFileIsReportedAndLeftUntouched) {
  // A real store whose table page is overwritten: the header is fine, the content is not.
  std::string damaged;
  {
    SqlitePreferences prefs(file_);
    for (int i = 0; i < 50; ++i) prefs.SetInt("key_" + std::to_string(i), i);
  }
  // Read only after the block above has closed the store. The fill replaces bytes 4096 to 8191 and
  // leaves the first 4096 as they were; the size check comes first because on a shorter file the
  // fill would run past the end of the string.
  damaged = ReadBytes(file_);
  ASSERT_GE(damaged.size(), 8192u);
  std::fill(damaged.begin() + 4096, damaged.begin() + 8192, '\xA5');

  struct Case {
    const char* name;
    std::string bytes;
  };
  // The length 16 keeps the NUL that ends SQLite's magic string, and 84 more bytes fill up its
  // 100-byte header, so that case is recognised as SQLite but has no usable content.
  const std::vector<Case> cases = {
      {"text", std::string(3000, 'x') + "\nnot a database\n"},
      {"short garbage", "SQLite"},
      {"header only", std::string("SQLite format 3\0", 16) + std::string(84, '\0')},
      {"damaged table page", damaged},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Clearing the whole directory, not just the database, keeps side files of one case from being
    // counted against the next.
    fs::remove_all(dir_.path());
    fs::create_directory(dir_.path());
    WriteBytes(file_, c.bytes);
    ExpectOpenFailsNaming(file_);
    // Comparing inside EXPECT_TRUE keeps thousands of raw bytes out of a failure message.
    EXPECT_TRUE(ReadBytes(file_) == c.bytes) << "the file was changed";
    EXPECT_EQ(FileNames(dir_.path()), std::set<std::string>{"prefs.db"});
  }
}

TEST_F(SqlitePreferencesTest, ForeignTableContentIsReportedAndLeftUntouched) {
  const char* const kTable = "CREATE TABLE prefs(key TEXT PRIMARY KEY, value INTEGER NOT NULL);";
  struct Case {
    std::string sql;
    const char* fragment;  // what the error must name
  };
  // A column of INTEGER affinity still accepts 'seven' as text and 1.5 as a real, so SQLite itself
  // refuses none of these rows. 4294967296 is 2 to the power 32: cut to a 32-bit int it would
  // silently become 0, so the store has to check the range before converting.
  const Case cases[] = {
      {std::string(kTable) + "INSERT INTO prefs VALUES('game_level', 'seven')", "game_level"},
      {std::string(kTable) + "INSERT INTO prefs VALUES('current_level', 4294967296)",
       "current_level"},
      {std::string(kTable) + "INSERT INTO prefs VALUES('setting_data_sound', 1.5)",
       "setting_data_sound"},
      {"CREATE TABLE prefs(key TEXT, value INTEGER)", "preferences table"},  // no unique key
      {"CREATE TABLE prefs(name TEXT PRIMARY KEY, number INTEGER)", "preferences table"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sql);
    // On the first round there is no file yet; remove then returns false without an error.
    fs::remove(file_);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file_.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, c.sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    // Closed before the bytes are read, so the copy is the finished file and no other connection
    // is open while the store tries it.
    sqlite3_close(db);
    const std::string before = ReadBytes(file_);
    ExpectOpenFailsNaming(file_, c.fragment);
    EXPECT_TRUE(ReadBytes(file_) == before) << "the file was changed";
    EXPECT_EQ(FileNames(dir_.path()), std::set<std::string>{"prefs.db"});
  }
}

TEST_F(SqlitePreferencesTest, MissingDirectoryIsNotCreated) {
  const fs::path file = dir_.path() / "no_such_dir" / "prefs.db";
  ExpectOpenFailsNaming(file, "cannot be opened");
  EXPECT_FALSE(fs::exists(file.parent_path()));
}

TEST_F(SqlitePreferencesTest, ReadOnlyFileIsRefusedAtOpen) {
  { SqlitePreferences prefs(file_); }
  fs::permissions(file_, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  // Returns the text instead of asserting, since it also runs in the forked child. "opened"
  // contains none of the expected fragments, so an unexpected success fails the checks as well.
  auto check = [&]() -> std::string {
    try {
      SqlitePreferences prefs(file_);
      return "opened";
    } catch (const std::runtime_error& error) {
      return error.what();
    }
  };
  // An ordinary user meets the permission bits directly, so the test ends here without a child.
  if (geteuid() != 0) {
    const std::string message = check();
    EXPECT_NE(message.find("cannot be opened"), std::string::npos) << message;
    EXPECT_NE(message.find("permission denied"), std::string::npos) << message;
    return;
  }
  // Root ignores permission bits: a child that gives up root meets them, and reports the
  // message through a pipe.
  fs::permissions(dir_.path(), fs::perms::owner_all | fs::perms::group_read |
                                   fs::perms::group_exec | fs::perms::others_read |
                                   fs::perms::others_exec);
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    close(fds[0]);
    // Groups go first and the user id last: once the process has given up root, it may no longer
    // change its groups.
    if (setgroups(0, nullptr) != 0 || setresgid(65534, 65534, 65534) != 0 ||
        setresuid(65534, 65534, 65534) != 0) {
      // _exit skips the exit handlers and buffered output the child inherited from the parent.
      // Status 10 becomes a skip in the parent, while 11, for a message not sent whole, is a
      // failure.
      _exit(10);
    }
    const std::string message = check();
    const bool sent =
        write(fds[1], message.data(), message.size()) == static_cast<ssize_t>(message.size());
    _exit(sent ? 0 : 11);
  }
  // The parent must drop its own copy of the write end. Otherwise the pipe would never report its
  // end after the child exits, and the read loop below would wait forever.
  close(fds[1]);
  std::string message;
  char buffer[512];
  ssize_t got;
  while ((got = read(fds[0], buffer, sizeof buffer)) > 0) message.append(buffer, got);
  close(fds[0]);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 10) GTEST_SKIP() << "cannot give up root here";
  ASSERT_EQ(WEXITSTATUS(status), 0);
  EXPECT_NE(message.find(file_.string()), std::string::npos) << message;
  EXPECT_NE(message.find("cannot be opened"), std::string::npos) << message;
  EXPECT_NE(message.find("permission denied"), std::string::npos) << message;
  EXPECT_EQ(message.find("not a valid database"), std::string::npos) << message;
}

TEST_F(SqlitePreferencesTest, RelativeNameStartingWithFileColonIsAPlainFile) {
  // Would be read as a URI naming an in-memory database if handed to SQLite as it is.
  const fs::path previous = fs::current_path();
  // The current directory belongs to the whole process, so it is put back before the test ends and
  // its temporary directory is removed.
  fs::current_path(dir_.path());
  const std::string name = "file:prefs.db?mode=memory";
  {
    SqlitePreferences prefs(name);
    prefs.SetInt("game_level", 3);
  }
  {
    // An in-memory database would have vanished with the first store, so reading 3 here shows that
    // a real file was written.
    SqlitePreferences prefs(name);
    EXPECT_EQ(prefs.GetInt("game_level"), 3);
  }
  fs::current_path(previous);
  EXPECT_TRUE(fs::exists(dir_.path() / name));
}

TEST_F(SqlitePreferencesTest, FailedWriteStaysUnsavedUntilALaterWriteCommitsIt) {
  SqlitePreferences prefs(file_);
  prefs.SetInt("game_level", 4);
  prefs.SetInt("current_level", 3);
  std::vector<std::pair<std::string, int>> observed;
  prefs.onWrite = [&](std::string_view key, int value) { observed.emplace_back(key, value); };

  // Another connection (a second copy of the game) holds the write lock.
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(file_.c_str(), &other), SQLITE_OK);
  // BEGIN IMMEDIATE takes the write lock at once, not at the first change, so the store's next
  // write is certain to meet it while reads can go on.
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  try {
    prefs.SetInts({{"game_level", 5}, {"current_level", 4}});
    ADD_FAILURE() << "the write was reported as done";
  } catch (const engine::PreferencesWriteError& error) {
    const std::string message = error.what();
    EXPECT_NE(message.find(file_.string()), std::string::npos) << message;
    EXPECT_NE(message.find("cannot write keys \"game_level\", \"current_level\""),
              std::string::npos)
        << message;
    EXPECT_EQ(message.find("not a valid database"), std::string::npos) << message;
    EXPECT_EQ(error.reason(), "the file is in use by another program");
  }
  // The game goes on with the new values; the disk still holds the old ones.
  EXPECT_EQ(prefs.GetInt("game_level"), 5);
  EXPECT_EQ(prefs.GetInt("current_level"), 4);
  EXPECT_TRUE(prefs.HasUnsavedChanges());
  // The observer hears of a value only once it is committed; a refused batch is held back and not
  // reported early.
  EXPECT_TRUE(observed.empty());
  EXPECT_THROW(prefs.RetryUnsaved(), engine::PreferencesWriteError);
  {
    SqlitePreferences reader(file_);  // reads through the lock
    EXPECT_EQ(reader.GetInt("game_level"), 4);
    EXPECT_EQ(reader.GetInt("current_level"), 3);
  }

  ASSERT_EQ(sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(other);
  // The next write carries the unsaved pair in its own transaction.
  prefs.SetInt("setting_data_sound", 1);
  EXPECT_FALSE(prefs.HasUnsavedChanges());
  // The two held values are reported first, in the order they were given, and then the write that
  // carried them to disk.
  const std::vector<std::pair<std::string, int>> expected = {
      {"game_level", 5}, {"current_level", 4}, {"setting_data_sound", 1}};
  EXPECT_EQ(observed, expected);
  SqlitePreferences reopened(file_);
  EXPECT_EQ(reopened.GetInt("game_level"), 5);
  EXPECT_EQ(reopened.GetInt("current_level"), 4);
  EXPECT_EQ(reopened.GetInt("setting_data_sound"), 1);
}

TEST_F(SqlitePreferencesTest, FullDiskKeepsTheBatchUnsavedAndNamesTheCause) {
  // Declared before the store, so the store is closed before the small disk goes away.
  fs_faults::SmallDisk disk(dir_.path(), 256 * 1024);
  if (!disk.ok()) GTEST_SKIP() << "no small disk to fill: " << disk.why();
  SqlitePreferences prefs(file_);
  // Gives both keys known values while there is still room, so the refused batch below is an
  // update of an existing store and not its creation.
  prefs.SetInts({{"game_level", 7}, {"current_level", 6}});
  disk.Fill();
  try {
    prefs.SetInts({{"game_level", 8}, {"current_level", 7}});
    ADD_FAILURE() << "a write on a full disk was reported as done";
  } catch (const engine::PreferencesWriteError& error) {
    const std::string message = error.what();
    EXPECT_EQ(error.reason(), "disk full") << message;
    EXPECT_NE(message.find(file_.string()), std::string::npos) << message;
    EXPECT_NE(message.find("cannot write keys"), std::string::npos) << message;
  }
  // Reads answer from memory after the refused write; the reopened store at the end shows what
  // reached the disk.
  EXPECT_EQ(prefs.GetInt("game_level"), 8);
  EXPECT_THROW(prefs.RetryUnsaved(), engine::PreferencesWriteError);
  EXPECT_TRUE(prefs.HasUnsavedChanges());

  disk.Free();
  prefs.RetryUnsaved();
  EXPECT_FALSE(prefs.HasUnsavedChanges());
  SqlitePreferences reopened(file_);
  EXPECT_EQ(reopened.GetInt("game_level"), 8);
  EXPECT_EQ(reopened.GetInt("current_level"), 7);
}

TEST_F(SqlitePreferencesTest, FileSizeLimitIsAFailedWriteWithTheSystemsReason) {
  // A file-size limit needs no privileges: the write fails with EFBIG ("File too large").
  // It is set in a child, which reports what it saw through its exit status.
  {
    SqlitePreferences prefs(file_);
    prefs.SetInts({{"game_level", 2}, {"current_level", 1}});
  }
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // By default SIGXFSZ kills the process that exceeds the limit. Ignoring it lets the write
    // return an error that the store can report.
    signal(SIGXFSZ, SIG_IGN);
    try {
      SqlitePreferences prefs(file_);
      // The limit is set to the size of the largest file present, the database or a file beside
      // it, so files of that size cannot grow while smaller ones still have some room.
      std::uintmax_t largest = 0;
      for (const auto& entry : fs::directory_iterator(dir_.path()))
        largest = std::max(largest, entry.file_size());
      rlimit limit{};
      getrlimit(RLIMIT_FSIZE, &limit);
      const rlimit before = limit;
      limit.rlim_cur = largest;  // no file may grow
      if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(10);
      try {
        // The first batches may still fit into existing space, so the loop runs up to 200 times,
        // with game_level going from 3 to 202, until one is refused.
        for (int i = 0; i < 200; ++i) prefs.SetInts({{"game_level", 3 + i}, {"current_level", 2}});
        _exit(11);  // never refused
      } catch (const engine::PreferencesWriteError& error) {
        if (error.reason() != "file too large") {
          std::fprintf(stderr, "%s / %s\n", error.what(), error.reason().c_str());
          _exit(12);
        }
        if (std::string(error.what()).find("not a valid database") != std::string::npos) _exit(13);
      }
      if (!prefs.HasUnsavedChanges()) _exit(14);
      // Which batch was refused is not known beforehand, so the value held in memory is noted and
      // must be the one found after the retry.
      const int kept = prefs.GetInt("game_level");
      // Only the soft limit was lowered, so a process without privileges may raise it again.
      setrlimit(RLIMIT_FSIZE, &before);
      prefs.RetryUnsaved();
      SqlitePreferences reopened(file_);
      _exit(reopened.GetInt("game_level") == kept ? 0 : 15);
    } catch (...) {
      _exit(16);
    }
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status)) << "child ended with status " << status;
  EXPECT_EQ(WEXITSTATUS(status), 0) << "10 no limit, 11 never refused, 12 wrong reason, "
                                       "13 called damaged, 14 lost, 15 not stored, 16 threw";
}

TEST_F(SqlitePreferencesTest, UnreachableFileIsNotCalledDamaged) {
  // Each case: a healthy store that cannot be opened for writing. The error must name the
  // file and the system's reason, never call the file damaged, and leave it as it was.
  {
    SqlitePreferences prefs(file_);
    prefs.SetInt("game_level", 12);
  }
  const std::string before = ReadBytes(file_);
  {
    // The folder is read-only just for this block; its end destroys the object, and the same store
    // must then open normally with its value intact.
    fs_faults::ReadOnlyFolder readOnly(dir_.path());
    if (!readOnly.ok()) GTEST_SKIP() << "no read-only folder: " << readOnly.why();
    try {
      SqlitePreferences prefs(file_);
      ADD_FAILURE() << "opened a store in a read-only folder";
    } catch (const std::runtime_error& error) {
      const std::string message = error.what();
      EXPECT_NE(message.find(file_.string()), std::string::npos) << message;
      EXPECT_NE(message.find("cannot be opened"), std::string::npos) << message;
      EXPECT_NE(message.find("read-only file system"), std::string::npos) << message;
      EXPECT_EQ(message.find("not a valid database"), std::string::npos) << message;
    }
    // A new store in a read-only folder.
    try {
      // This file does not exist yet, so the failure is in creating it rather than in opening it
      // for writing.
      SqlitePreferences prefs(dir_.path() / "other.db");
      ADD_FAILURE() << "created a store in a read-only folder";
    } catch (const std::runtime_error& error) {
      const std::string message = error.what();
      EXPECT_NE(message.find("cannot be opened"), std::string::npos) << message;
      EXPECT_NE(message.find("read-only file system"), std::string::npos) << message;
    }
  }
  EXPECT_TRUE(ReadBytes(file_) == before) << "the file was changed";
  SqlitePreferences prefs(file_);
  EXPECT_EQ(prefs.GetInt("game_level"), 12);
}

TEST_F(SqlitePreferencesTest, DamagedFileIsCalledDamaged) {
  WriteBytes(file_, std::string(3000, 'x'));
  ExpectOpenFailsNaming(file_, "is not a valid database");
}

// --- Durability against a killed process --------------------------------------------------

class SqlitePreferencesCrash : public testing::Test {
 protected:
  // Runs `child` in a forked process and waits for it; it must end by SIGKILL.
  template <typename Child, typename Parent>
  void RunKilledChild(Child child, Parent parent) {
    // The child gets the write end and the parent callback the read end along with the pid. The
    // assertions return from this helper only, which is why it returns void and callers check
    // their own results afterwards.
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      close(fds[0]);
      try {
        // The child must die by the signal: exit status 3 for an exception, 4 for a normal return
        // or 5 for a failed pipe write all fail the check on how it ended.
        child(fds[1]);
      } catch (...) {
        _exit(3);
      }
      _exit(4);  // child returned without being killed
    }
    // With the parent's copy closed, the child's death ends the pipe, which is what lets the
    // callbacks read until nothing is left.
    close(fds[1]);
    parent(pid, fds[0]);
    close(fds[0]);
    int status = 0;
    // Waiting for the child means that its locks are gone and no write of its own is still running
    // when the test opens the file.
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
        << "child ended with status " << status;
  }

  TempDir dir_;
  fs::path file_ = dir_.path() / "prefs.db";
};

TEST_F(SqlitePreferencesCrash, WriteSurvivesKillRightAfterItReturns) {
  {
    SqlitePreferences prefs(file_);
    prefs.SetInt("game_level", 6);
  }
  RunKilledChild(
      [&](int) {
        SqlitePreferences prefs(file_);
        prefs.SetInt("game_level", 7);
        // SIGKILL runs no destructors, so the store is never closed and 7 must already be in the
        // file when SetInt returns. The system keeps what a killed process had written, so this
        // covers a crash of the game, not a loss of power.
        raise(SIGKILL);
      },
      [](pid_t, int) {});
  SqlitePreferences prefs(file_);
  EXPECT_EQ(prefs.GetInt("game_level"), 7);
}

TEST_F(SqlitePreferencesCrash, KillMidStreamKeepsEveryAcknowledgedWrite) {
  int lastAcknowledged = 0;
  RunKilledChild(
      [&](int out) {
        SqlitePreferences prefs(file_);
        for (int i = 1;; ++i) {
          prefs.SetInt("game_level", i);
          prefs.SetInt("current_level", i % 10);
          // The number is sent only after both writes have returned, which is what makes it an
          // acknowledgement. An int is far below the pipe's atomic size, so the parent never reads
          // part of one.
          if (write(out, &i, sizeof i) != sizeof i) _exit(5);
        }
      },
      [&](pid_t pid, int in) {
        int value = 0;
        while (lastAcknowledged < 25 && read(in, &value, sizeof value) == sizeof value) {
          lastAcknowledged = value;
        }
        // The child may be well ahead of the parent, so the loop after the kill drains what is
        // still in the pipe. If the parent stops at 25 while 26 to 40 are waiting,
        // lastAcknowledged must become 40, or the upper bound below would fail.
        kill(pid, SIGKILL);
        while (read(in, &value, sizeof value) == sizeof value) lastAcknowledged = value;
      });
  ASSERT_GE(lastAcknowledged, 25);
  SqlitePreferences prefs(file_);
  const int stored = prefs.GetInt("game_level");
  // The write in flight at the kill may or may not have landed; nothing acknowledged is lost,
  // and the two keys of one step were each committed on their own.
  EXPECT_GE(stored, lastAcknowledged);
  // The child cannot begin step i + 1 before it has sent i, so at most one step lies beyond the
  // last number received.
  EXPECT_LE(stored, lastAcknowledged + 1);
  // With 41 stored, the index is 1 if both writes of the step landed, or still 0 from step 40 if
  // the kill fell between them.
  const int index = prefs.GetInt("current_level", -1);
  EXPECT_TRUE(index == stored % 10 || index == (stored - 1) % 10) << index << " vs " << stored;
}

TEST_F(SqlitePreferencesCrash, KillDuringBatchesNeverTearsAPair) {
  int lastAcknowledged = 0;
  RunKilledChild(
      [&](int out) {
        SqlitePreferences prefs(file_);
        for (int i = 1;; ++i) {
          // Here both keys go into one call, so unlike the separate writes of the test before
          // there is no moment at which only one of them is stored.
          prefs.SetInts({{"game_level", i}, {"current_level", i % 10}});
          if (write(out, &i, sizeof i) != sizeof i) _exit(5);
        }
      },
      [&](pid_t pid, int in) {
        int value = 0;
        while (lastAcknowledged < 40 && read(in, &value, sizeof value) == sizeof value) {
          lastAcknowledged = value;
        }
        kill(pid, SIGKILL);
        while (read(in, &value, sizeof value) == sizeof value) lastAcknowledged = value;
      });
  ASSERT_GE(lastAcknowledged, 40);
  SqlitePreferences prefs(file_);
  const int stored = prefs.GetInt("game_level");
  EXPECT_GE(stored, lastAcknowledged);
  EXPECT_LE(stored, lastAcknowledged + 1);
  // Only one index is accepted for each level: 41 must come with 1, and a 0 left from step 40
  // would mean that half a batch was committed.
  EXPECT_EQ(prefs.GetInt("current_level", -1), stored % 10) << "a torn pair";
}

}  // namespace
