#include "backends/sqlite/sqlite_preferences.h"

#include <sqlite3.h>

#include <climits>
#include <stdexcept>
#include <string>

#include "engine/log.h"

namespace backends::sqlite {
namespace {

// Another program may hold the write lock for a moment while the store opens (on a worker
// or before the first frame); wait that long for it then. Writes, made in frames, never wait.
constexpr int kOpenBusyTimeoutMs = 500;

constexpr const char* kTable = "a valid preferences table";

}  // namespace

SqlitePreferences::SqlitePreferences(std::filesystem::path file)
    : db_("preferences file", std::move(file)) {
  try {
    Open();
  } catch (const SqliteDamaged& e) {
    throw PreferencesOpenError(e.what(), db_.file(), "the file is damaged", true);
  } catch (const std::runtime_error& e) {
    throw PreferencesOpenError(e.what(), db_.file(),
                               db_.LastCause().empty() ? e.what() : db_.LastCause(), false);
  }
}

void SqlitePreferences::Open() {
  db_.Open(SqliteDatabase::Access::ReadWrite, kOpenBusyTimeoutMs);
  try {
    // Read and checked before switching to WAL, which rewrites the header: a file refused
    // for its content must stay byte for byte as it was.
    const bool existing = HasTable();
    if (existing) {
      LoadAll();
      PrepareWrites();
    }

    std::string journal = JournalModeWal();
    if (journal != "wal") {
      // Still durable: synchronous=FULL makes the rollback journal safe too, only slower.
      engine::Log::Warning(db_.Subject() + " runs in " + journal +
                           " journal mode; WAL is not available here");
    }
    db_.Exec("PRAGMA synchronous=FULL", "cannot be written");
    if (!existing) {
      db_.Exec("CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL)",
               "cannot be written");
      PrepareWrites();
    }
    db_.Opened();
    sqlite3_busy_timeout(db_.handle(), 0);
  } catch (...) {
    Close();
    throw;
  }
}

SqlitePreferences::~SqlitePreferences() { Close(); }

void SqlitePreferences::Close() noexcept {
  upsert_.Reset();
  delete_.Reset();
  deleteAll_.Reset();
  db_.Close();
}

void SqlitePreferences::FailWrite(std::string_view what, int code) const {
  throw engine::PreferencesWriteError(db_.Describe(what, code), SqliteDatabase::IsDamage(code)
                                                                    ? "the file is damaged"
                                                                    : db_.Cause(code));
}

std::string SqlitePreferences::JournalModeWal() {
  SqliteStatement mode = db_.Prepare("PRAGMA journal_mode=WAL", kTable);
  if (mode.Step() != SQLITE_ROW) db_.Fail("cannot be written");
  return mode.ColumnText(0);
}

void SqlitePreferences::PrepareWrites() {
  upsert_ = db_.Prepare(
      "INSERT INTO prefs(key, value) VALUES(?1, ?2) "
      "ON CONFLICT(key) DO UPDATE SET value = excluded.value",
      kTable);
  delete_ = db_.Prepare("DELETE FROM prefs WHERE key = ?1", kTable);
  deleteAll_ = db_.Prepare("DELETE FROM prefs", kTable);
}

bool SqlitePreferences::HasTable() {
  SqliteStatement find =
      db_.Prepare("SELECT 1 FROM sqlite_schema WHERE type = 'table' AND name = 'prefs'", kTable);
  const int rc = find.Step();
  if (rc != SQLITE_ROW && rc != SQLITE_DONE) db_.Fail("cannot be read", rc);
  return rc == SQLITE_ROW;
}

void SqlitePreferences::LoadAll() {
  SqliteStatement select = db_.Prepare("SELECT key, value FROM prefs", kTable);
  int rc;
  while ((rc = select.Step()) == SQLITE_ROW) {
    std::string key = select.ColumnText(0);
    const sqlite3_int64 value = sqlite3_column_int64(select.get(), 1);
    if (sqlite3_column_type(select.get(), 1) != SQLITE_INTEGER || value < INT_MIN ||
        value > INT_MAX) {
      // Damage as far as the game is concerned: a value it never writes.
      throw SqliteDamaged(db_.Subject() + ": key " +
                               SqliteQuoted(key.substr(0, kMaxKeyLength)) +
                               " does not hold a 32-bit integer");
    }
    Preload(std::move(key), static_cast<int>(value));
  }
  if (rc != SQLITE_DONE) db_.Fail("cannot be read", rc);
}

void SqlitePreferences::RunWrite(SqliteStatement& statement, std::string_view what) {
  const int rc = statement.Step();
  if (rc == SQLITE_DONE) {
    statement.Rewind();
    return;
  }
  // Read the cause before reset, which reports the same error again and may change errno.
  try {
    FailWrite("cannot " + std::string(what), rc);
  } catch (...) {
    statement.Rewind();
    throw;
  }
}

void SqlitePreferences::RunInTransaction(const char* sql, std::string_view what) {
  if (sqlite3_exec(db_.handle(), sql, nullptr, nullptr, nullptr) == SQLITE_OK) return;
  FailWrite("cannot " + std::string(what), db_.LastCode());
}

void SqlitePreferences::StoreInts(std::span<const IntEntry> entries) {
  std::string what = entries.size() == 1 ? "write key " : "write keys ";
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (i > 0) what += ", ";
    what += SqliteQuoted(entries[i].key.substr(0, 64));
  }
  // One key is one auto-committed statement; several are one transaction: one fsync, and a
  // kill at any moment leaves all of them stored or none.
  const bool transaction = entries.size() > 1;
  sqlite3* db = db_.handle();
  try {
    if (transaction) RunInTransaction("BEGIN IMMEDIATE", what);
    for (const IntEntry& entry : entries) {
      upsert_.BindText(1, entry.key);
      sqlite3_bind_int(upsert_.get(), 2, entry.value);
      RunWrite(upsert_, what);
    }
    if (transaction) RunInTransaction("COMMIT", what);
  } catch (...) {
    // A full disk or an I/O error may have ended the transaction already; a busy COMMIT
    // leaves it open.
    if (!sqlite3_get_autocommit(db)) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    throw;
  }
}

void SqlitePreferences::EraseKey(std::string_view key) {
  delete_.BindText(1, key);
  RunWrite(delete_, "delete key " + SqliteQuoted(key));
}

void SqlitePreferences::EraseAll() { RunWrite(deleteAll_, "delete all keys"); }

}  // namespace backends::sqlite
