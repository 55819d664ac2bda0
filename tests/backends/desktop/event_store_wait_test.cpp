// Events that the store cannot take for now wait in memory and go in once it can: another
// program (the sqlite3 shell) holds the store's lock while the game opens it, or while the
// game appends. Nothing is lost up to the bound, the fault is logged once, not at every try,
// and no call that the game makes waits for the lock to go.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "backends/desktop/desktop_test_util.h"
#include "backends/desktop/event_store.h"
#include "backends/sdl/child_process.h"
#include "engine/log.h"

namespace {

using backends::desktop::EventStore;
using Clock = std::chrono::steady_clock;

// The sqlite3 shell holding the write lock of `file` until Release.
class LockHolder {
 public:
  explicit LockHolder(const std::filesystem::path& file)
      : shell_({"sqlite3", file.string()}, sdltest::EnvironmentWith({}), -1, /*pipedInput=*/true) {
    shell_.WriteInput("BEGIN EXCLUSIVE;\nDELETE FROM events WHERE id < 0;\nSELECT 'locked';\n");
    held_ = shell_.WaitFor(10, [&] { return shell_.out().find("locked") != std::string::npos; });
  }
  bool held() const { return held_; }
  const std::string& err() const { return shell_.err(); }
  void Release() {
    shell_.WriteInput("ROLLBACK;\n.quit\n");
    shell_.Wait(10);
  }

 private:
  sdltest::ChildProcess shell_;
  bool held_ = false;
};

// The number of events once the store can be read, waited for up to 20 s; -1 if it never can.
std::int64_t CountOnceReadable(EventStore& store) {
  const auto until = Clock::now() + std::chrono::seconds(20);
  while (Clock::now() < until) {
    try {
      store.Flush();
      const std::int64_t n = store.Count();
      if (n > 0) return n;
    } catch (const backends::desktop::EventStoreUnavailable&) {
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return -1;
}

int Count(const engine::LogCapture& log, engine::LogLevel level, const std::string& fragment) {
  int n = 0;
  for (const auto& line : log.Lines())
    n += line.level == level && line.text.find(fragment) != std::string::npos;
  return n;
}

TEST(EventStoreWaitThreaded, EventsWaitForAStoreAnotherProgramLocksAtTheOpenAndGoInAfter) {
  if (!sdltest::OnPath("sqlite3")) GTEST_SKIP() << "the sqlite3 shell is missing";
  desktoptest::TempDir dir;
  const auto file = dir.path() / "events.db";
  { EventStore made(file); }
  LockHolder lock(file);
  ASSERT_TRUE(lock.held()) << lock.err();
  engine::LogCapture log;
  auto store = EventStore::OpenInBackground(file);
  // More than may wait: the oldest go, the rest are kept in order.
  const int extra = 5;
  const int total = static_cast<int>(EventStore::kMaxWaiting) + extra;
  for (int i = 0; i < total; ++i) store->Enqueue("first", "level_start", {{"i", std::int32_t{i}}});
  store->Flush();  // returns while the events wait
  EXPECT_THROW(store->Count(), backends::desktop::EventStoreUnavailable);
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));  // a retry or two, still locked
  lock.Release();

  ASSERT_EQ(CountOnceReadable(*store), static_cast<std::int64_t>(EventStore::kMaxWaiting));
  const auto events = store->Last(EventStore::kMaxWaiting);
  EXPECT_EQ(std::get<std::int32_t>(events.front().params[0].value), extra);
  EXPECT_EQ(std::get<std::int32_t>(events.back().params[0].value), total - 1);
  EXPECT_EQ(Count(log, engine::LogLevel::Error, file.string()), 1)
      << "the store that cannot be opened is logged once, not at every try";
  EXPECT_EQ(Count(log, engine::LogLevel::Warning, "the oldest are dropped"), 1);
  EXPECT_EQ(Count(log, engine::LogLevel::Info, "takes events again"), 1);
}

TEST(EventStoreWaitThreaded, EventsWaitWhileAnotherProgramLocksAnOpenStore) {
  if (!sdltest::OnPath("sqlite3")) GTEST_SKIP() << "the sqlite3 shell is missing";
  desktoptest::TempDir dir;
  const auto file = dir.path() / "events.db";
  engine::LogCapture log;
  auto store = EventStore::OpenInBackground(file);
  store->Enqueue("first", "before", {});
  store->Flush();
  {
    LockHolder lock(file);
    ASSERT_TRUE(lock.held()) << lock.err();
    for (int i = 0; i < 20; ++i) store->Enqueue("first", "during", {{"i", std::int32_t{i}}});
    store->Flush();
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    lock.Release();
  }
  const auto until = Clock::now() + std::chrono::seconds(20);
  while (store->Count() < 21 && Clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  const auto events = store->Last(100);
  ASSERT_EQ(events.size(), 21u);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(std::get<std::int32_t>(events[1 + i].params[0].value), i);
  EXPECT_EQ(Count(log, engine::LogLevel::Warning, "wait in memory"), 1);
  EXPECT_EQ(Count(log, engine::LogLevel::Error, ""), 0) << "no event was lost";
}

}  // namespace
