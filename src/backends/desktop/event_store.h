// The durable local store of analytics events: one SQLite database in the data directory,
// table events(id, time, service, name, params, exported).
//
//   id        INTEGER PRIMARY KEY, rising in the order the events were appended
//   time      REAL, seconds since the Unix epoch (wall clock)
//   service   TEXT, which analytics service took the event ("first", "second")
//   name      TEXT, the event name as the service received it
//   params    TEXT, a JSON array of {"name", "type", "value"} in the order given; type is one of
//             "none" (value null), "text", "int32", "int64", "double" (a value that JSON cannot
//             hold, NaN or an infinity, is written as the text "NaN", "Infinity", "-Infinity")
//   exported  INTEGER, 1 once a collector has taken the row (the export queue)
//
// Durability: WAL with synchronous=NORMAL. Each Append is one auto-committed INSERT through a
// prepared statement. In WAL mode NORMAL skips the fsync per commit, so an append costs a
// write to the log and never stalls a frame on the disk; a commit survives the process being
// killed at once, and only a power cut or an OS crash can drop the last few events (never
// corrupt the file). For analytics that trade is right; the preferences store, which holds
// the player's progress, uses FULL.
//
// The store keeps at most kMaxRows events: older rows are dropped when it is opened.
// An event is bounded before it is queued or stored: a name longer than kMaxNameBytes, a
// parameter name longer than that or a text value longer than kMaxTextBytes is cut at a
// character and ends in "..." (U+2026); parameters past kMaxParams are left out. Each cut is
// logged as a warning naming the event (its first 64 bytes), once per event name for the first
// 64 names so cut; what is stored is the bounded event.
// Text that is not valid UTF-8 is stored with U+FFFD in place of the bad bytes.
//
// Threading: every operation takes the store's own lock, so services may append from any
// thread; an append holds it for one INSERT.
//
// Writing off the frame: Enqueue hands an event (stamped with the time of the call) to the
// store's writer thread, which appends queued events in the order they were enqueued, as
// soon as they arrive; the caller never waits on the disk. Every read (Last, Count,
// Unexported, UnexportedCount) first waits until what was enqueued before it is written, so
// a reader sees every event logged before it asked. Flush waits likewise; the destructor
// writes out the queue before closing. What a kill (SIGKILL, a crash) can lose: the events
// still in the queue, those of the last few milliseconds that the writer had not yet
// appended; never an event older than that, and never a preference (another store).
//
// Opening in the background (OpenInBackground, the desktop game's way): the writer thread
// opens the file, setting a damaged one aside as OpenOrSetAside does, so the start of the
// game never waits on SQLite; events enqueued meanwhile are written once it is open. Every
// read and Flush wait for the open; while it fails, reads throw EventStoreUnavailable with
// its message.
//
// A store that cannot take events for now (another program holds its lock, the folder is
// read-only, the disk is full; the open or an append fails) loses none: the events wait in
// the queue, in order, and the writer tries again after 1 s, then after twice as long each
// time up to 30 s; once it can, they are written and that is logged. This is logged once each
// time it starts (an error when the store cannot be opened, a warning when an append fails),
// not at every try. At most kMaxWaiting events wait; past that the oldest are dropped, logged
// once. Flush returns once the writer has tried: events that still wait are not waited for.
// At the close the writer tries one last time; what still cannot be written is logged as a
// warning with its count and dropped.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <variant>
#include <vector>

#include "backends/sqlite/sqlite_database.h"
#include "engine/outside_data.h"
#include "engine/services/analytics_value.h"

namespace engine {

using EventValue = AnalyticsValue;

const char* EventValueKind(const EventValue& value);  // "none", "text", "int32", ...

// The file is not a usable store (not a database, damaged, or an events table of another
// shape), as opposed to a store that cannot be reached for now (permissions, locks).
using EventStoreDamaged = SqliteDamaged;

// A store opened in the background whose open failed; what() is the open's error.
struct EventStoreUnavailable : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct EventParam {
  std::string name;
  EventValue value;
  friend bool operator==(const EventParam&, const EventParam&) = default;
};

struct StoredEvent {
  std::int64_t id = 0;
  double time = 0;
  std::string service;
  std::string name;
  std::vector<EventParam> params;
  std::string paramsJson;   // the column as stored
  std::string paramsError;  // set when the column could not be read back; params then empty
  bool exported = false;
};

// The params column: encoding never throws; decoding throws std::runtime_error on text that
// is not such an array (an edited or damaged row).
std::string EncodeEventParams(const std::vector<EventParam>& params);
std::vector<EventParam> DecodeEventParams(std::string_view json);
// The params column as JSON for an export or a listing, parsed within the same limits; null
// for a row whose column is not JSON.
DataJson EventParamsJson(std::string_view json);

class EventStore {
 public:
  static constexpr std::int64_t kMaxRows = 100'000;
  static constexpr std::size_t kMaxNameBytes = 256;   // event and parameter names
  static constexpr std::size_t kMaxTextBytes = 4096;  // a text parameter's value
  static constexpr std::size_t kMaxParams = 64;
  // Events held while the store cannot take them.
  static constexpr std::size_t kMaxWaiting = 10'000;
  enum class Access { ReadWrite, ReadOnly };

  // Opens the database at `file`; ReadWrite creates it (not its directory) when missing.
  // Throws EventStoreDamaged naming the file when it is not a database, is damaged, or holds
  // an events table of another shape; std::runtime_error naming the file and the system's
  // reason (permission denied, read-only file system, disk full) when it cannot be opened.
  explicit EventStore(std::filesystem::path file, Access access = Access::ReadWrite);
  ~EventStore();
  EventStore(const EventStore&) = delete;
  EventStore& operator=(const EventStore&) = delete;

  // Opens `file`; a damaged file is logged with a warning, moved aside as `<file>.bad` (its
  // log as `<file>.bad-wal`) and replaced by an empty store. Other failures throw.
  static std::unique_ptr<EventStore> OpenOrSetAside(const std::filesystem::path& file);
  // The same, done by the store's writer thread: returns at once (see the top of this file).
  static std::unique_ptr<EventStore> OpenInBackground(const std::filesystem::path& file);

  const std::filesystem::path& File() const { return db_.file(); }

  // Throws std::runtime_error naming the file when the row cannot be written.
  void Append(std::string_view service, std::string_view name,
              const std::vector<EventParam>& params);
  void AppendAt(double unixTime, std::string_view service, std::string_view name,
                const std::vector<EventParam>& params);
  // Queues the event for the writer thread (started on the first call) and returns at once;
  // an event the store cannot take waits (see the top of this file).
  void Enqueue(std::string_view service, std::string_view name, std::vector<EventParam> params);
  // Waits until every event enqueued before the call is written, or the store could not take
  // them for now (they wait).
  void Flush() const;

  // The last `count` events, oldest first.
  std::vector<StoredEvent> Last(std::size_t count) const;
  std::int64_t Count() const;

  // The export queue: the oldest rows not yet exported, and marking rows taken (one
  // transaction).
  std::vector<StoredEvent> Unexported(std::size_t limit) const;
  std::int64_t UnexportedCount() const;
  void MarkExported(const std::vector<std::int64_t>& ids);

  static double Now();  // wall clock, seconds since the Unix epoch

 private:
  struct Background {};
  EventStore(std::filesystem::path file, Background);
  void Open(Access access);  // throws as the constructor does, leaving the store closed
  // Moves a damaged file (and its log) aside, logged as a warning; rethrows `damage` when the
  // file cannot be moved.
  static void SetAside(const std::filesystem::path& file, const EventStoreDamaged& damage);
  // Waits for what was enqueued (and a background open); throws EventStoreUnavailable when
  // the background open failed.
  void CheckOpen() const;

  bool CheckSchema();  // false when there is no events table yet
  std::vector<StoredEvent> Select(SqliteStatement& query, std::int64_t bound) const;
  std::int64_t Scalar(SqliteStatement& query) const;
  void Close() noexcept;
  void OpenSettingAside();  // Open(ReadWrite), setting a damaged file aside first
  // Appends what is queued, in order; `openFirst`: the store is opened by this thread.
  void WriterLoop(bool openFirst);
  void DropOldestWaiting();  // under queueMutex_
  // The event within the bounds above, the cuts logged (see the top of this file).
  std::string Bounded(std::string_view name, std::vector<EventParam>& params);

  struct Queued {
    double time;
    std::string service, name;
    std::vector<EventParam> params;
  };

  // The connection and its statements, under mutex_ (errors worded by the SQLite layer).
  mutable std::mutex mutex_;
  SqliteDatabase db_;
  SqliteStatement insert_, markExported_;
  mutable SqliteStatement last_, count_, unexported_, unexportedCount_;

  // The writer: a queue in enqueue order, drained by one thread.
  mutable std::mutex queueMutex_;
  mutable std::condition_variable queueWake_, queueIdle_;
  std::deque<Queued> queue_;
  bool writing_ = false;  // the writer holds events taken from the queue
  bool stopWriter_ = false;
  bool stalled_ = false;            // the last try to write failed; events wait
  std::size_t droppedWaiting_ = 0;  // since the store last took events
  std::string openError_;           // set while a background open fails, under queueMutex_
  static constexpr std::chrono::duration<double> kFirstRetry{1.0};
  static constexpr std::chrono::duration<double> kMaxRetry{30.0};
  std::thread writer_;

  std::mutex boundsMutex_;
  std::set<std::string> reportedCuts_;  // event names whose cut was logged
};

}  // namespace engine
