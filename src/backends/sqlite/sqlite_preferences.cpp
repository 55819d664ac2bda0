#include "backends/sqlite/sqlite_preferences.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <stdexcept>
#include <string>
#include <system_error>

#include "engine/log.h"
#include "engine/os_error.h"

namespace engine {
namespace {

// Another program may hold the write lock for a moment while the store opens (on a worker
// or before the first frame); wait that long for it then. Writes, made in frames, never wait.
constexpr int kOpenBusyTimeoutMs = 500;

constexpr const char* kDamaged = "the file is damaged";

std::string Quoted(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  out += '"';
  out += text;
  out += '"';
  return out;
}

// A file that is not a database or is damaged, as opposed to one that cannot be reached or
// written for now (permissions, a read-only or full file system, a lock).
bool IsDamage(int code) {
  const int primary = code & 0xff;
  return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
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
  const std::filesystem::path absolute = std::filesystem::absolute(file_, error);
  absolute_ = absolute;
  if (error) {
    throw PreferencesOpenError("preferences file " + Quoted(file_.string()) +
                                   " cannot be opened: " + OsErrorReason(error.value()),
                               file_, OsErrorReason(error.value()), false);
  }
  int rc = sqlite3_open_v2(
      absolute.c_str(), &db_,
      SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_EXRESCODE,
      nullptr);
  try {
    if (rc != SQLITE_OK) Fail("cannot be opened", rc);
    sqlite3_busy_timeout(db_, kOpenBusyTimeoutMs);
    // Checked before the pragmas and the CREATE below, which would write to the file.
    CheckIntegrity();
    if (sqlite3_db_readonly(db_, "main") == 1) Fail("cannot be opened", SQLITE_READONLY);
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
    sqlite3_busy_timeout(db_, 0);
    opening_ = false;
  } catch (const std::runtime_error& e) {
    Close();
    throw PreferencesOpenError(e.what(), file_,
                               refusalReason_.empty() ? std::string(e.what()) : refusalReason_,
                               refusalDamaged_);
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

int SqlitePreferences::LastErrno() const {
  // The system error of the last failed call on the log (WAL) file, then on the database
  // file: what the unix VFS kept. sqlite3_system_errno reads errno later, when other calls
  // may have replaced it.
  int error = 0;
  sqlite3_file* log = nullptr;
  if (sqlite3_file_control(db_, "main", SQLITE_FCNTL_JOURNAL_POINTER, &log) == SQLITE_OK && log &&
      log->pMethods) {
    log->pMethods->xFileControl(log, SQLITE_FCNTL_LAST_ERRNO, &error);
  }
  if (error == 0) sqlite3_file_control(db_, "main", SQLITE_FCNTL_LAST_ERRNO, &error);
  if (error == 0) error = sqlite3_system_errno(db_);
  return error;
}

std::string SqlitePreferences::Cause(int code) const {
  if (!db_) return "out of memory";
  const int primary = code & 0xff;
  if (primary == SQLITE_FULL) return "disk full";  // SQLite keeps no errno for it
  if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED)
    return "the file is in use by another program";
  if (opening_ && (primary == SQLITE_CANTOPEN || primary == SQLITE_READONLY ||
                   primary == SQLITE_PERM || primary == SQLITE_IOERR || primary == SQLITE_AUTH)) {
    // SQLite tries several files while it opens (the log, the shared memory) and falls back
    // to reading; ask the system directly whether the file and its folder can be written.
    // Only on the way to refusing the open: closing this descriptor drops the POSIX locks
    // that SQLite holds on the file in this process, and the connection closes next anyway.
    const int fd = ::open(absolute_.c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK);
    if (fd >= 0) {
      ::close(fd);
    } else if (errno != ENOENT) {
      return OsErrorReason(errno);
    }
    if (::access(absolute_.parent_path().c_str(), W_OK | X_OK) != 0) return OsErrorReason(errno);
  }
  if (primary == SQLITE_IOERR || primary == SQLITE_CANTOPEN) {
    std::string reason = OsErrorReason(LastErrno());
    if (!reason.empty()) return reason;
  }
  return sqlite3_errstr(code);
}

std::string SqlitePreferences::Describe(std::string_view what, int code) const {
  std::string message = "preferences file " + Quoted(file_.string());
  const std::string detail = db_ ? sqlite3_errmsg(db_) : "out of memory";
  refusalDamaged_ = IsDamage(code);
  if (IsDamage(code)) {
    refusalReason_ = kDamaged;
    return message + " is not a valid database: " + detail;
  }
  const std::string cause = Cause(code);
  refusalReason_ = cause;
  message += " " + std::string(what) + ": " + cause;
  if (detail != cause && sqlite3_errcode(db_) != SQLITE_OK) message += " (" + detail + ")";
  return message;
}

void SqlitePreferences::Fail(std::string_view what, int code) const {
  throw std::runtime_error(Describe(what, code));
}

void SqlitePreferences::Exec(const char* sql) {
  if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
    Fail("cannot be written", sqlite3_extended_errcode(db_));
}

sqlite3_stmt* SqlitePreferences::Prepare(const char* sql) {
  sqlite3_stmt* statement = nullptr;
  const int rc = sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr);
  if (rc == SQLITE_ERROR) {
    // The statement does not fit the table: another program's table of that name.
    refusalDamaged_ = true;
    refusalReason_ = "the file holds another program's data";
    throw std::runtime_error("preferences file " + Quoted(file_.string()) +
                             " does not hold a valid preferences table: " + sqlite3_errmsg(db_));
  }
  if (rc != SQLITE_OK) Fail("cannot be read", rc);
  return statement;
}

void SqlitePreferences::CheckIntegrity() {
  sqlite3_stmt* check = nullptr;
  int rc = sqlite3_prepare_v2(db_, "PRAGMA quick_check", -1, &check, nullptr);
  if (rc == SQLITE_OK) rc = sqlite3_step(check);
  if (rc != SQLITE_ROW) {
    // Read the message before finalize, which keeps it but may replace it on some errors.
    // A file that cannot be read for now (no access, a read-only folder that cannot hold the
    // log) is told apart from a damaged one, so that nobody deletes a healthy save.
    std::string message = Describe("cannot be opened", sqlite3_extended_errcode(db_));
    sqlite3_finalize(check);
    throw std::runtime_error(message);
  }
  const auto* first = reinterpret_cast<const char*>(sqlite3_column_text(check, 0));
  std::string verdict = first ? first : "";
  sqlite3_finalize(check);
  if (verdict != "ok") {
    refusalDamaged_ = true;
    refusalReason_ = kDamaged;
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
    std::string message = Describe("cannot be written", sqlite3_extended_errcode(db_));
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
  if (rc != SQLITE_ROW && rc != SQLITE_DONE) Fail("cannot be read", rc);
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
      refusalDamaged_ = true;
      refusalReason_ = "the file holds a value the game never writes";
      throw std::runtime_error("preferences file " + Quoted(file_.string()) + ": key " +
                               Quoted(key.substr(0, kMaxKeyLength)) +
                               " does not hold a 32-bit integer");
    }
    Preload(std::move(key), static_cast<int>(value));
  }
  if (rc != SQLITE_DONE) {
    std::string message = Describe("cannot be read", rc);
    sqlite3_finalize(select);
    throw std::runtime_error(message);
  }
  sqlite3_finalize(select);
}

void SqlitePreferences::RunWrite(sqlite3_stmt* statement, std::string_view what) {
  const int rc = sqlite3_step(statement);
  if (rc == SQLITE_DONE) {
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    return;
  }
  // Read the cause before reset, which reports the same error again and may change errno.
  const std::string message = Describe("cannot " + std::string(what), rc);
  const std::string cause = IsDamage(rc) ? kDamaged : Cause(rc);
  sqlite3_reset(statement);
  sqlite3_clear_bindings(statement);
  throw PreferencesWriteError(message, cause);
}

void SqlitePreferences::RunInTransaction(const char* sql, std::string_view what) {
  const int rc = sqlite3_exec(db_, sql, nullptr, nullptr, nullptr);
  if (rc == SQLITE_OK) return;
  const int code = sqlite3_extended_errcode(db_);
  throw PreferencesWriteError(Describe("cannot " + std::string(what), code),
                              IsDamage(code) ? kDamaged : Cause(code));
}

void SqlitePreferences::StoreInts(std::span<const IntEntry> entries) {
  std::string what = entries.size() == 1 ? "write key " : "write keys ";
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (i > 0) what += ", ";
    what += Quoted(entries[i].key.substr(0, 64));
  }
  // One key is one auto-committed statement; several are one transaction: one fsync, and a
  // kill at any moment leaves all of them stored or none.
  const bool transaction = entries.size() > 1;
  try {
    if (transaction) RunInTransaction("BEGIN IMMEDIATE", what);
    for (const IntEntry& entry : entries) {
      BindKey(upsert_, entry.key);
      sqlite3_bind_int(upsert_, 2, entry.value);
      RunWrite(upsert_, what);
    }
    if (transaction) RunInTransaction("COMMIT", what);
  } catch (...) {
    // A full disk or an I/O error may have ended the transaction already; a busy COMMIT
    // leaves it open.
    if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    throw;
  }
}

void SqlitePreferences::EraseKey(std::string_view key) {
  BindKey(delete_, key);
  RunWrite(delete_, "delete key " + Quoted(key));
}

void SqlitePreferences::EraseAll() { RunWrite(deleteAll_, "delete all keys"); }

}  // namespace engine
