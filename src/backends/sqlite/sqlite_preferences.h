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

#include "backends/sqlite/sqlite_database.h"
#include "engine/preferences.h"

namespace backends::sqlite {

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

class SqlitePreferences final : public engine::Preferences {
 public:
  // Opens or creates the database at `file` and loads every entry. Throws PreferencesOpenError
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
  void Open();  // the constructor's work; throws as SqliteDatabase does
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

}  // namespace backends::sqlite
