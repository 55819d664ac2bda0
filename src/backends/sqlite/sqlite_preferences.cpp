#include "backends/sqlite/sqlite_preferences.h"

#include <sqlite3.h>

#include <climits>
#include <stdexcept>
#include <string>
#include <system_error>

#include "engine/log.h"

namespace engine {
namespace {

// A second copy of the game may hold the write lock for a moment; wait that long for it
// rather than failing the write at once.
constexpr int kBusyTimeoutMs = 500;

std::string Quoted(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  out += '"';
  out += text;
  out += '"';
  return out;
}

void BindKey(sqlite3_stmt* statement, std::string_view key) {
  // An empty view may carry a null pointer, which SQLite would bind as NULL.
  sqlite3_bind_text(statement, 1, key.empty() ? "" : key.data(), static_cast<int>(key.size()),
                    SQLITE_TRANSIENT);
}

}  // namespace

SqlitePreferences::SqlitePreferences(std::filesystem::path file) : file_(std::move(file)) {
  // This SQLite build reads names starting with "file:" as URIs, whose parameters could pick
  // another VFS or an in-memory database. An absolute path never starts that way.
  std::error_code error;
  std::filesystem::path absolute = std::filesystem::absolute(file_, error);
  if (error) {
    throw std::runtime_error("preferences file " + Quoted(file_.string()) +
                             " cannot be opened: " + error.message());
  }
  int rc = sqlite3_open_v2(
      absolute.c_str(), &db_,
      SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_EXRESCODE,
      nullptr);
  try {
    if (rc != SQLITE_OK) Fail("cannot be opened");
    sqlite3_busy_timeout(db_, kBusyTimeoutMs);
    // Checked before the pragmas and the CREATE below, which would write to the file.
    CheckIntegrity();
    if (sqlite3_db_readonly(db_, "main") == 1) Fail("is read-only");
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
      Log::Warning("preferences file " + Quoted(file_.string()) + " runs in " + journal +
                   " journal mode; WAL is not available here");
    }
    Exec("PRAGMA synchronous=FULL");
    if (!existing) {
      Exec("CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL)");
      PrepareWrites();
    }
  } catch (...) {
    Close();
    throw;
  }
}

SqlitePreferences::~SqlitePreferences() { Close(); }

void SqlitePreferences::Close() noexcept {
  sqlite3_finalize(upsert_);
  sqlite3_finalize(delete_);
  sqlite3_finalize(deleteAll_);
  upsert_ = delete_ = deleteAll_ = nullptr;
  sqlite3_close_v2(db_);  // also fine on nullptr; in WAL mode it checkpoints the log
  db_ = nullptr;
}

void SqlitePreferences::Fail(std::string_view what) const {
  std::string message = "preferences file " + Quoted(file_.string()) + " " + std::string(what);
  message += ": ";
  message += db_ ? sqlite3_errmsg(db_) : "out of memory";
  throw std::runtime_error(message);
}

void SqlitePreferences::Exec(const char* sql) {
  if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK) Fail("cannot be set up");
}

sqlite3_stmt* SqlitePreferences::Prepare(const char* sql) {
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr) !=
      SQLITE_OK) {
    Fail("does not hold a valid preferences table");
  }
  return statement;
}

void SqlitePreferences::CheckIntegrity() {
  sqlite3_stmt* check = nullptr;
  int rc = sqlite3_prepare_v2(db_, "PRAGMA quick_check", -1, &check, nullptr);
  if (rc == SQLITE_OK) rc = sqlite3_step(check);
  if (rc != SQLITE_ROW) {
    // Read the message before finalize, which keeps it but may replace it on some errors.
    std::string message = "preferences file " + Quoted(file_.string()) +
                          " is not a valid database: " + sqlite3_errmsg(db_);
    sqlite3_finalize(check);
    throw std::runtime_error(message);
  }
  const auto* first = reinterpret_cast<const char*>(sqlite3_column_text(check, 0));
  std::string verdict = first ? first : "";
  sqlite3_finalize(check);
  if (verdict != "ok") {
    throw std::runtime_error("preferences file " + Quoted(file_.string()) +
                             " is damaged: " + verdict);
  }
}

std::string SqlitePreferences::JournalModeWal() {
  sqlite3_stmt* mode = nullptr;
  int rc = sqlite3_prepare_v2(db_, "PRAGMA journal_mode=WAL", -1, &mode, nullptr);
  if (rc == SQLITE_OK) rc = sqlite3_step(mode);
  const auto* text =
      rc == SQLITE_ROW ? reinterpret_cast<const char*>(sqlite3_column_text(mode, 0)) : nullptr;
  std::string journal = text ? text : "";
  if (rc != SQLITE_ROW) {
    std::string message =
        "preferences file " + Quoted(file_.string()) + " cannot be set up: " + sqlite3_errmsg(db_);
    sqlite3_finalize(mode);
    throw std::runtime_error(message);
  }
  sqlite3_finalize(mode);
  return journal;
}

void SqlitePreferences::PrepareWrites() {
  upsert_ = Prepare(
      "INSERT INTO prefs(key, value) VALUES(?1, ?2) "
      "ON CONFLICT(key) DO UPDATE SET value = excluded.value");
  delete_ = Prepare("DELETE FROM prefs WHERE key = ?1");
  deleteAll_ = Prepare("DELETE FROM prefs");
}

bool SqlitePreferences::HasTable() {
  sqlite3_stmt* find =
      Prepare("SELECT 1 FROM sqlite_schema WHERE type = 'table' AND name = 'prefs'");
  int rc = sqlite3_step(find);
  sqlite3_finalize(find);
  if (rc != SQLITE_ROW && rc != SQLITE_DONE) Fail("cannot be read");
  return rc == SQLITE_ROW;
}

void SqlitePreferences::LoadAll() {
  sqlite3_stmt* select = Prepare("SELECT key, value FROM prefs");
  int rc;
  while ((rc = sqlite3_step(select)) == SQLITE_ROW) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(select, 0));
    std::string key(text ? text : "", static_cast<std::size_t>(sqlite3_column_bytes(select, 0)));
    sqlite3_int64 value = sqlite3_column_int64(select, 1);
    if (sqlite3_column_type(select, 1) != SQLITE_INTEGER || value < INT_MIN || value > INT_MAX) {
      sqlite3_finalize(select);
      throw std::runtime_error("preferences file " + Quoted(file_.string()) + ": key " +
                               Quoted(key.substr(0, kMaxKeyLength)) +
                               " does not hold a 32-bit integer");
    }
    Preload(std::move(key), static_cast<int>(value));
  }
  if (rc != SQLITE_DONE) {
    std::string message =
        "preferences file " + Quoted(file_.string()) + " cannot be read: " + sqlite3_errmsg(db_);
    sqlite3_finalize(select);
    throw std::runtime_error(message);
  }
  sqlite3_finalize(select);
}

void SqlitePreferences::RunWrite(sqlite3_stmt* statement, std::string_view what) {
  int rc = sqlite3_step(statement);
  std::string error = rc == SQLITE_DONE ? std::string() : sqlite3_errmsg(db_);
  sqlite3_reset(statement);
  sqlite3_clear_bindings(statement);
  if (rc != SQLITE_DONE) {
    throw std::runtime_error("preferences file " + Quoted(file_.string()) + ": cannot " +
                             std::string(what) + ": " + error);
  }
}

void SqlitePreferences::StoreInt(std::string_view key, int value) {
  BindKey(upsert_, key);
  sqlite3_bind_int(upsert_, 2, value);
  RunWrite(upsert_, "store key " + Quoted(key));
}

void SqlitePreferences::EraseKey(std::string_view key) {
  BindKey(delete_, key);
  RunWrite(delete_, "delete key " + Quoted(key));
}

void SqlitePreferences::EraseAll() { RunWrite(deleteAll_, "delete all keys"); }

}  // namespace engine
