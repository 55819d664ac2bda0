// Event raise and subscription cost, side by side with a plain vector of std::function and
// with sigc++ signals. Run with --benchmark_repetitions=5 for medians; a table of figures and
// ratios is printed at the end.
#include <benchmark/benchmark.h>
#include <sigc++/sigc++.h>

#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/event.h"

namespace {

// Each timed case connects its listeners to a local array of counters, then repeats one operation
// in the benchmark loop, so setup stays outside the measurement. The raise cases differ only in
// how the call reaches Add; the subscribe cases leave the listener count as they found it after
// each pass. Results flow from the library into Collector, which keeps one time per benchmark
// name, and PrintTable then looks those names up as strings. Renaming a case or changing its Arg
// values therefore also means changing the rows of the table.
struct Counter : sigc::trackable {
  long sum = 0;
  void Add(int v) { sum += v; }
};

using Listener = engine::Event<int>::Listener;

// --- raise -------------------------------------------------------------------------------

void BM_Raise_Event(benchmark::State& state) {
  std::vector<Counter> counters(state.range(0));
  engine::Event<int> event;
  // The listener holds the address of a vector element, so the vector must keep its size from here
  // on. It is declared before the event and so outlives it.
  for (auto& c : counters) event.Subscribe(Listener::Bind<&Counter::Add>(&c));
  int v = 1;
  for (auto _ : state) {
    event.Raise(v);
    // Makes the compiler treat memory as read and written here, so the additions of successive
    // passes cannot be merged into one.
    benchmark::ClobberMemory();
  }
  benchmark::DoNotOptimize(counters.front().sum);
}

void BM_Raise_Vector(benchmark::State& state) {
  std::vector<Counter> counters(state.range(0));
  std::vector<std::function<void(int)>> listeners;
  for (auto& c : counters) listeners.emplace_back([&c](int v) { c.Add(v); });
  int v = 1;
  for (auto _ : state) {
    for (const auto& l : listeners) l(v);
    benchmark::ClobberMemory();
  }
  benchmark::DoNotOptimize(counters.front().sum);
}

void BM_Raise_Sigc(benchmark::State& state) {
  std::vector<Counter> counters(state.range(0));
  sigc::signal<void(int)> signal;
  for (auto& c : counters) signal.connect(sigc::mem_fun(c, &Counter::Add));
  int v = 1;
  for (auto _ : state) {
    signal.emit(v);
    benchmark::ClobberMemory();
  }
  benchmark::DoNotOptimize(counters.front().sum);
}

// With no listeners this times the bare cost of a raise. There is no vector counterpart, so that
// column of the table shows "-".
void BM_RaiseEmpty_Event(benchmark::State& state) {
  engine::Event<int> event;
  for (auto _ : state) {
    event.Raise(1);
    benchmark::ClobberMemory();
  }
}

void BM_RaiseEmpty_Sigc(benchmark::State& state) {
  sigc::signal<void(int)> signal;
  for (auto _ : state) {
    signal.emit(1);
    benchmark::ClobberMemory();
  }
}

// --- subscribe + unsubscribe, with range(0) other listeners already there -------------------

void BM_SubUnsub_Event(benchmark::State& state) {
  std::vector<Counter> others(state.range(0));
  engine::Event<int> event;
  for (auto& c : others) event.Subscribe(Listener::Bind<&Counter::Add>(&c));
  Counter mine;
  // Built once outside the loop, so binding is not timed. The same value serves to subscribe and
  // to unsubscribe, whereas sigc++ hands back a connection for that.
  const Listener listener = Listener::Bind<&Counter::Add>(&mine);
  for (auto _ : state) {
    event.Subscribe(listener);
    event.Unsubscribe(listener);
  }
}

void BM_SubUnsub_Vector(benchmark::State& state) {
  std::vector<Counter> others(state.range(0));
  std::vector<std::function<void(int)>> listeners;
  for (auto& c : others) listeners.emplace_back([&c](int v) { c.Add(v); });
  Counter mine;
  for (auto _ : state) {
    listeners.emplace_back([&mine](int v) { mine.Add(v); });
    // The listener just added is the last one, so removal needs no search, and the vector keeps
    // its capacity between passes. This makes it a floor for the other two.
    listeners.pop_back();
    benchmark::ClobberMemory();
  }
}

void BM_SubUnsub_Sigc(benchmark::State& state) {
  std::vector<Counter> others(state.range(0));
  sigc::signal<void(int)> signal;
  for (auto& c : others) signal.connect(sigc::mem_fun(c, &Counter::Add));
  Counter mine;
  for (auto _ : state) {
    sigc::connection connection = signal.connect(sigc::mem_fun(mine, &Counter::Add));
    connection.disconnect();
  }
}

BENCHMARK(BM_Raise_Event)->Arg(1)->Arg(4)->Arg(16);
BENCHMARK(BM_Raise_Vector)->Arg(1)->Arg(4)->Arg(16);
BENCHMARK(BM_Raise_Sigc)->Arg(1)->Arg(4)->Arg(16);
BENCHMARK(BM_RaiseEmpty_Event);
BENCHMARK(BM_RaiseEmpty_Sigc);
BENCHMARK(BM_SubUnsub_Event)->Arg(0)->Arg(4);
BENCHMARK(BM_SubUnsub_Vector)->Arg(0)->Arg(4);
BENCHMARK(BM_SubUnsub_Sigc)->Arg(0)->Arg(4);

// Keeps the console output and remembers each benchmark's time: the median when repetitions
// were asked for, otherwise the single run.
class Collector : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      const std::string name = run.run_name.str();
      // run_name leaves out the "_median" suffix, so a median and its single runs share one key,
      // such as "BM_Raise_Event/4". With repetitions, single_ holds the latest run and median_
      // holds the aggregate.
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
        median_[name] = run.GetAdjustedRealTime();
      } else if (run.run_type == Run::RT_Iteration && !run.error_occurred) {
        single_[name] = run.GetAdjustedRealTime();
      }
    }
  }
  // Nanoseconds, or a negative value when the benchmark did not run.
  double Time(const std::string& name) const {
    // The median wins whenever both maps have the name.
    if (auto it = median_.find(name); it != median_.end()) return it->second;
    if (auto it = single_.find(name); it != single_.end()) return it->second;
    return -1;
  }

 private:
  std::map<std::string, double> median_, single_;
};

void PrintTable(const Collector& c) {
  std::printf("\n%-22s %10s %10s %10s %12s %12s  %s\n", "operation (ns)", "Event", "vector",
              "sigc++", "sigc++/Event", "Event/vector", "goal");
  // `family` and `arg` make the names: BM_<family>_Event<arg>, ..._Vector<arg>, ..._Sigc<arg>.
  auto row = [&](const char* label, const std::string& family, const std::string& arg,
                 const char* goal, bool met) {
    const double ours = c.Time("BM_" + family + "_Event" + arg);
    const double vec = c.Time("BM_" + family + "_Vector" + arg);
    const double sig = c.Time("BM_" + family + "_Sigc" + arg);
    // A negative time means the Event case was filtered out or failed, and without it the row has
    // nothing to compare.
    if (ours < 0) return;
    auto fixed = [](double v, const char* suffix) {
      char text[32] = "-";
      // Zero and negative values keep the "-", which is how a missing time or ratio is shown.
      if (v > 0) std::snprintf(text, sizeof text, "%.2f%s", v, suffix);
      return std::string(text);
    };
    // The two ratios read in opposite directions. With Event at 2 ns, vector at 2.5 ns and sigc++
    // at 10 ns they print 5.00x, where higher is better for Event, and 0.80x, where lower is
    // better.
    std::printf("%-22s %10s %10s %10s %12s %12s  %s%s\n", label, fixed(ours, "").c_str(),
                fixed(vec, "").c_str(), fixed(sig, "").c_str(),
                fixed(sig > 0 ? sig / ours : -1, "x").c_str(),
                fixed(vec > 0 ? ours / vec : -1, "x").c_str(), goal,
                *goal ? (met ? ": met" : ": MISSED") : "");
  };
  auto t = [&](const char* name) { return c.Time(name); };
  row("raise, 1 listener", "Raise", "/1", "sigc++/Event >= 4",
      t("BM_Raise_Sigc/1") >= 4 * t("BM_Raise_Event/1"));
  // An empty goal suppresses the verdict, so the value passed for met has no effect.
  row("raise, 4 listeners", "Raise", "/4", "", true);
  // Allows Event a quarter more time than the vector: against 20 ns, up to 25 ns meets the goal.
  row("raise, 16 listeners", "Raise", "/16", "Event/vector <= 1.25",
      t("BM_Raise_Event/16") <= 1.25 * t("BM_Raise_Vector/16"));
  row("raise, none", "RaiseEmpty", "", "", true);
  row("sub+unsub, 0 others", "SubUnsub", "/0", "Event <= sigc++",
      t("BM_SubUnsub_Event/0") <= t("BM_SubUnsub_Sigc/0"));
  row("sub+unsub, 4 others", "SubUnsub", "/4", "Event <= sigc++",
      t("BM_SubUnsub_Event/4") <= t("BM_SubUnsub_Sigc/4"));
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  // Initialize has already removed the flags it knows from argv, so whatever is left is a mistake
  // and stops the program before anything is timed.
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  Collector collector;
  benchmark::RunSpecifiedBenchmarks(&collector);
  benchmark::Shutdown();
  PrintTable(collector);
  return 0;
}
