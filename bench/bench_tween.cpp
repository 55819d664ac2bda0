// One frame of 10,000 running float tweens: the engine's tween service against tweeny, and the
// heap allocations of a steady frame (global operator new is replaced by a counting one here).
//
// Goal: our frame at most 1/8 of tweeny's, and no allocation in a frame in which no tween is
// created or finishes.
#include <benchmark/benchmark.h>
#include <tweeny/tweeny.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <new>
#include <string>
#include <vector>

#include "counting_allocator.h"
#include "engine/tween.h"


namespace {

constexpr int kTweens = 10000;
constexpr float kFrame = 1.0f / 60.0f;

void CountAllocations(benchmark::State& state, long before) {
  state.counters["allocs_per_frame"] = benchmark::Counter(
      static_cast<double>(bench::Allocations() - before) / static_cast<double>(state.iterations()));
}

// Long enough that no tween finishes however many frames the benchmark runs.
constexpr float kLong = 1e7f;

void BM_OursFloats(benchmark::State& state) {
  engine::TweenService tweens;
  tweens.SetCapacity(kTweens);
  std::vector<float> values(kTweens, 0.0f);
  engine::TweenOptions options;
  options.ease = engine::Ease::Linear;  // tweeny's default
  for (float& v : values) tweens.To(&v, engine::TweenProperty::Floats(&v), {1.0f}, kLong, options);
  tweens.Advance(kFrame, kFrame);  // every tween has read its start value
  const long before = bench::Allocations();
  for (auto _ : state) {
    tweens.Advance(kFrame, kFrame);
    benchmark::DoNotOptimize(values.data());
    benchmark::ClobberMemory();
  }
  CountAllocations(state, before);
}

void BM_OursAccessors(benchmark::State& state) {
  engine::TweenService tweens;
  tweens.SetCapacity(kTweens);
  struct Thing {
    float alpha = 0.0f;
  };
  std::vector<Thing> things(kTweens);
  engine::TweenProperty property;
  property.set = [](void* o, const float* v) { static_cast<Thing*>(o)->alpha = v[0]; };
  property.get = [](void* o, float* v) { v[0] = static_cast<Thing*>(o)->alpha; };
  engine::TweenOptions options;
  options.ease = engine::Ease::Linear;
  for (Thing& t : things) {
    property.object = &t;
    tweens.To(&t, property, {1.0f}, kLong, options);
  }
  tweens.Advance(kFrame, kFrame);
  const long before = bench::Allocations();
  for (auto _ : state) {
    tweens.Advance(kFrame, kFrame);
    benchmark::DoNotOptimize(things.data());
    benchmark::ClobberMemory();
  }
  CountAllocations(state, before);
}

// Frames in which tweens do finish: each completion starts a new tween in its place, as a
// looping UI would. With room reserved this should not allocate either.
void BM_OursChurn(benchmark::State& state) {
  engine::TweenService tweens;
  tweens.SetCapacity(2 * kTweens);
  std::vector<float> values(kTweens, 0.0f);
  struct Restart {
    engine::TweenService* tweens;
    float* value;
    void operator()() const {
      engine::TweenOptions options;
      options.onComplete = *this;
      tweens->To(value, engine::TweenProperty::Floats(value), {1.0f - *value}, 1.0f, options);
    }
  };
  for (int i = 0; i < kTweens; ++i) {
    engine::TweenOptions options;
    options.onComplete = Restart{&tweens, &values[i]};
    // Staggered so that about 1/60 of them end in every frame.
    tweens.To(&values[i], engine::TweenProperty::Floats(&values[i]), {1.0f},
              0.01f + static_cast<float>(i % 60) * kFrame, options);
  }
  for (int i = 0; i < 120; ++i) tweens.Advance(kFrame, kFrame);
  const long before = bench::Allocations();
  for (auto _ : state) {
    tweens.Advance(kFrame, kFrame);
    benchmark::DoNotOptimize(values.data());
    benchmark::ClobberMemory();
  }
  CountAllocations(state, before);
}

void BM_Tweeny(benchmark::State& state) {
  std::vector<tweeny::tween<float>> tweens;
  tweens.reserve(kTweens);
  for (int i = 0; i < kTweens; ++i) {
    tweens.push_back(tweeny::from(0.0f).to(1.0f).during(1000000000u));  // milliseconds
  }
  const long before = bench::Allocations();
  for (auto _ : state) {
    float sum = 0.0f;
    for (auto& t : tweens) sum += t.step(16);
    benchmark::DoNotOptimize(sum);
  }
  CountAllocations(state, before);
}

constexpr int kRepetitions = 20;
BENCHMARK(BM_OursFloats)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(kRepetitions)
    ->ReportAggregatesOnly();
BENCHMARK(BM_OursAccessors)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(kRepetitions)
    ->ReportAggregatesOnly();
BENCHMARK(BM_OursChurn)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(kRepetitions)
    ->ReportAggregatesOnly();
BENCHMARK(BM_Tweeny)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(kRepetitions)
    ->ReportAggregatesOnly();

// Keeps the medians so that main can print the ratios.
class MedianReporter : public benchmark::ConsoleReporter {
 public:
  struct Median {
    double microseconds = 0;
    double allocations = 0;
  };
  std::map<std::string, Median> medians;

  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Aggregate || run.aggregate_name != "median") continue;
      Median& m = medians[run.run_name.function_name];
      m.microseconds = run.GetAdjustedRealTime();
      const auto it = run.counters.find("allocs_per_frame");
      if (it != run.counters.end()) m.allocations = it->second.value;
    }
    ConsoleReporter::ReportRuns(runs);
  }
};

}  // namespace

int main(int argc, char** argv) {
  // Repetitions of the four cases interleaved, so that a busy machine slows them alike and the
  // ratios hold; a flag given on the command line still wins.
  std::vector<char*> args(argv, argv + argc);
  std::string interleave = "--benchmark_enable_random_interleaving=true";
  args.insert(args.begin() + 1, interleave.data());
  argc = static_cast<int>(args.size());
  argv = args.data();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  MedianReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();

  const auto& m = reporter.medians;
  const auto peer = m.find("BM_Tweeny");
  std::printf("\nmedian frame of %d tweens:\n", kTweens);
  for (const char* name : {"BM_OursFloats", "BM_OursAccessors", "BM_OursChurn", "BM_Tweeny"}) {
    const auto it = m.find(name);
    if (it == m.end()) continue;
    std::printf("  %-18s %9.2f us  allocations/frame %.3f", name, it->second.microseconds,
                it->second.allocations);
    if (peer != m.end() && it != peer && peer->second.microseconds > 0) {
      std::printf("  ratio to tweeny %.3f (goal <= 0.125)",
                  it->second.microseconds / peer->second.microseconds);
    }
    std::printf("\n");
  }
  return 0;
}
