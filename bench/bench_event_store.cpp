// Appending one analytics event to the event store, against the same row written with
// synchronous=FULL (what the preferences store uses), and against one preferences write.
// It shows what the store's WAL + synchronous=NORMAL buys on the frame that logs an event.
//
// The files live in a directory made under the current one: /tmp is often a RAM disk, on
// which fsync costs nothing and the comparison would say nothing. Printed after the Google
// Benchmark output: mean time per append and the ratios.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>

#include "backends/desktop/event_store.h"
#include "backends/sqlite/sqlite_preferences.h"

namespace {

const std::vector<backends::desktop::EventParam> kLevelEvent = {
    {"event_type", std::string("level")}, {"level", std::int64_t{7}}, {"score", std::int64_t{0}}};

std::map<std::string, double> g_mean_ns;

std::filesystem::path ScratchDir() {
  static const std::filesystem::path dir = [] {
    std::string pattern = (std::filesystem::current_path() / "bench-event-store-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    return std::filesystem::path(pattern);
  }();
  return dir;
}

void BM_EventStoreAppend(benchmark::State& state) {
  const auto file = ScratchDir() / "events.db";
  std::filesystem::remove(file);
  backends::desktop::EventStore store(file);
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) store.Append("first", "level_start", kLevelEvent);
  g_mean_ns["store (WAL, NORMAL)"] =
      std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count() /
      static_cast<double>(state.iterations());
}
BENCHMARK(BM_EventStoreAppend)->Iterations(2000);

void BM_SameRowSynchronousFull(benchmark::State& state) {
  const auto file = ScratchDir() / "full.db";
  std::filesystem::remove(file);
  sqlite3* db = nullptr;
  sqlite3_open(file.c_str(), &db);
  sqlite3_exec(db,
               "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL; CREATE TABLE events(id INTEGER "
               "PRIMARY KEY, time REAL, service TEXT, name TEXT, params TEXT, exported INTEGER "
               "DEFAULT 0)",
               nullptr, nullptr, nullptr);
  sqlite3_stmt* insert = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO events(time, service, name, params) VALUES(?1,?2,?3,?4)", -1,
                     &insert, nullptr);
  const std::string params = backends::desktop::EncodeEventParams(kLevelEvent);
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    sqlite3_bind_double(insert, 1, backends::desktop::EventStore::Now());
    sqlite3_bind_text(insert, 2, "first", -1, SQLITE_STATIC);
    sqlite3_bind_text(insert, 3, "level_start", -1, SQLITE_STATIC);
    sqlite3_bind_text(insert, 4, params.c_str(), -1, SQLITE_STATIC);
    sqlite3_step(insert);
    sqlite3_reset(insert);
  }
  g_mean_ns["same row, WAL, FULL"] =
      std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count() /
      static_cast<double>(state.iterations());
  sqlite3_finalize(insert);
  sqlite3_close(db);
}
BENCHMARK(BM_SameRowSynchronousFull)->Iterations(300);

void BM_PreferencesWrite(benchmark::State& state) {
  const auto file = ScratchDir() / "prefs.db";
  std::filesystem::remove(file);
  backends::sqlite::SqlitePreferences prefs(file);
  int value = 0;
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) prefs.SetInt("game_level", ++value);
  g_mean_ns["preferences SetInt (FULL)"] =
      std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count() /
      static_cast<double>(state.iterations());
}
BENCHMARK(BM_PreferencesWrite)->Iterations(300);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::error_code ignored;
  std::filesystem::remove_all(ScratchDir(), ignored);
  const double store = g_mean_ns["store (WAL, NORMAL)"];
  std::printf("\nmean time per write (files under %s):\n", std::filesystem::current_path().c_str());
  for (const auto& [name, ns] : g_mean_ns) {
    std::printf("  %-28s %10.1f us  (%.1fx the event store)\n", name.c_str(), ns / 1000.0,
                store > 0 ? ns / store : 0.0);
  }
  return 0;
}
