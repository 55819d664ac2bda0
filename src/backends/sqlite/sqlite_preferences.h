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
// Errors tell the two kinds of fault apart: "is not a valid database" (the file is damaged)
// against "cannot be opened" / "cannot be written" / "cannot write key ..." followed by the
// system's reason (permission denied, read-only file system, disk full), so that nobody
// deletes a healthy save because its folder is full or read-only.
// The caller makes the data directory; this class does not create directories.
//
// A second process holding the write lock makes the open wait up to 0.5 s (the open is not
// in a frame); a write afterwards never waits for it: it fails at once with the reason "the
// file is in use by another program", and the values stay unsaved until a later write
// or RetryUnsaved goes through (engine/preferences.h). One copy of the game per data folder
// is kept by the folder's lock (app/save_data.h), so the holder is another program.
//
// Threading: main thread only; the connection is opened without SQLite's own mutexes.
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>

#include "engine/preferences.h"

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

// The store refused to open. what() is the full message; file() is the database; damaged()
// tells a file that is not a valid store (damaged, another program's table, a value the game
// never writes) from one that cannot be reached or written for now (permissions, a read-only
// or full file system, a lock); reason() is the cause in a few words for the player.
class PreferencesOpenError : public std::runtime_error {
 public:
  PreferencesOpenError(const std::string& message, std::filesystem::path file, std::string reason,
                       bool damaged)
      : std::runtime_error(message),
        file_(std::move(file)),
        reason_(std::move(reason)),
        damaged_(damaged) {}
  const std::filesystem::path& file() const { return file_; }
  const std::string& reason() const { return reason_; }
  bool damaged() const { return damaged_; }

 private:
  std::filesystem::path file_;
  std::string reason_;
  bool damaged_ = false;
};

class SqlitePreferences final : public Preferences {
 public:
  // Opens or creates the database at `file` and loads every entry. Throws PreferencesOpenError
  // naming the file and the cause when it cannot be opened or written, or is not a valid
  // store. Failed writes later throw PreferencesWriteError.
  explicit SqlitePreferences(std::filesystem::path file);
  ~SqlitePreferences() override;

  const std::filesystem::path& File() const { return file_; }

 protected:
  void StoreInts(std::span<const IntEntry> entries) override;
  void EraseKey(std::string_view key) override;
  void EraseAll() override;

 private:
  void Close() noexcept;
  // The cause of a failed call with this extended result code, for people.
  std::string Cause(int code) const;
  int LastErrno() const;
  // "preferences file "F" <what>: <cause> (<SQLite's message>)", or "... is not a valid
  // database: ..." when the code says the file is damaged.
  std::string Describe(std::string_view what, int code) const;
  [[noreturn]] void Fail(std::string_view what, int code) const;
  void RunInTransaction(const char* sql, std::string_view what);
  void Exec(const char* sql);
  sqlite3_stmt* Prepare(const char* sql);
  void RunWrite(sqlite3_stmt* statement, std::string_view what);
  void CheckIntegrity();
  bool HasTable();
  void PrepareWrites();
  std::string JournalModeWal();  // the mode in force afterwards
  void LoadAll();

  std::filesystem::path file_;
  std::filesystem::path absolute_;
  bool opening_ = true;  // errors until the store is open ask the system about the file
  // What the last message described, for the refusal of an open.
  mutable std::string refusalReason_;
  mutable bool refusalDamaged_ = false;
  sqlite3* db_ = nullptr;
  sqlite3_stmt* upsert_ = nullptr;
  sqlite3_stmt* delete_ = nullptr;
  sqlite3_stmt* deleteAll_ = nullptr;
};

}  // namespace engine
