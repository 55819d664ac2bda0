/*
 * Keeps analytics events in a SQLite table and reads them back. Enqueue stamps an event and puts
 * it in a memory queue; Drain, run by the writer, takes the queue in batches, opens the database
 * if that is still to do, and inserts rows through AppendAt. When the store cannot take an event,
 * it and the ones behind it wait in memory for a retry after a growing delay. Reads, Append and
 * MarkExported first call CheckOpen, which flushes the queue, and then use the prepared statements
 * under mutex_; queueMutex_ guards the queue and the drain's flags.
 */
#include "backends/desktop/event_store.h"

#include <sqlite3.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <stdexcept>
#include <thread>

#include "engine/log.h"
#include "engine/outside_data.h"

namespace backends::desktop {
namespace {

using nlohmann::json;

constexpr int kBusyTimeoutMs = 500;
constexpr int kMaxParamsDepth = 2;  // a list of objects; anything deeper is not ours

constexpr const char* kTable = "a valid event table";

std::string Quoted(std::string_view text) { return backends::sqlite::SqliteQuoted(text); }

// JSON has no literal for NaN or the infinities, and the library would write them as null, so they
// are stored as strings that DoubleFromJson turns back.
json DoubleToJson(double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
  return value;
}

double DoubleFromJson(const json& value) {
  if (value.is_number()) return value.get<double>();
  if (value.is_string()) {
    const auto& text = value.get_ref<const std::string&>();
    if (text == "NaN") return std::numeric_limits<double>::quiet_NaN();
    if (text == "Infinity") return std::numeric_limits<double>::infinity();
    if (text == "-Infinity") return -std::numeric_limits<double>::infinity();
  }
  throw std::runtime_error("a double parameter holds " + value.dump());
}

// The parser holds non-negative integers as unsigned, so that case is tested first:
// 9223372036854775808 would turn negative in the cast and is refused before it. The caller's range
// comes last; 3000000000 passes the first check but fails the int32 bounds.
std::int64_t IntegerFromJson(const json& value, std::int64_t low, std::int64_t high) {
  std::int64_t n;
  if (value.is_number_unsigned()) {
    const auto u = value.get<std::uint64_t>();
    if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
      throw std::runtime_error("an integer parameter is out of range");
    n = static_cast<std::int64_t>(u);
  } else if (value.is_number_integer()) {
    n = value.get<std::int64_t>();
  } else {
    throw std::runtime_error("an integer parameter holds " + value.dump());
  }
  if (n < low || n > high) throw std::runtime_error("an integer parameter is out of range");
  return n;
}

}  // namespace

// These words are stored in each parameter's "type" and compared again in DecodeEventParams, so
// changing one makes older rows unreadable. The case numbers follow the order of the alternatives
// in EventValue.
const char* EventValueKind(const EventValue& value) {
  switch (value.index()) {
    case 0:
      return "none";
    case 1:
      return "text";
    case 2:
      return "int32";
    case 3:
      return "int64";
    default:
      return "double";
  }
}

// An int32 of 3 named "level" becomes {"name":"level","type":"int32","value":3}. A parameter
// without a value matches no branch and keeps the null that `value` starts with.
std::string EncodeEventParams(const std::vector<EventParam>& params) {
  json array = json::array();
  for (const auto& param : params) {
    json value;
    if (const auto* text = std::get_if<std::string>(&param.value)) {
      value = *text;
    } else if (const auto* i32 = std::get_if<std::int32_t>(&param.value)) {
      value = *i32;
    } else if (const auto* i64 = std::get_if<std::int64_t>(&param.value)) {
      value = *i64;
    } else if (const auto* d = std::get_if<double>(&param.value)) {
      value = DoubleToJson(*d);
    }
    array.push_back(
        {{"name", param.name}, {"type", EventValueKind(param.value)}, {"value", value}});
  }
  // With `replace`, bytes that are not valid UTF-8 become the replacement character; the default
  // handler would throw and the event would be lost.
  return array.dump(-1, ' ', false, json::error_handler_t::replace);
}

namespace {
constexpr engine::JsonLimits kParamsLimits{std::numeric_limits<std::size_t>::max(),
                                           kMaxParamsDepth};
}  // namespace

// Gives null instead of throwing for text that does not parse, so one bad row does not stop the
// exporter's whole batch. It checks only the JSON and not the shape of the entries.
engine::DataJson EventParamsJson(std::string_view text) {
  try {
    return engine::ParseJson(text, "", kParamsLimits);
  } catch (const engine::DataError&) {
    return nullptr;
  }
}

// All or nothing: one bad entry rejects the whole list. Parse and library errors are turned into
// std::runtime_error, which Select stores in the row's paramsError.
std::vector<EventParam> DecodeEventParams(std::string_view text) {
  json array;
  try {
    try {
      array = engine::ParseJson(text, "", kParamsLimits);
    } catch (const engine::DataError& e) {
      throw std::runtime_error(std::string("parameters: ") + e.what());
    }
    if (!array.is_array()) throw std::runtime_error("parameters are not a JSON list");
    std::vector<EventParam> params;
    params.reserve(array.size());
    for (const auto& entry : array) {
      if (!entry.is_object() || !entry.contains("name") || !entry.contains("type") ||
          !entry["name"].is_string() || !entry["type"].is_string()) {
        throw std::runtime_error("a parameter lacks its name or type");
      }
      EventParam param;
      param.name = entry["name"].get<std::string>();
      const auto& type = entry["type"].get_ref<const std::string&>();
      // A missing "value" reads as null, which suits "none" and is refused by the other types.
      const json value = entry.value("value", json());
      if (type == "none") {
        param.value = std::monostate{};
      } else if (type == "text") {
        if (!value.is_string()) throw std::runtime_error("a text parameter holds " + value.dump());
        param.value = value.get<std::string>();
      } else if (type == "int32") {
        param.value = static_cast<std::int32_t>(
            IntegerFromJson(value, std::numeric_limits<std::int32_t>::min(),
                            std::numeric_limits<std::int32_t>::max()));
      } else if (type == "int64") {
        param.value = IntegerFromJson(value, std::numeric_limits<std::int64_t>::min(),
                                      std::numeric_limits<std::int64_t>::max());
      } else if (type == "double") {
        param.value = DoubleFromJson(value);
      } else {
        throw std::runtime_error("unknown parameter type " + Quoted(type));
      }
      params.push_back(std::move(param));
    }
    return params;
  } catch (const json::exception& e) {
    throw std::runtime_error(std::string("parameters are not valid JSON: ") + e.what());
  }
}

EventStore::EventStore(std::filesystem::path file, Access access, engine::Dispatcher* dispatcher,
                       engine::Worker::Threads threads)
    : db_("event store", std::move(file)),
      writer_(dispatcher ? *dispatcher : ownSteps_, "analytics", threads) {
  Open(access);
}

EventStore::EventStore(std::filesystem::path file, Background, engine::Dispatcher* dispatcher,
                       engine::Worker::Threads threads)
    : db_("event store", std::move(file)),
      writer_(dispatcher ? *dispatcher : ownSteps_, "analytics", threads) {
  // These flags are set before the drain is given, while no other thread can know the store. With
  // open_ false, Drain goes on to open the file even though the queue is empty, and drainGiven_
  // keeps Enqueue from giving a second drain.
  open_ = false;
  writing_ = true;  // the open counts as a write in progress: Flush and every read wait for it
  drainGiven_ = true;
  GiveDrain();
}

// Only damage moves the file away. Other failures, such as a folder that cannot be written, pass
// through and leave the file in place for the next try, as does a failure of the second Open.
void EventStore::OpenSettingAside() {
  try {
    Open(Access::ReadWrite);
  } catch (const EventStoreDamaged& e) {
    SetAside(db_.file(), e);
    Open(Access::ReadWrite);
  }
}

std::unique_ptr<EventStore> EventStore::OpenInBackground(const std::filesystem::path& file,
                                                         engine::Dispatcher* dispatcher,
                                                         engine::Worker::Threads threads) {
  return std::unique_ptr<EventStore>(new EventStore(file, Background{}, dispatcher, threads));
}

// Prepares the statements the rest of the class relies on. Opened for reading only, insert_ and
// markExported_ stay empty, which is how AppendAt and MarkExported recognise that mode; if the
// table is missing as well, the query statements stay empty and reads find nothing.
void EventStore::Open(Access access) {
  const bool readOnly = access == Access::ReadOnly;
  std::error_code error;
  if (readOnly && !std::filesystem::exists(db_.file(), error))
    throw std::runtime_error(db_.Subject() + " does not exist");
  db_.Open(readOnly ? backends::sqlite::SqliteDatabase::Access::ReadOnly
                    : backends::sqlite::SqliteDatabase::Access::ReadWrite,
           kBusyTimeoutMs);
  try {
    const bool existing = CheckSchema();
    if (!readOnly) {
      // In WAL mode other connections can read while this one writes. With synchronous=NORMAL a
      // power cut may lose the latest commits but does not corrupt the database.
      db_.Exec("PRAGMA journal_mode=WAL", "cannot be set up");
      db_.Exec("PRAGMA synchronous=NORMAL", "cannot be set up");
      if (!existing) {
        db_.Exec(
            "CREATE TABLE events(id INTEGER PRIMARY KEY, time REAL NOT NULL, "
            "service TEXT NOT NULL, name TEXT NOT NULL, params TEXT NOT NULL, "
            "exported INTEGER NOT NULL DEFAULT 0)",
            "cannot be set up");
        // A partial index holds only the rows still to be exported, so finding them stays cheap
        // however many exported rows the table keeps.
        db_.Exec("CREATE INDEX events_unexported ON events(id) WHERE exported = 0",
                 "cannot be set up");
        db_.Exec("PRAGMA user_version=1", "cannot be set up");
      }
      // Trims by id distance and only at opening, so the table can grow past kMaxRows during a
      // run. If kMaxRows were 1000 and the newest id 1500, ids up to 500 would go, exported or
      // not. In an empty table MAX is NULL and nothing matches.
      backends::sqlite::SqliteStatement prune =
          db_.Prepare("DELETE FROM events WHERE id <= (SELECT MAX(id) FROM events) - ?1", kTable);
      sqlite3_bind_int64(prune.get(), 1, kMaxRows);
      if (prune.Step() != SQLITE_DONE) db_.Fail("cannot be trimmed");
      insert_ = db_.Prepare(
          "INSERT INTO events(time, service, name, params) VALUES(?1, ?2, ?3, ?4)", kTable);
      markExported_ = db_.Prepare("UPDATE events SET exported = 1 WHERE id = ?1", kTable);
    }
    db_.Opened();
    if (existing || !readOnly) {
      // The inner query picks the newest rows, the outer one puts them back in oldest-first order.
      last_ = db_.Prepare(
          "SELECT id, time, service, name, params, exported FROM "
          "(SELECT * FROM events ORDER BY id DESC LIMIT ?1) ORDER BY id ASC",
          kTable);
      count_ = db_.Prepare("SELECT COUNT(*) FROM events", kTable);
      unexported_ = db_.Prepare(
          "SELECT id, time, service, name, params, exported FROM events "
          "WHERE exported = 0 ORDER BY id ASC LIMIT ?1",
          kTable);
      unexportedCount_ = db_.Prepare("SELECT COUNT(*) FROM events WHERE exported = 0", kTable);
    }
  } catch (...) {
    // Leaves no half-open database behind, so the file can be moved aside or Open called again.
    Close();
    throw;
  }
}

EventStore::~EventStore() {
  // The writer has to finish first, because its drain uses the statements that Close releases.
  Shutdown();
  Close();
}

// With stopWriter_ set, GiveLocked ignores the retry delay, so events still waiting get a last
// attempt before the writer closes. Drain discards what fails then.
void EventStore::Shutdown() {
  bool give = false;
  {
    std::lock_guard lock(queueMutex_);
    stopWriter_ = true;
    give = GiveLocked();
  }
  queueWake_.notify_all();  // a drain waiting to retry tries once more now
  if (give) GiveDrain();
  writer_.Close();
}

// The caller holds queueMutex_ and, on true, must call GiveDrain after releasing it. Setting
// drainGiven_ here keeps it to one drain at a time, which is what preserves the order of events. A
// store not yet open needs a drain even with an empty queue.
bool EventStore::GiveLocked() {
  if (drainGiven_ || (open_ && queue_.empty())) return false;
  // A store that could not take the last events is tried again once the delay is over: by the
  // drain that waits for it on the writer's thread, or without one by the first event after it.
  if (stalled_ && !stopWriter_ && std::chrono::steady_clock::now() < retryAt_) return false;
  drainGiven_ = true;
  return true;
}

void EventStore::GiveDrain() {
  writer_.Run([this] { Drain(); });
}

namespace {

// `text`, or when it is longer than `maxBytes` its start that fits them with the ellipsis,
// cut between characters.
std::string Cut(std::string_view text, std::size_t maxBytes) {
  // The ellipsis takes 3 bytes in UTF-8, so maxBytes must be at least 3. For a limit of 64 the
  // text is cut at byte 61, or earlier if that byte continues a character (10xxxxxx), since the
  // cut moves back to where the character starts.
  static constexpr std::string_view kEllipsis = "\xE2\x80\xA6";
  if (text.size() <= maxBytes) return std::string(text);
  std::size_t end = maxBytes - kEllipsis.size();
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return std::string(text.substr(0, end)) + std::string(kEllipsis);
}

}  // namespace

// Shortens `params` in place and returns the shortened name. The cuts are gathered first so that
// one warning names them all.
std::string EventStore::Bounded(std::string_view name, std::vector<EventParam>& params) {
  std::vector<std::string> cuts;
  std::string bounded(name);
  if (name.size() > kMaxNameBytes) {
    bounded = Cut(name, kMaxNameBytes);
    cuts.push_back("its name of " + std::to_string(name.size()) + " bytes is cut to " +
                   std::to_string(kMaxNameBytes));
  }
  if (params.size() > kMaxParams) {
    cuts.push_back(std::to_string(params.size() - kMaxParams) + " parameters past " +
                   std::to_string(kMaxParams) + " are left out");
    params.resize(kMaxParams);
  }
  for (EventParam& param : params) {
    if (param.name.size() > kMaxNameBytes) {
      cuts.push_back("a parameter name of " + std::to_string(param.name.size()) +
                     " bytes is cut to " + std::to_string(kMaxNameBytes));
      param.name = Cut(param.name, kMaxNameBytes);
    }
    auto* text = std::get_if<std::string>(&param.value);
    if (text && text->size() > kMaxTextBytes) {
      cuts.push_back("the text of \"" + Cut(param.name, 64) + "\" (" +
                     std::to_string(text->size()) + " bytes) is cut to " +
                     std::to_string(kMaxTextBytes));
      *text = Cut(*text, kMaxTextBytes);
    }
  }
  if (cuts.empty()) return bounded;
  const std::string shown = Cut(name, 64);
  {
    std::lock_guard lock(boundsMutex_);
    // Each shown name is reported once, and at most 64 names are remembered, so a flood of
    // oversized events fills neither the log nor memory. The cuts themselves are made either way.
    if (reportedCuts_.size() >= 64 || !reportedCuts_.insert(shown).second) return bounded;
  }
  std::string what;
  for (const std::string& cut : cuts) what += (what.empty() ? "" : "; ") + cut;
  engine::Log::Warning("analytics: event \"" + shown + "\" is stored within the bounds: " + what);
  return bounded;
}

void EventStore::Enqueue(std::string_view service, std::string_view name,
                         std::vector<EventParam> params) {
  // Done before the lock is taken, as it copies text and may log.
  std::string bounded = Bounded(name, params);
  bool give = false;
  {
    std::lock_guard lock(queueMutex_);
    // The time is taken now and travels with the event, so a row written after a long stall still
    // shows when the event happened.
    queue_.push_back({Now(), std::string(service), std::move(bounded), std::move(params)});
    DropOldestWaiting();
    give = GiveLocked();
  }
  if (give) GiveDrain();  // outside the lock: a closed writer runs it here
}

// The caller holds queueMutex_. The warning comes with the first drop only; droppedWaiting_ keeps
// counting until a drain succeeds, which reports the total and sets it back to 0.
void EventStore::DropOldestWaiting() {
  if (queue_.size() <= kMaxWaiting) return;
  const std::size_t dropped = queue_.size() - kMaxWaiting;
  queue_.erase(queue_.begin(), queue_.begin() + static_cast<std::ptrdiff_t>(dropped));
  if (droppedWaiting_ == 0)
    engine::Log::Warning("analytics: " + std::to_string(kMaxWaiting) +
                         " events wait for the event store " +
                         backends::sqlite::SqliteQuoted(db_.file().string()) +
                         "; the oldest are dropped from now on");
  droppedWaiting_ += dropped;
}

// Returns once the queue is written or the store has stalled, so a return does not prove that the
// events are on disk. It must not be called from within a drain's write, since it waits for
// writing_ to clear.
void EventStore::Flush() const {
  const auto done = [this] { return (queue_.empty() || stalled_) && !writing_ && !drainGiven_; };
  if (writer_.Threaded()) {
    std::unique_lock lock(queueMutex_);
    // A drain that waits to retry is not waited for: the events wait, as Flush promises.
    queueIdle_.wait(lock, [&] { return (queue_.empty() || stalled_) && !writing_; });
    return;
  }
  // Without a thread the drain given is a step still to run: it runs here, unless another
  // thread's Flush runs it now.
  for (;;) {
    writer_.Flush();
    // The steps a store given no dispatcher posted itself have nothing left to run; nobody else
    // takes them, so they go here rather than pile up.
    ownSteps_.Drain();
    std::unique_lock lock(queueMutex_);
    if (done()) return;
    if (writing_) {
      queueIdle_.wait(lock, [this] { return !writing_; });
    } else {
      lock.unlock();
      std::this_thread::yield();  // taken by the other thread, about to begin
    }
  }
}

// Writes batches until the queue is empty or it has to give up for now. The lock is released
// during disk work, so Enqueue does not wait for SQLite.
void EventStore::Drain() {
  // Only a drain on the writer's own thread may wait out the delay before a retry; a main-thread
  // step leaves the events waiting for the first event after it (GiveLocked).
  const bool mayWait = writer_.OnWorkerThread();
  std::deque<Queued> batch;
  std::unique_lock lock(queueMutex_);
  for (;;) {
    if (stalled_ && !stopWriter_) {
      // The store could not take the last events: they wait, and the next try comes after a
      // delay that doubles up to a limit, or at the close.
      if (!mayWait && std::chrono::steady_clock::now() < retryAt_) break;
      queueWake_.wait_until(lock, retryAt_, [this] { return stopWriter_; });
    }
    // Read before the batch is taken: a stop that arrives during the write leaves `last` false,
    // and the loop makes one more pass for the events that came in meanwhile.
    const bool last = stopWriter_;
    if (open_ && queue_.empty()) break;
    bool open = open_;
    // `batch` is empty here, so the swap leaves an empty queue for new events to gather in.
    batch.swap(queue_);
    writing_ = true;
    lock.unlock();

    std::string failure;
    if (!open) {
      try {
        OpenSettingAside();
        open = true;
      } catch (const std::exception& e) {
        failure = e.what();
      }
    }
    // Stops at the index of the event that failed. If the third of 5 fails, `written` is 2 and the
    // last three go back to the queue, the failed one first.
    std::size_t written = 0;
    for (; open && written < batch.size(); ++written) {
      const Queued& e = batch[written];
      try {
        // AppendAt and not Append: Append would flush, and Flush waits for the writing_ flag that
        // this very drain holds.
        AppendAt(e.time, e.service, e.name, e.params);
      } catch (const std::exception& error) {
        if (!insert_) {  // opened for reading only: it never takes an event
          engine::Log::Error(std::string("analytics: ") + error.what());
          // The event counts as written and is dropped; putting it back would retry it without
          // end.
          continue;
        }
        failure = error.what();
        break;
      }
    }

    lock.lock();
    open_ = open;
    // What was not written goes back in front of what was enqueued meanwhile, in order.
    for (std::size_t i = batch.size(); i > written; --i) queue_.push_front(std::move(batch[i - 1]));
    batch.clear();
    // The events put back and the new ones together may exceed the limit.
    DropOldestWaiting();
    if (failure.empty()) {
      if (stalled_) {
        engine::Log::Info(
            "analytics: the event store " + backends::sqlite::SqliteQuoted(db_.file().string()) +
            " takes events again; the waiting ones are written" +
            (droppedWaiting_ ? " (" + std::to_string(droppedWaiting_) + " dropped)" : ""));
      }
      stalled_ = false;
      droppedWaiting_ = 0;
      delay_ = kFirstRetry;
      openError_.clear();
    } else {
      if (!stalled_) {
        // Once for each time the store stops taking events, not at every retry.
        const std::string wait = "; analytics events wait in memory (at most " +
                                 std::to_string(kMaxWaiting) + ") until it can take them";
        if (open_)
          engine::Log::Warning("analytics: " + failure + wait);
        else
          engine::Log::Error(failure + wait);
      }
      stalled_ = true;
      // Doubled before use, so the first wait after a success is twice kFirstRetry, the next four
      // times, up to kMaxRetry.
      delay_ = std::min(delay_ * 2, kMaxRetry);
      retryAt_ = std::chrono::steady_clock::now() +
                 std::chrono::duration_cast<std::chrono::steady_clock::duration>(delay_);
      // Set only while the database is not open, which makes CheckOpen throw. If an open store
      // fails to insert, reads are still allowed.
      if (!open_) openError_ = failure;
    }
    // Cleared only after the unwritten events are back in the queue, under the same lock, so Flush
    // cannot mistake them for written.
    writing_ = false;
    if (last && (stalled_ || queue_.empty())) {
      if (!queue_.empty())
        engine::Log::Warning("analytics: " + std::to_string(queue_.size()) +
                             " events were not kept: the event store " +
                             backends::sqlite::SqliteQuoted(db_.file().string()) +
                             " could not take them before the game ended");
      queue_.clear();
      break;
    }
    if (queue_.empty() || stalled_) queueIdle_.notify_all();
  }
  // Happens under the lock that saw the queue empty or stalled. An Enqueue that follows finds the
  // flag clear and can give a new drain, so no event is left behind unnoticed.
  drainGiven_ = false;
  queueIdle_.notify_all();
}

// Statements go before the connection, since SQLite does not fully close one that still has
// prepared statements.
void EventStore::Close() noexcept {
  for (backends::sqlite::SqliteStatement* statement :
       {&insert_, &last_, &count_, &unexported_, &unexportedCount_, &markExported_})
    statement->Reset();
  db_.Close();
}

std::unique_ptr<EventStore> EventStore::OpenOrSetAside(const std::filesystem::path& file) {
  try {
    return std::make_unique<EventStore>(file);
  } catch (const EventStoreDamaged& e) {
    SetAside(file, e);
    return std::make_unique<EventStore>(file);
  }
}

// For "events.db" the copies are "events.db.bad" and "events.db.bad-wal", the names SQLite expects
// to belong together, so recent changes in the log stay with the damaged file. A log left behind
// would be taken for the new database's. The -shm file is only an index that SQLite rebuilds. An
// earlier .bad file is replaced.
void EventStore::SetAside(const std::filesystem::path& file, const EventStoreDamaged& e) {
  std::filesystem::path aside = file;
  aside += ".bad";
  std::filesystem::path wal = file, walAside = file, shm = file;
  wal += "-wal";
  walAside += ".bad-wal";
  shm += "-shm";
  std::error_code error;
  std::filesystem::rename(file, aside, error);
  if (error) throw e;  // cannot move it: the original error says what is wrong
  if (std::filesystem::exists(wal, error)) std::filesystem::rename(wal, walAside, error);
  std::filesystem::remove(shm, error);
  engine::Log::Warning(std::string(e.what()) + "; kept as " + Quoted(aside.string()) +
                       ", starting an empty event store");
}

// Call it before taking mutex_: the flush waits for a drain, and that drain needs mutex_ in
// AppendAt.
void EventStore::CheckOpen() const {
  Flush();  // a store opened in the background is open, or has failed for now, once this returns
  std::lock_guard lock(queueMutex_);
  if (!openError_.empty()) throw EventStoreUnavailable(openError_);
}

bool EventStore::CheckSchema() {
  backends::sqlite::SqliteStatement info =
      db_.Prepare("SELECT name FROM pragma_table_info('events')", kTable);
  std::set<std::string> columns;
  int rc;
  while ((rc = info.Step()) == SQLITE_ROW) columns.insert(info.ColumnText(0));
  if (rc != SQLITE_DONE) db_.Fail("cannot be read");
  if (columns.empty()) return false;
  for (const char* needed : {"id", "time", "service", "name", "params", "exported"}) {
    if (!columns.contains(needed)) {
      throw EventStoreDamaged(db_.Subject() + " holds an events table without the column " +
                              Quoted(needed));
    }
  }
  return true;
}

double EventStore::Now() {
  return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

void EventStore::Append(std::string_view service, std::string_view name,
                        const std::vector<EventParam>& params) {
  CheckOpen();  // and after what was enqueued before it
  // Bounded edits the list in place, so it works on a copy of the caller's.
  std::vector<EventParam> bounded = params;
  const std::string boundedName = Bounded(name, bounded);
  AppendAt(Now(), service, boundedName, bounded);
}

void EventStore::AppendAt(double unixTime, std::string_view service, std::string_view name,
                          const std::vector<EventParam>& params) {
  const std::string encoded = EncodeEventParams(params);
  std::lock_guard lock(mutex_);
  if (!insert_) {
    throw std::runtime_error(db_.Subject() + ": cannot append event " + Quoted(name) +
                             ": it is open read-only");
  }
  sqlite3_bind_double(insert_.get(), 1, unixTime);
  insert_.BindText(2, service);
  insert_.BindText(3, name);
  insert_.BindText(4, encoded);
  // The message is fetched before Rewind, as a later call on the connection can replace it. Rewind
  // runs after a failure too, so the next event finds a statement it can bind.
  const int rc = insert_.Step();
  const std::string error =
      rc == SQLITE_DONE ? std::string() : db_.Describe("cannot append event " + Quoted(name), rc);
  insert_.Rewind();
  if (rc != SQLITE_DONE) throw std::runtime_error(error);
}

// The caller holds mutex_. A row whose parameters cannot be decoded is still returned, with the
// raw text and paramsError, so the exporter can send it and mark it.
std::vector<StoredEvent> EventStore::Select(backends::sqlite::SqliteStatement& query,
                                            std::int64_t bound) const {
  std::vector<StoredEvent> events;
  if (!query) return events;  // read-only and no table yet
  sqlite3_stmt* statement = query.get();
  sqlite3_bind_int64(statement, 1, bound);
  int rc;
  while ((rc = query.Step()) == SQLITE_ROW) {
    StoredEvent event;
    event.id = sqlite3_column_int64(statement, 0);
    event.time = sqlite3_column_double(statement, 1);
    event.service = query.ColumnText(2);
    event.name = query.ColumnText(3);
    event.paramsJson = query.ColumnText(4);
    event.exported = sqlite3_column_int64(statement, 5) != 0;
    try {
      event.params = DecodeEventParams(event.paramsJson);
    } catch (const std::exception& e) {
      event.paramsError = e.what();
    }
    events.push_back(std::move(event));
  }
  const std::string error = rc == SQLITE_DONE ? std::string() : sqlite3_errmsg(db_.handle());
  sqlite3_reset(statement);
  if (rc != SQLITE_DONE) {
    throw std::runtime_error(db_.Subject() + " cannot be read: " + error);
  }
  return events;
}

// The caller holds mutex_. A COUNT query gives exactly one row, even for an empty table, so any
// other result is an error.
std::int64_t EventStore::Scalar(backends::sqlite::SqliteStatement& query) const {
  if (!query) return 0;
  sqlite3_stmt* statement = query.get();
  const int rc = sqlite3_step(statement);
  const std::int64_t value = rc == SQLITE_ROW ? sqlite3_column_int64(statement, 0) : 0;
  const std::string error = rc == SQLITE_ROW ? std::string() : sqlite3_errmsg(db_.handle());
  sqlite3_reset(statement);
  if (rc != SQLITE_ROW) {
    throw std::runtime_error(db_.Subject() + " cannot be read: " + error);
  }
  return value;
}

std::vector<StoredEvent> EventStore::Last(std::size_t count) const {
  CheckOpen();
  std::lock_guard lock(mutex_);
  // SQLite takes a negative LIMIT as no limit; without the clamp the largest size_t would become
  // -1 and return the whole table.
  return Select(last_, static_cast<std::int64_t>(std::min<std::size_t>(count, INT64_MAX)));
}

std::int64_t EventStore::Count() const {
  CheckOpen();
  std::lock_guard lock(mutex_);
  return Scalar(count_);
}

std::vector<StoredEvent> EventStore::Unexported(std::size_t limit) const {
  CheckOpen();
  std::lock_guard lock(mutex_);
  return Select(unexported_, static_cast<std::int64_t>(std::min<std::size_t>(limit, INT64_MAX)));
}

std::int64_t EventStore::UnexportedCount() const {
  CheckOpen();
  std::lock_guard lock(mutex_);
  return Scalar(unexportedCount_);
}

// Marks all ids or none. An id that no longer exists matches no row and is not an error. Holding
// mutex_ throughout keeps the writer's inserts, which use the same connection, out of a
// transaction that may be rolled back.
void EventStore::MarkExported(const std::vector<std::int64_t>& ids) {
  CheckOpen();
  std::lock_guard lock(mutex_);
  if (!markExported_) throw std::runtime_error(db_.Subject() + " is open read-only");
  if (sqlite3_exec(db_.handle(), "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK)
    db_.Fail("cannot mark rows");
  for (std::int64_t id : ids) {
    sqlite3_bind_int64(markExported_.get(), 1, id);
    const int rc = markExported_.Step();
    // A statement must be reset before it can be bound again for the next id.
    sqlite3_reset(markExported_.get());
    if (rc != SQLITE_DONE) {
      const std::string error = sqlite3_errmsg(db_.handle());
      sqlite3_exec(db_.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
      throw std::runtime_error(db_.Subject() + ": cannot mark rows exported: " + error);
    }
  }
  if (sqlite3_exec(db_.handle(), "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
    // Copied first, because ROLLBACK overwrites the connection's message. The rollback is needed
    // since a failed COMMIT can leave the transaction open, and the next BEGIN would fail.
    const std::string error = sqlite3_errmsg(db_.handle());
    sqlite3_exec(db_.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
    throw std::runtime_error(db_.Subject() + ": cannot mark rows exported: " + error);
  }
}

// Lets callers report events without handling errors: no store means nothing is recorded, and an
// exception ends up in the log. Failures while writing come later, in Drain, and do not reach this
// catch.
void EnqueueAnalyticsRow(EventStore* store, std::string_view service, const std::string& name,
                         const std::vector<EventParam>& params) {
  if (store == nullptr) return;
  try {
    store->Enqueue(service, name, params);  // written by the store's writer, in order
  } catch (const std::exception& e) {
    engine::Log::Error(std::string("analytics: ") + e.what());
  }
}

}  // namespace backends::desktop
