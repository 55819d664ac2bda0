// The durable local store of analytics events: one SQLite database in the data directory,
// table events(id, time, service, name, params, exported), at most kMaxRows rows. Promises:
// an append never stalls a frame on the disk (Enqueue hands it to the store's writer, an
// engine::Worker, in order: a thread of its own, or main-thread steps where there is none); a
// reader sees every event enqueued before it asked; a kill loses at most the events of the last
// few milliseconds, never corrupts the file; any thread may call it; every event is bounded
// (kMaxNameBytes, kMaxTextBytes, kMaxParams) before it is queued. The columns, the durability
// trade and the background open: docs/engine.md, "The event store".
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
#include <variant>
#include <vector>

#include "backends/sqlite/sqlite_database.h"
#include "engine/dispatcher.h"
#include "engine/outside_data.h"
#include "engine/services/analytics_value.h"
#include "engine/worker.h"

namespace backends::desktop {

using EventValue = engine::AnalyticsValue;

const char* EventValueKind(const EventValue& value);  // "none", "text", "int32", ...

// The file is not a usable store (not a database, damaged, or an events table of another
// shape), as opposed to a store that cannot be reached for now (permissions, locks).
using EventStoreDamaged = backends::sqlite::SqliteDamaged;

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
engine::DataJson EventParamsJson(std::string_view json);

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
  // Without a writer thread (`threads`, or none to be had) the writer's jobs are steps of
  // `dispatcher`; a store given none has a dispatcher of its own that only Flush, the reads and
  // the close run.
  explicit EventStore(std::filesystem::path file, Access access = Access::ReadWrite,
                      engine::Dispatcher* dispatcher = nullptr,
                      engine::Worker::Threads threads = engine::Worker::Threads::IfAvailable);
  ~EventStore();
  EventStore(const EventStore&) = delete;
  EventStore& operator=(const EventStore&) = delete;

  // Opens `file`; a damaged file is logged with a warning, moved aside as `<file>.bad` (its
  // log as `<file>.bad-wal`) and replaced by an empty store. Other failures throw.
  static std::unique_ptr<EventStore> OpenOrSetAside(const std::filesystem::path& file);
  // The same, done by the store's writer: returns at once (see the top of this file).
  static std::unique_ptr<EventStore> OpenInBackground(
      const std::filesystem::path& file, engine::Dispatcher* dispatcher = nullptr,
      engine::Worker::Threads threads = engine::Worker::Threads::IfAvailable);

  const std::filesystem::path& File() const { return db_.file(); }

  // Throws std::runtime_error naming the file when the row cannot be written.
  void Append(std::string_view service, std::string_view name,
              const std::vector<EventParam>& params);
  void AppendAt(double unixTime, std::string_view service, std::string_view name,
                const std::vector<EventParam>& params);
  // Queues the event for the writer (its thread starts on the first call) and returns at once;
  // an event the store cannot take waits (see the top of this file).
  void Enqueue(std::string_view service, std::string_view name, std::vector<EventParam> params);
  // Waits until every event enqueued before the call is written, or the store could not take
  // them for now (they wait). Without a writer thread, writes them now.
  void Flush() const;
  // Writes out what is queued (a store that cannot take it is tried once more, and what it
  // still refuses is logged as not kept) and stops the writer: from then on an event is
  // written by the caller at once, and nothing is posted to the dispatcher. Idempotent; the
  // destructor runs it.
  void Shutdown();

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
  EventStore(std::filesystem::path file, Background, engine::Dispatcher* dispatcher,
             engine::Worker::Threads threads);
  void Open(Access access);  // throws as the constructor does, leaving the store closed
  // Moves a damaged file (and its log) aside, logged as a warning; rethrows `damage` when the
  // file cannot be moved.
  static void SetAside(const std::filesystem::path& file, const EventStoreDamaged& damage);
  // Waits for what was enqueued (and a background open); throws EventStoreUnavailable when
  // the background open failed.
  void CheckOpen() const;

  bool CheckSchema();  // false when there is no events table yet
  std::vector<StoredEvent> Select(backends::sqlite::SqliteStatement& query,
                                  std::int64_t bound) const;
  std::int64_t Scalar(backends::sqlite::SqliteStatement& query) const;
  void Close() noexcept;
  void OpenSettingAside();  // Open(ReadWrite), setting a damaged file aside first
  // The writer's job: appends what is queued, in order, opening the store first when it is not
  // open; on the writer's thread it also waits out the delays before retries.
  void Drain();
  bool GiveLocked();  // under queueMutex_: true when the caller is to GiveDrain after it
  void GiveDrain();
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
  backends::sqlite::SqliteDatabase db_;
  backends::sqlite::SqliteStatement insert_, markExported_;
  mutable backends::sqlite::SqliteStatement last_, count_, unexported_, unexportedCount_;

  // The writer: a queue in enqueue order, drained by one job of the writer at a time.
  mutable std::mutex queueMutex_;
  mutable std::condition_variable queueWake_, queueIdle_;
  std::deque<Queued> queue_;
  bool open_ = true;         // false until a background open succeeds
  bool drainGiven_ = false;  // a drain is given to the writer and has not ended
  bool writing_ = false;     // the writer holds events taken from the queue
  bool stopWriter_ = false;
  bool stalled_ = false;            // the last try to write failed; events wait
  std::size_t droppedWaiting_ = 0;  // since the store last took events
  std::string openError_;           // set while a background open fails, under queueMutex_
  static constexpr std::chrono::duration<double> kFirstRetry{1.0};
  static constexpr std::chrono::duration<double> kMaxRetry{30.0};
  std::chrono::duration<double> delay_ = kFirstRetry;  // before the next retry
  std::chrono::steady_clock::time_point retryAt_;      // while stalled

  std::mutex boundsMutex_;
  std::set<std::string> reportedCuts_;  // event names whose cut was logged

  mutable engine::Dispatcher ownSteps_;  // the writer's steps for a store given no dispatcher
  mutable engine::Worker writer_;        // last: closed by Shutdown before the rest goes
};

// What the analytics services write through: enqueues the row unless `store` is null; a store
// that refuses it is logged as an error and the caller never sees it fail, so an analytics
// fault cannot break the game path that raised the event.
void EnqueueAnalyticsRow(EventStore* store, std::string_view service, const std::string& name,
                         const std::vector<EventParam>& params);

}  // namespace backends::desktop
