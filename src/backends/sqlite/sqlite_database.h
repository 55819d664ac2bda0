// The SQLite layer that every store on disk stands on (the preferences store here, the
// desktop's event store): one connection, its prepared statements, the wording of its errors
// and the integrity check before anything is written.
//
// Error wording, the same in every store: `<subject> "<file>" <what>: <cause> (<SQLite's
// message>)`, where the cause is the system's reason when there is one ("permission denied",
// "read-only file system", "disk full"), and `<subject> "<file>" is not a valid database:
// ...` when the file itself is damaged. The two kinds of fault are told apart so that nobody
// deletes a healthy file because its folder is full or read-only; a damaged file throws
// SqliteDamaged, the rest std::runtime_error.
//
// Threading: a Database is used by one thread at a time; the caller locks if it shares one.
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace backends::sqlite {

// The file is not a database, is damaged, or holds a table of another shape.
struct SqliteDamaged : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// A prepared statement, finalized when it goes. Empty until assigned one.
class SqliteStatement {
 public:
  SqliteStatement() = default;
  explicit SqliteStatement(sqlite3_stmt* statement) : statement_(statement) {}
  ~SqliteStatement();
  SqliteStatement(SqliteStatement&& other) noexcept;
  SqliteStatement& operator=(SqliteStatement&& other) noexcept;
  SqliteStatement(const SqliteStatement&) = delete;
  SqliteStatement& operator=(const SqliteStatement&) = delete;

  sqlite3_stmt* get() const { return statement_; }
  explicit operator bool() const { return statement_ != nullptr; }
  void Reset();  // finalizes the statement it holds

  // Binds text (an empty view as "", never NULL), SQLite's own copy.
  void BindText(int index, std::string_view text);
  int Step();
  // Ready for the next run: reset, bindings cleared.
  void Rewind();
  std::string ColumnText(int column) const;

 private:
  sqlite3_stmt* statement_ = nullptr;
};

class SqliteDatabase {
 public:
  // `subject` names what the file is, in errors: "preferences file", "event store".
  SqliteDatabase(std::string subject, std::filesystem::path file);
  ~SqliteDatabase();
  SqliteDatabase(const SqliteDatabase&) = delete;
  SqliteDatabase& operator=(const SqliteDatabase&) = delete;

  // Opens the file by its absolute path (a name starting with "file:" would be read as a URI
  // by this SQLite build), read-write and created when missing, or read-only; the connection
  // has no mutex of its own, extended result codes and `busyTimeoutMs` of waiting for another
  // process's lock. Then checks the file (CheckIntegrity) before anything writes to it, and
  // that a read-write file can be written. Throws as described at the top, the connection
  // closed.
  enum class Access { ReadWrite, ReadOnly };
  void Open(Access access, int busyTimeoutMs);
  // Errors from now on no longer ask the system about the file (see Cause).
  void Opened() { opening_ = false; }
  void Close() noexcept;

  sqlite3* handle() const { return db_; }
  const std::filesystem::path& file() const { return file_; }
  // `<subject> "<file>"`, the start of every error.
  std::string Subject() const;

  // True for a result code that says the file is damaged (not a database, corrupt).
  static bool IsDamage(int code);
  // The cause of a failed call with this result code in a few words, for people.
  std::string Cause(int code) const;
  // The message for `what` failing with `code` (see the top).
  std::string Describe(std::string_view what, int code) const;
  // Throws Describe(what, code): SqliteDamaged for damage, std::runtime_error otherwise.
  [[noreturn]] void Fail(std::string_view what, int code) const;
  [[noreturn]] void Fail(std::string_view what) const;  // with the connection's last error
  int LastCode() const;                                 // the connection's extended code
  // The cause in the last message Describe made ("permission denied", "the file is damaged"),
  // for a caller that tells the player after the connection is closed.
  const std::string& LastCause() const { return lastCause_; }

  // Runs `sql`; a failure is Fail(what).
  void Exec(const char* sql, std::string_view what);
  // A persistent prepared statement. A statement that does not fit the schema (another
  // program's table of that name) throws SqliteDamaged `<subject> does not hold <table>:
  // <SQLite's message>`; other failures Fail("cannot be read").
  SqliteStatement Prepare(const char* sql, std::string_view table) const;
  // PRAGMA quick_check: a file that cannot be read for now is told apart from a damaged one
  // ("is damaged: <verdict>", SqliteDamaged).
  void CheckIntegrity();

 private:
  int LastErrno() const;

  std::string subject_;
  std::filesystem::path file_;
  std::filesystem::path absolute_;
  bool readOnly_ = false;
  bool opening_ = true;  // errors until the store is open ask the system about the file
  sqlite3* db_ = nullptr;
  mutable std::string lastCause_;
};

std::string SqliteQuoted(std::string_view text);

}  // namespace backends::sqlite
