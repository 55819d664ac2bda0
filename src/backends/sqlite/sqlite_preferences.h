// The preferences store on disk: one SQLite database, table prefs(key, value).
//
// Durability: the database runs in WAL mode with synchronous=FULL. Each SetInt or DeleteKey
// is one auto-committed statement, each SetInts batch one transaction; it returns only after
// its WAL frames are written and fsynced, so the values survive the process being killed
// right after (and a power cut), and a kill during the commit keeps all of a batch or none.
// WAL costs one fsync per commit where the rollback journal costs several, and it never
// rewrites database pages before the log holds them.
//
// Open checks the file (PRAGMA quick_check) before anything is written to it: a file that
// is not a database, a damaged one, or a prefs table holding a value that is not a 32-bit
// integer is reported with an error naming the file, and the file is left as it was.
// Errors are worded by the SQLite layer (sqlite_database.h): "is not a valid database" (the
// file is damaged) against "cannot be opened" / "cannot be written" / "cannot write key ..."
// followed by the system's reason (permission denied, read-only file system, disk full), so
// that nobody deletes a healthy save because its folder is full or read-only.
// The caller makes the data directory; this class does not create directories.
//
// A second process holding the write lock makes a write wait up to 0.5 s, then throw.
//
// Threading: main thread only; the connection is opened without SQLite's own mutexes.
#pragma once

#include <filesystem>
#include <string>

#include "backends/sqlite/sqlite_database.h"
#include "engine/preferences.h"

namespace engine {

class SqlitePreferences final : public Preferences {
 public:
  // Opens or creates the database at `file` and loads every entry. Throws std::runtime_error
  // naming the file and the cause when it cannot be opened or written, or is not a valid
  // store. Failed writes later throw PreferencesWriteError.
  explicit SqlitePreferences(std::filesystem::path file);
  ~SqlitePreferences() override;

  const std::filesystem::path& File() const { return db_.file(); }

 protected:
  void StoreInts(std::span<const IntEntry> entries) override;
  void EraseKey(std::string_view key) override;
  void EraseAll() override;

 private:
  void Close() noexcept;
  // Throws PreferencesWriteError for `what` failing with `code`: the message names the file
  // and the keys, the reason is the cause in a few words.
  [[noreturn]] void FailWrite(std::string_view what, int code) const;
  void RunInTransaction(const char* sql, std::string_view what);
  void RunWrite(SqliteStatement& statement, std::string_view what);
  bool HasTable();
  void PrepareWrites();
  std::string JournalModeWal();  // the mode in force afterwards
  void LoadAll();

  SqliteDatabase db_;
  SqliteStatement upsert_, delete_, deleteAll_;
};

}  // namespace engine
