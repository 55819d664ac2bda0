// The preferences store on disk: one SQLite database, table prefs(key, value).
//
// Durability: the database runs in WAL mode with synchronous=FULL. Each SetInt or DeleteKey
// is one auto-committed statement; it returns only after its WAL frame is written and
// fsynced, so the value survives the process being killed right after (and a power cut).
// WAL costs one fsync per commit where the rollback journal costs several, and it never
// rewrites database pages before the log holds them.
//
// Open checks the file (PRAGMA quick_check) before anything is written to it: a file that
// is not a database, a damaged one, or a prefs table holding a value that is not a 32-bit
// integer is reported with an error naming the file, and the file is left as it was.
// The caller makes the data directory; this class does not create directories.
//
// A second process holding the write lock makes a write wait up to 0.5 s, then throw.
//
// Threading: main thread only; the connection is opened without SQLite's own mutexes.
#pragma once

#include <filesystem>
#include <string>

#include "engine/preferences.h"

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

class SqlitePreferences final : public Preferences {
 public:
  // Opens or creates the database at `file` and loads every entry. Throws std::runtime_error
  // naming the file when it cannot be opened, is read-only, or is not a valid store.
  explicit SqlitePreferences(std::filesystem::path file);
  ~SqlitePreferences() override;

  const std::filesystem::path& File() const { return file_; }

 protected:
  void StoreInt(std::string_view key, int value) override;
  void EraseKey(std::string_view key) override;
  void EraseAll() override;

 private:
  void Close() noexcept;
  [[noreturn]] void Fail(std::string_view what) const;
  void Exec(const char* sql);
  sqlite3_stmt* Prepare(const char* sql);
  void RunWrite(sqlite3_stmt* statement, std::string_view what);
  void CheckIntegrity();
  bool HasTable();
  void PrepareWrites();
  std::string JournalModeWal();  // the mode in force afterwards
  void LoadAll();

  std::filesystem::path file_;
  sqlite3* db_ = nullptr;
  sqlite3_stmt* upsert_ = nullptr;
  sqlite3_stmt* delete_ = nullptr;
  sqlite3_stmt* deleteAll_ = nullptr;
};

}  // namespace engine
