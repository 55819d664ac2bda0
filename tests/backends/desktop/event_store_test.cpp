/*
 * Exercises the event store on real SQLite files in temporary folders: round trips of parameters,
 * the export queue, damaged files, full or read-only disks, and queued writing with and without a
 * writer thread. Append writes before it returns and throws in the caller when it cannot, while
 * Enqueue leaves the write for later; reads and Flush first bring in what is queued, if the store
 * can take it. To see what has really reached the file, tests close the store by ending its scope
 * and reopen it, or read through a second, read-only store. The fault tests skip themselves where
 * the system cannot provide the fault.
 */
#include "backends/desktop/event_store.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <map>
#include <sstream>
#include <thread>

#include "backends/desktop/desktop_test_util.h"
#include "engine/log.h"
#include "fs_faults.h"

namespace {

using backends::desktop::EventParam;
using backends::desktop::EventStore;

// Binary mode keeps the bytes as they are, so two results can be compared exactly. A file that
// cannot be opened gives an empty string, not an error.
std::string ReadFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(DesktopEventStoreTest, KeepsEveryKindOfParameterAcrossReopening) {
  desktoptest::TempDir dir;
  const auto file = dir.path() / "events.db";
  // Holds both ends of each integer range, an absent value, an empty name with an empty text, and
  // quotes that would break an SQL statement put together from text.
  const std::vector<EventParam> params = {
      {"event_type", std::string("level")},
      {"level", std::int32_t{-1}},
      {"i32_low", std::numeric_limits<std::int32_t>::min()},
      {"i32_high", std::numeric_limits<std::int32_t>::max()},
      {"i64_low", std::numeric_limits<std::int64_t>::min()},
      {"i64_high", std::numeric_limits<std::int64_t>::max()},
      {"value", 0.1},
      {"negative_zero", -0.0},
      {"absent", std::monostate{}},
      {"quote", std::string("it's \"quoted\"'); DROP TABLE events;--")},
      {"unicode", std::string("caf\xc3\xa9 \xe2\x9c\x93")},
      {"", std::string()},
      {"same", std::int64_t{1}},
      {"same", std::int64_t{2}},  // the store keeps what it is given, duplicates included
  };
  {
    // The inner scope closes the store, so what is read below can only come from the file.
    EventStore store(file);
    store.AppendAt(1700000000.25, "first", "level_start", params);
    store.Append("second", "it's; DROP TABLE events", {});
  }
  EventStore reopened(file);
  const auto events = reopened.Last(10);
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].service, "first");
  EXPECT_EQ(events[0].name, "level_start");
  EXPECT_DOUBLE_EQ(events[0].time, 1700000000.25);
  EXPECT_EQ(events[0].params, params);
  // -0.0 == 0.0 is true, so the comparison of the lists above would not notice a lost sign. Index
  // 7 is negative_zero.
  EXPECT_TRUE(std::signbit(std::get<double>(events[0].params[7].value)));
  EXPECT_TRUE(events[0].paramsError.empty());
  EXPECT_EQ(events[1].name, "it's; DROP TABLE events");
  EXPECT_TRUE(events[1].params.empty());
  // Append takes the time itself, unlike AppendAt, so only closeness to the present can be
  // checked.
  EXPECT_LT(std::abs(events[1].time - EventStore::Now()), 60.0);
  EXPECT_EQ(reopened.Count(), 2);
}

TEST(DesktopEventStoreTest, ValuesJsonCannotHoldStillComeBack) {
  desktoptest::TempDir dir;
  EventStore store(dir.path() / "events.db");
  const double inf = std::numeric_limits<double>::infinity();
  // JSON has no numbers for NaN and the infinities, and its texts must be valid UTF-8. The bad
  // text is split in two literals because \xfe would otherwise take the following c and d as
  // further hex digits.
  store.Append("first", "odd",
               {{"nan", std::numeric_limits<double>::quiet_NaN()},
                {"inf", inf},
                {"minus_inf", -inf},
                {"bad_utf8", std::string("ab\xff\xfe"
                                         "cd")},
                {"nan_text", std::string("NaN")}});
  const auto params = store.Last(1).at(0).params;
  ASSERT_EQ(params.size(), 5u);
  // NaN is unequal even to itself, so an equality check could not pass here.
  EXPECT_TRUE(std::isnan(std::get<double>(params[0].value)));
  EXPECT_EQ(std::get<double>(params[1].value), inf);
  EXPECT_EQ(std::get<double>(params[2].value), -inf);
  // Each of the two invalid bytes becomes its own U+FFFD (EF BF BD), so the 6 bytes stored come
  // back as 10.
  EXPECT_EQ(std::get<std::string>(params[3].value),
            "ab\xef\xbf\xbd\xef\xbf\xbd"
            "cd");
  EXPECT_EQ(std::get<std::string>(params[4].value), "NaN");  // a text stays a text
}

TEST(DesktopEventStoreTest, LastGivesTheNewestEventsOldestFirst) {
  desktoptest::TempDir dir;
  EventStore store(dir.path() / "events.db");
  for (int i = 1; i <= 5; ++i) store.Append("first", "e" + std::to_string(i), {});
  auto names = [](const std::vector<backends::desktop::StoredEvent>& events) {
    std::string joined;
    for (const auto& e : events) joined += e.name + " ";
    return joined;
  };
  EXPECT_EQ(names(store.Last(3)), "e3 e4 e5 ");
  // Asking for more than there is gives what there is.
  EXPECT_EQ(names(store.Last(50)), "e1 e2 e3 e4 e5 ");
  EXPECT_TRUE(store.Last(0).empty());
}

TEST(DesktopEventStoreTest, ExportQueueSurvivesReopening) {
  desktoptest::TempDir dir;
  const auto file = dir.path() / "events.db";
  {
    EventStore store(file);
    for (int i = 1; i <= 4; ++i) store.Append("first", "e" + std::to_string(i), {});
    const auto batch = store.Unexported(2);
    ASSERT_EQ(batch.size(), 2u);
    // Only e1 and e2 are marked, so two of the four events must still be queued after the
    // reopening.
    store.MarkExported({batch[0].id, batch[1].id});
  }
  EventStore store(file);
  EXPECT_EQ(store.UnexportedCount(), 2);
  const auto rest = store.Unexported(10);
  ASSERT_EQ(rest.size(), 2u);
  EXPECT_EQ(rest[0].name, "e3");
  // Marking does not delete: e1 is still listed, now flagged as exported, while e4 at index 3 is
  // not.
  EXPECT_TRUE(store.Last(4)[0].exported);
  EXPECT_FALSE(store.Last(4)[3].exported);
}

TEST(DesktopEventStoreTest, RefusesFilesThatAreNoEventStoreAndSetsThemAside) {
  desktoptest::TempDir dir;
  const auto text = dir.path() / "text.db";
  { std::ofstream(text) << "this is not a database, it is a note that must survive\n"; }
  const auto foreign = dir.path() / "foreign.db";
  {
    // A valid SQLite file whose events table has other columns: being a database with a table of
    // that name is not enough to be taken for a store.
    sqlite3* db = nullptr;
    sqlite3_open(foreign.c_str(), &db);
    sqlite3_exec(db, "CREATE TABLE events(a, b); INSERT INTO events VALUES(1, 2)", nullptr, nullptr,
                 nullptr);
    sqlite3_close(db);
  }
  for (const auto& file : {text, foreign}) {
    SCOPED_TRACE(file.string());
    const std::string before = ReadFile(file);
    try {
      EventStore store(file);
      ADD_FAILURE() << "opened";
    } catch (const backends::desktop::EventStoreDamaged& e) {
      EXPECT_NE(std::string(e.what()).find(file.string()), std::string::npos) << e.what();
    }
    EXPECT_EQ(ReadFile(file), before);  // refused before anything was written

    engine::LogCapture log;
    auto store = EventStore::OpenOrSetAside(file);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, file.string())) << file;
    // += adds the suffix to the file name itself, giving text.db.bad; /= would make it a path
    // below the file.
    std::filesystem::path aside = file;
    aside += ".bad";
    EXPECT_EQ(ReadFile(aside), before);
    // The original path now holds a new, working store that starts empty, hence the count of 1.
    store->Append("first", "after", {});
    EXPECT_EQ(store->Count(), 1);
  }
}

TEST(DesktopEventStoreTest, ReadOnlyOpeningChangesNothing) {
  desktoptest::TempDir dir;
  const auto file = dir.path() / "events.db";
  // Opening read-only must not create a missing file, which the next line checks.
  EXPECT_THROW(EventStore(file, EventStore::Access::ReadOnly), std::runtime_error);
  EXPECT_FALSE(std::filesystem::exists(file));
  { EventStore(file).Append("first", "kept", {}); }
  EventStore reader(file, EventStore::Access::ReadOnly);
  EXPECT_EQ(reader.Last(5).at(0).name, "kept");
  EXPECT_THROW(reader.Append("first", "x", {}), std::runtime_error);
}

TEST(DesktopEventStoreTest, AnUnwritableFolderIsNotCalledDamagedAndNothingIsSetAside) {
  desktoptest::TempDir dir;
  const auto file = dir.path() / "events.db";
  { EventStore(file).Append("first", "kept", {}); }
  const std::string before = ReadFile(file);
  {
    fs_faults::ReadOnlyFolder readOnly(dir.path());
    if (!readOnly.ok()) GTEST_SKIP() << "no read-only folder: " << readOnly.why();
    // Both cases matter: an existing store that cannot be written and a file that cannot be
    // created.
    for (const auto& target : {file, dir.path() / "new.db"}) {
      SCOPED_TRACE(target.string());
      // Handlers are tried in order, so EventStoreDamaged stands before the general
      // std::runtime_error; otherwise a wrong verdict of damage could pass as the expected error.
      try {
        auto store = EventStore::OpenOrSetAside(target);
        ADD_FAILURE() << "opened for writing in a read-only folder";
      } catch (const backends::desktop::EventStoreDamaged& e) {
        ADD_FAILURE() << "called damaged: " << e.what();
      } catch (const std::runtime_error& e) {
        const std::string message = e.what();
        EXPECT_NE(message.find(target.string()), std::string::npos) << message;
        EXPECT_NE(message.find("cannot be opened"), std::string::npos) << message;
        EXPECT_NE(message.find("read-only file system"), std::string::npos) << message;
        EXPECT_EQ(message.find("not a valid database"), std::string::npos) << message;
      }
    }
  }
  // Checked after the scope has ended and the folder is no longer read-only: the store has the
  // same bytes as before and no .bad copy was made.
  EXPECT_EQ(ReadFile(file), before);
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "events.db.bad"));
}

TEST(DesktopEventStoreTest, AFullDiskFailsTheAppendWithTheCause) {
  desktoptest::TempDir dir;
  fs_faults::SmallDisk disk(dir.path(), 256 * 1024);
  if (!disk.ok()) GTEST_SKIP() << "no small disk to fill: " << disk.why();
  EventStore store(dir.path() / "events.db");
  // Written while there is still room, so the file and its tables exist and the later failure
  // comes from an append, not from the opening.
  store.Append("first", "before", {});
  disk.Fill();
  // Stays empty if no append throws, and then both searches below fail.
  std::string message;
  try {
    // WAL frames are 4 KiB: a few appends use up what a partial page left.
    for (int i = 0; i < 64; ++i) store.Append("first", std::string(2000, 'x'), {});
  } catch (const std::runtime_error& e) {
    message = e.what();
  }
  EXPECT_NE(message.find("cannot append event"), std::string::npos) << message;
  EXPECT_NE(message.find("disk full"), std::string::npos) << message;
  disk.Free();
  // The same store object goes on working once there is room: a failed append does not leave it
  // unusable.
  store.Append("first", "after", {});
  EXPECT_EQ(store.Last(1).at(0).name, "after");
}

TEST(DesktopEventStoreTest, DecodingRefusesParameterTextsItDidNotWrite) {
  // Covers wrong shapes, missing fields, values that do not match their type, an unknown type and
  // deep nesting. 2147483648 is one more than an int32 holds and 9223372036854775808 one more than
  // an int64 holds, so both must be refused, not wrapped round.
  const char* bad[] = {
      "",
      "{}",
      "[1]",
      "[{\"name\":\"a\"}]",
      "[{\"name\":\"a\",\"type\":\"text\",\"value\":3}]",
      "[{\"name\":\"a\",\"type\":\"int32\",\"value\":2147483648}]",
      "[{\"name\":\"a\",\"type\":\"int64\",\"value\":9223372036854775808}]",
      "[{\"name\":\"a\",\"type\":\"int64\",\"value\":1.5}]",
      "[{\"name\":\"a\",\"type\":\"double\",\"value\":\"many\"}]",
      "[{\"name\":\"a\",\"type\":\"bool\",\"value\":true}]",
      "[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]",
  };
  for (const char* text : bad) {
    SCOPED_TRACE(text);
    EXPECT_THROW(backends::desktop::DecodeEventParams(text), std::runtime_error);
  }
}

}  // namespace

namespace {

// Events enqueued from several threads at once reach the store in each thread's order, none
// lost; a reader meanwhile sees every event logged before it asked; closing the store writes
// out what is still queued.
TEST(EventStoreQueueThreaded, KeepsEachThreadsOrderAndLosesNothingUpToTheClose) {
  desktoptest::TempDir dir;
  const auto file = dir.path() / "events.db";
  constexpr int kThreads = 4, kEach = 150;
  {
    EventStore store(file);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
      threads.emplace_back([&store, t] {
        for (int i = 0; i < kEach; ++i) {
          store.Enqueue("first", "t" + std::to_string(t), {{"i", std::int32_t{i}}});
          // At i = 75 the thread has queued 76 events of its own, and the read must show them. The
          // limit of 600 is the total from the threads, so other threads' events cannot push them
          // out of the result.
          if (i == kEach / 2) {
            // Read-your-writes: this thread's own events so far are all there.
            int mine = 0;
            for (const auto& e : store.Last(kThreads * kEach))
              if (e.name == "t" + std::to_string(t)) ++mine;
            EXPECT_GE(mine, i + 1);
          }
        }
      });
    // The threads hold a reference to the store, so they must end before its scope does.
    for (auto& thread : threads) thread.join();
    for (int i = 0; i < 20; ++i) store.Enqueue("second", "late", {});  // left for the close
  }
  EventStore reopened(file, EventStore::Access::ReadOnly);
  const auto events = reopened.Last(10 * kThreads * kEach);
  ASSERT_EQ(events.size(), static_cast<std::size_t>(kThreads * kEach + 20));
  // Threads interleave freely, so order is checked per name: an entry starts at 0, is compared
  // with the event's i and then raised. A lost, repeated or swapped event breaks the sequence.
  std::map<std::string, int> next;
  for (const auto& e : events) {
    if (e.name == "late") continue;
    ASSERT_EQ(e.params.size(), 1u);
    EXPECT_EQ(std::get<std::int32_t>(e.params[0].value), next[e.name]++) << e.name;
  }
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(next["t" + std::to_string(t)], kEach);
}

// A synchronous append after queued ones lands after them, and Flush returns once the queue
// is on disk, as a background switch needs.
TEST(EventStoreQueueThreaded, AnAppendAndAFlushComeAfterWhatWasQueued) {
  desktoptest::TempDir dir;
  EventStore store(dir.path() / "events.db");
  for (int i = 0; i < 50; ++i) store.Enqueue("first", "queued", {{"i", std::int32_t{i}}});
  store.Append("first", "direct", {});
  store.Flush();
  // A second store on the same file sees only what has been written there, not what the first one
  // still holds in memory.
  EventStore other(dir.path() / "events.db", EventStore::Access::ReadOnly);
  const auto events = other.Last(100);
  ASSERT_EQ(events.size(), 51u);
  EXPECT_EQ(events.back().name, "direct");
  // The queued events fill indexes 0 to 49 and the direct one is at 50, so index 49 must hold the
  // last one queued.
  EXPECT_EQ(std::get<std::int32_t>(events[49].params[0].value), 49);
}

// Without a writer thread (the browser's case) the store's writer runs as main-thread steps:
// the background open and the appends happen when the dispatcher's steps run, never inside the
// call that queued them; a read or a Flush writes what is queued first; the quit path writes
// what is left.
TEST(EventStoreQueue, WithoutAWriterThreadTheWritesAreMainThreadSteps) {
  desktoptest::TempDir dir;
  const auto file = dir.path() / "events.db";
  // Declared before the store, which is given its address, so it is destroyed after it.
  engine::Dispatcher dispatcher;
  // Opens the file anew on each call and so counts only what is on disk, without making the tested
  // store write its queue as store->Count() does.
  auto count = [&] { return EventStore(file, EventStore::Access::ReadOnly).Count(); };
  {
    auto store = EventStore::OpenInBackground(file, &dispatcher, engine::Worker::Threads::None);
    for (int i = 0; i < 3; ++i) store->Enqueue("first", "queued", {{"i", std::int32_t{i}}});
    EXPECT_FALSE(std::filesystem::exists(file)) << "not even opened inside the calls";
    dispatcher.Drain();
    EXPECT_EQ(count(), 3);

    store->Enqueue("first", "read", {});
    // Must come before store->Count(): that read writes the queued event, and the file would then
    // hold 4.
    EXPECT_EQ(count(), 3);
    EXPECT_EQ(store->Count(), 4) << "a reader sees what was queued before it asked";
    store->Enqueue("first", "flushed", {});
    store->Flush();
    EXPECT_EQ(count(), 5);
    store->Enqueue("first", "left", {});
    store->Shutdown();  // the quit path
    EXPECT_EQ(count(), 6);
    store->Enqueue("first", "after", {});
    EXPECT_EQ(count(), 7) << "once shut down, an event is written by the caller";
    dispatcher.Drain();  // the steps left behind find nothing to do
    EXPECT_TRUE(dispatcher.Empty());
  }
  const auto events = EventStore(file, EventStore::Access::ReadOnly).Last(10);
  ASSERT_EQ(events.size(), 7u);
  EXPECT_EQ(events[2].name, "queued");
  EXPECT_EQ(events.back().name, "after");
}

// A store that cannot take events has no thread to wait out the delay before it tries again
// without one: the events wait, and the first event after the delay tries again.
TEST(EventStoreQueue, WithoutAWriterThreadAStalledStoreTriesAgainWithTheFirstEventAfterTheDelay) {
  desktoptest::TempDir dir;
  const auto file = dir.path() / "events.db";
  engine::Dispatcher dispatcher;
  engine::LogCapture log;
  // Declared outside the block so that the store outlives the read-only folder and can recover
  // later.
  std::unique_ptr<EventStore> store;
  {
    fs_faults::ReadOnlyFolder readOnly(dir.path());
    if (!readOnly.ok()) GTEST_SKIP() << "no read-only folder: " << readOnly.why();
    store = EventStore::OpenInBackground(file, &dispatcher, engine::Worker::Threads::None);
    store->Enqueue("first", "waits", {});
    // Runs the background open, which fails in the read-only folder and starts the delay.
    dispatcher.Drain();
    EXPECT_THROW(store->Count(), backends::desktop::EventStoreUnavailable);
    store->Enqueue("first", "waits", {});
    EXPECT_TRUE(dispatcher.Empty()) << "within the delay nothing is tried";
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(2100));  // the first delay is 2 s
  // The folder is writable again and the delay is over, yet the read still fails, because only a
  // new event starts another try.
  EXPECT_THROW(store->Count(), backends::desktop::EventStoreUnavailable)
      << "a read does not try again";
  store->Enqueue("first", "retries", {});
  dispatcher.Drain();
  // The two events that waited and the one that set off the retry.
  EXPECT_EQ(store->Count(), 3) << "nothing waiting was lost";
  EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "takes events again"));
}

// The desktop game's store opens on its writer thread: what is queued while it opens is kept in
// order, a damaged file is set aside as OpenOrSetAside does, and a store that cannot be opened
// says so once, then fails every read with that error while queued events are dropped.
TEST(EventStoreQueueThreaded, AStoreOpenedInTheBackgroundKeepsWhatWasQueuedWhileItOpened) {
  desktoptest::TempDir dir;
  const auto file = dir.path() / "events.db";
  const std::string note = "not a database: a note that must survive\n";
  { std::ofstream(file) << note; }
  engine::LogCapture log;
  auto store = EventStore::OpenInBackground(file);
  for (int i = 0; i < 20; ++i) store->Enqueue("first", "queued", {{"i", std::int32_t{i}}});
  // Returns only when its own event is stored, so the open and the 20 queued events before it are
  // done by then.
  store->Append("first", "direct", {});
  const auto events = store->Last(100);
  ASSERT_EQ(events.size(), 21u);
  EXPECT_EQ(std::get<std::int32_t>(events[19].params[0].value), 19);
  EXPECT_EQ(events.back().name, "direct");
  EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, file.string()));
  std::filesystem::path aside = file;
  aside += ".bad";
  EXPECT_EQ(ReadFile(aside), note);
}

TEST(EventStoreQueueThreaded, AStoreThatCannotOpenInTheBackgroundSaysSoOnceAndFailsItsReads) {
  desktoptest::TempDir dir;
  fs_faults::ReadOnlyFolder readOnly(dir.path());
  if (!readOnly.ok()) GTEST_SKIP() << "no read-only folder: " << readOnly.why();
  const auto file = dir.path() / "events.db";
  engine::LogCapture log;
  {
    auto store = EventStore::OpenInBackground(file);
    for (int i = 0; i < 5; ++i) store->Enqueue("first", "dropped", {});
    // Returns without throwing although the open failed; the error is left to the reads and the
    // direct append below.
    store->Flush();
    // Caught by hand instead of with EXPECT_THROW because the message must name the file and the
    // cause.
    try {
      store->Count();
      ADD_FAILURE() << "read a store that did not open";
    } catch (const backends::desktop::EventStoreUnavailable& e) {
      const std::string message = e.what();
      EXPECT_NE(message.find(file.string()), std::string::npos) << message;
      EXPECT_NE(message.find("cannot be opened"), std::string::npos) << message;
    }
    EXPECT_THROW(store->Append("first", "direct", {}), backends::desktop::EventStoreUnavailable);
    store->Enqueue("first", "dropped", {});
  }
  // Counted after the store is closed, so an error logged while closing would be counted too.
  int errors = 0;
  for (const auto& line : log.Lines()) errors += line.level == engine::LogLevel::Error;
  EXPECT_EQ(errors, 1) << "the failed open is logged once, the dropped events not at all";
  EXPECT_FALSE(std::filesystem::exists(file));
}

}  // namespace
