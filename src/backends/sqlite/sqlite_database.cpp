#include "backends/sqlite/sqlite_database.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <utility>

#include "engine/os_error.h"

namespace backends::sqlite {

std::string SqliteQuoted(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  out += '"';
  out += text;
  out += '"';
  return out;
}

// --- SqliteStatement ---

SqliteStatement::~SqliteStatement() { Reset(); }

SqliteStatement::SqliteStatement(SqliteStatement&& other) noexcept
    : statement_(std::exchange(other.statement_, nullptr)) {}

SqliteStatement& SqliteStatement::operator=(SqliteStatement&& other) noexcept {
  if (this != &other) {
    Reset();
    statement_ = std::exchange(other.statement_, nullptr);
  }
  return *this;
}

void SqliteStatement::Reset() {
  sqlite3_finalize(statement_);  // fine on nullptr
  statement_ = nullptr;
}

void SqliteStatement::BindText(int index, std::string_view text) {
  // An empty view may carry a null pointer, which SQLite would bind as NULL.
  sqlite3_bind_text(statement_, index, text.empty() ? "" : text.data(),
                    static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

int SqliteStatement::Step() { return sqlite3_step(statement_); }

void SqliteStatement::Rewind() {
  sqlite3_reset(statement_);
  sqlite3_clear_bindings(statement_);
}

std::string SqliteStatement::ColumnText(int column) const {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
  if (text == nullptr) return {};
  return std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(statement_, column)));
}

// --- SqliteDatabase ---

SqliteDatabase::SqliteDatabase(std::string subject, std::filesystem::path file)
    : subject_(std::move(subject)), file_(std::move(file)) {}

SqliteDatabase::~SqliteDatabase() { Close(); }

std::string SqliteDatabase::Subject() const {
  return subject_ + " " + SqliteQuoted(file_.string());
}

void SqliteDatabase::Open(Access access, int busyTimeoutMs) {
  std::error_code error;
  absolute_ = std::filesystem::absolute(file_, error);
  if (error) {
    lastCause_ = engine::OsErrorReason(error.value());
    throw std::runtime_error(Subject() + " cannot be opened: " + lastCause_);
  }
  readOnly_ = access == Access::ReadOnly;
  opening_ = true;
  const int flags =
      (readOnly_ ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE) |
      SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_EXRESCODE;
  const int rc = sqlite3_open_v2(absolute_.c_str(), &db_, flags, nullptr);
  try {
    if (rc != SQLITE_OK) Fail("cannot be opened", rc);
    sqlite3_busy_timeout(db_, busyTimeoutMs);
    CheckIntegrity();  // before anything writes to the file
    if (!readOnly_ && sqlite3_db_readonly(db_, "main") == 1)
      Fail("cannot be opened for writing", SQLITE_READONLY);
  } catch (...) {
    Close();
    throw;
  }
}

void SqliteDatabase::Close() noexcept {
  sqlite3_close_v2(db_);  // also fine on nullptr; in WAL mode it checkpoints the log
  db_ = nullptr;
}

bool SqliteDatabase::IsDamage(int code) {
  const int primary = code & 0xff;
  return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

int SqliteDatabase::LastCode() const { return db_ ? sqlite3_extended_errcode(db_) : SQLITE_NOMEM; }

int SqliteDatabase::LastErrno() const {
  // The system error of the last failed call on the log (WAL) file, then on the database
  // file: what the unix VFS kept. sqlite3_system_errno reads errno later, when other calls
  // may have replaced it.
  int error = 0;
  sqlite3_file* log = nullptr;
  if (sqlite3_file_control(db_, "main", SQLITE_FCNTL_JOURNAL_POINTER, &log) == SQLITE_OK &&
      log != nullptr && log->pMethods != nullptr) {
    log->pMethods->xFileControl(log, SQLITE_FCNTL_LAST_ERRNO, &error);
  }
  if (error == 0) sqlite3_file_control(db_, "main", SQLITE_FCNTL_LAST_ERRNO, &error);
  if (error == 0) error = sqlite3_system_errno(db_);
  return error;
}

std::string SqliteDatabase::Cause(int code) const {
  if (db_ == nullptr) return "out of memory";
  const int primary = code & 0xff;
  if (primary == SQLITE_FULL) return "disk full";  // SQLite keeps no errno for it
  if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED)
    return "the file is in use by another program";
  if (opening_ && (primary == SQLITE_CANTOPEN || primary == SQLITE_READONLY ||
                   primary == SQLITE_PERM || primary == SQLITE_IOERR || primary == SQLITE_AUTH)) {
    // SQLite tries several files while it opens (the log, the shared memory) and falls back
    // to reading; ask the system directly whether the file and its folder can be used.
    // Only on the way to refusing the open: closing this descriptor drops the POSIX locks
    // that SQLite holds on the file in this process, and the connection closes next anyway.
    const int fd =
        ::open(absolute_.c_str(), (readOnly_ ? O_RDONLY : O_RDWR) | O_CLOEXEC | O_NONBLOCK);
    if (fd >= 0) {
      ::close(fd);
    } else if (errno != ENOENT) {
      return engine::OsErrorReason(errno);
    }
    if (!readOnly_ && ::access(absolute_.parent_path().c_str(), W_OK | X_OK) != 0)
      return engine::OsErrorReason(errno);
  }
  if (primary == SQLITE_IOERR || primary == SQLITE_CANTOPEN) {
    const int last = LastErrno();
    if (last != 0) return engine::OsErrorReason(last);
  }
  return sqlite3_errstr(code);
}

std::string SqliteDatabase::Describe(std::string_view what, int code) const {
  std::string message = Subject();
  const std::string detail = db_ ? sqlite3_errmsg(db_) : "out of memory";
  if (IsDamage(code)) {
    lastCause_ = "the file is damaged";
    return message + " is not a valid database: " + detail;
  }
  const std::string cause = Cause(code);
  lastCause_ = cause;
  message += " " + std::string(what) + ": " + cause;
  if (detail != cause && db_ && sqlite3_errcode(db_) != SQLITE_OK) message += " (" + detail + ")";
  return message;
}

void SqliteDatabase::Fail(std::string_view what, int code) const {
  const std::string message = Describe(what, code);
  if (IsDamage(code)) throw SqliteDamaged(message);
  throw std::runtime_error(message);
}

void SqliteDatabase::Fail(std::string_view what) const { Fail(what, LastCode()); }

void SqliteDatabase::Exec(const char* sql, std::string_view what) {
  if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK) Fail(what);
}

SqliteStatement SqliteDatabase::Prepare(const char* sql, std::string_view table) const {
  sqlite3_stmt* statement = nullptr;
  const int rc = sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr);
  if (rc == SQLITE_ERROR) {
    // The statement does not fit the table: another program's table of that name.
    throw SqliteDamaged(Subject() + " does not hold " + std::string(table) + ": " +
                        sqlite3_errmsg(db_));
  }
  if (rc != SQLITE_OK) Fail("cannot be read", rc);
  return SqliteStatement(statement);
}

void SqliteDatabase::CheckIntegrity() {
  sqlite3_stmt* check = nullptr;
  int rc = sqlite3_prepare_v2(db_, "PRAGMA quick_check", -1, &check, nullptr);
  SqliteStatement owned(check);
  if (rc == SQLITE_OK) rc = owned.Step();
  if (rc != SQLITE_ROW) {
    // Read the message before finalize, which keeps it but may replace it on some errors.
    // A file that cannot be read for now (no access, a read-only folder that cannot hold the
    // log) is told apart from a damaged one, so that nobody deletes a healthy file.
    const int code = LastCode();
    const std::string message = Describe("cannot be opened", code);
    owned.Reset();
    if (IsDamage(code)) throw SqliteDamaged(message);
    throw std::runtime_error(message);
  }
  const std::string verdict = owned.ColumnText(0);
  if (verdict != "ok") throw SqliteDamaged(Subject() + " is damaged: " + verdict);
}

}  // namespace backends::sqlite
