// The drawing cursor over a level's markers: our contact detector against Box2D 2.4 doing the
// same job. N markers of radius 0.25 lie 0.65 apart along a zigzag (legs of 3 units at +-20
// degrees); a cursor of radius 0.1 runs along it and back at a fixed step per frame.
//
// Box2D side: static bodies with circle sensor fixtures for the markers (the cheapest form for
// it: no solver work), a dynamic cursor body moved by SetTransform every frame, sleeping off (a
// sleeping cursor stops updating its contacts), BeginContact counted by a listener, Step(1/60,
// 8, 3). Ours: SetPosition + Step.
//
// Printed after the Google Benchmark output: median time per frame and the ratio; the share of
// the markers found in one pass; the time to show all N markers again; heap allocations in a
// steady step (operator new is counted in this file).
#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <new>
#include <set>
#include <string>
#include <vector>

#include "counting_allocator.h"
#include "engine/contacts.h"

namespace {

using engine::ColliderId;
using engine::ContactBegin;
using engine::ContactDetector;

constexpr float kMarkerRadius = 0.25f;
constexpr float kCursorRadius = 0.1f;
constexpr double kSpacing = 0.65;
constexpr double kLeg = 3.0;
constexpr double kAngle = 20.0 * 3.14159265358979 / 180.0;
const int kCounts[] = {10, 50, 200, 1000};
const int kStepsTenths[] = {1, 10, 15};  // 0.1, 1.0 and 1.5 units per frame

struct Point {
  float x, y;
};

// The point at arc length s along the zigzag.
Point PathAt(double s) {
  const int leg = static_cast<int>(std::floor(s / kLeg));
  const double u = s - leg * kLeg;
  const double cx = std::cos(kAngle) * kLeg * leg;
  const double cy = (leg % 2 == 0) ? 0 : std::sin(kAngle) * kLeg;
  const double dir = (leg % 2 == 0) ? 1 : -1;
  return Point{static_cast<float>(cx + std::cos(kAngle) * u),
               static_cast<float>(cy + dir * std::sin(kAngle) * u)};
}

std::vector<Point> Markers(int n) {
  std::vector<Point> m;
  for (int i = 0; i < n; ++i) m.push_back(PathAt(kSpacing * i));
  return m;
}

double PathLength(int n) { return kSpacing * (n - 1); }

// One pass from the first marker to the last, `step` units of arc length per frame.
std::vector<Point> Pass(int n, double step) {
  std::vector<Point> p;
  const double length = PathLength(n);
  for (double s = 0;; s += step) {
    p.push_back(PathAt(std::min(s, length)));
    if (s >= length) break;
  }
  return p;
}

// There and back again, so a timing loop can run as long as it likes.
std::vector<Point> Cycle(int n, double step) {
  std::vector<Point> p = Pass(n, step);
  std::vector<Point> back(p.rbegin() + 1, p.rend() - 1);
  p.insert(p.end(), back.begin(), back.end());
  return p;
}

// ---- our side -------------------------------------------------------------------------------

struct OurWorld {
  ContactDetector detector;
  std::vector<int> owners;
  std::vector<ColliderId> markers;
  ColliderId cursor;
  explicit OurWorld(int n, Point start) : owners(n) {
    const std::vector<Point> at = Markers(n);
    for (int i = 0; i < n; ++i) {
      markers.push_back(detector.Add(&owners[i], at[i].x, at[i].y, kMarkerRadius, false));
    }
    cursor = detector.Add(nullptr, start.x, start.y, kCursorRadius, true);
  }
  size_t Frame(Point p) {
    detector.SetPosition(cursor, p.x, p.y);
    return detector.Step().size();
  }
};

// ---- Box2D side -----------------------------------------------------------------------------

class CountingListener : public b2ContactListener {
 public:
  void BeginContact(b2Contact* contact) override {
    ++begins;
    if (!record) return;  // timed runs only count, as ours do
    for (b2Fixture* f : {contact->GetFixtureA(), contact->GetFixtureB()}) {
      const uintptr_t tag = f->GetUserData().pointer;
      if (tag != 0) touched.insert(static_cast<int>(tag - 1));
    }
  }
  bool record = false;
  long begins = 0;
  std::set<int> touched;
};

struct Box2DWorld {
  b2World world{b2Vec2(0, 0)};
  CountingListener listener;
  std::vector<b2Body*> markers;
  b2Body* cursor = nullptr;
  Box2DWorld(int n, Point start, bool record = false) {
    listener.record = record;
    world.SetAllowSleeping(false);
    world.SetContactListener(&listener);
    const std::vector<Point> at = Markers(n);
    for (int i = 0; i < n; ++i) {
      b2BodyDef def;
      def.type = b2_staticBody;
      def.position.Set(at[i].x, at[i].y);
      b2Body* body = world.CreateBody(&def);
      b2CircleShape circle;
      circle.m_radius = kMarkerRadius;
      b2FixtureDef fixture;
      fixture.shape = &circle;
      fixture.isSensor = true;
      fixture.userData.pointer = static_cast<uintptr_t>(i + 1);
      body->CreateFixture(&fixture);
      markers.push_back(body);
    }
    b2BodyDef def;
    def.type = b2_dynamicBody;
    def.position.Set(start.x, start.y);
    def.allowSleep = false;
    cursor = world.CreateBody(&def);
    b2CircleShape circle;
    circle.m_radius = kCursorRadius;
    b2FixtureDef fixture;
    fixture.shape = &circle;
    fixture.density = 1;
    cursor->CreateFixture(&fixture);
    world.Step(1.0f / 60, 8, 3);
  }
  void Frame(Point p) {
    cursor->SetTransform(b2Vec2(p.x, p.y), 0);
    world.Step(1.0f / 60, 8, 3);
  }
};

// ---- timed cases ----------------------------------------------------------------------------
//
// Ours and Box2D take turns within one run, a chunk of frames each, so a busy machine slows both
// alike; the counters hold each side's time per frame and their ratio.

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double>(to - from).count();
}

void SetCounters(benchmark::State& state, double ours, double box2d, double per) {
  state.counters["ours_ns"] = 1e9 * ours / per;
  state.counters["box2d_ns"] = 1e9 * box2d / per;
  state.counters["ratio"] = ours / box2d;
}

void BM_Frame(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const std::vector<Point> cycle = Cycle(n, state.range(1) / 10.0);
  OurWorld ours(n, cycle[0]);
  Box2DWorld box(n, cycle[0]);
  constexpr int kChunk = 256;
  size_t at = 0, begins = 0;
  double oursTime = 0, boxTime = 0, frames = 0;
  for (auto _ : state) {
    const size_t from = at;
    const auto t0 = Clock::now();
    for (int k = 0; k < kChunk; ++k) {
      begins += ours.Frame(cycle[at]);
      if (++at == cycle.size()) at = 0;
    }
    const auto t1 = Clock::now();
    at = from;
    for (int k = 0; k < kChunk; ++k) {
      box.Frame(cycle[at]);
      if (++at == cycle.size()) at = 0;
    }
    const auto t2 = Clock::now();
    oursTime += Seconds(t0, t1);
    boxTime += Seconds(t1, t2);
    frames += kChunk;
  }
  benchmark::DoNotOptimize(begins);
  benchmark::DoNotOptimize(box.listener.begins);
  SetCounters(state, oursTime, boxTime, frames);
}

// Showing every marker again at the end of a stroke. Ours includes the next step, so that any
// work put off until then is paid for here; Box2D's is SetEnabled(true) on every body.
void BM_Reenable(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  OurWorld ours(n, PathAt(PathLength(n) / 2));
  Box2DWorld box(n, PathAt(PathLength(n) / 2));
  double oursTime = 0, boxTime = 0, rounds = 0;
  for (auto _ : state) {
    for (ColliderId id : ours.markers) ours.detector.SetEnabled(id, false);
    ours.detector.Step();
    const auto t0 = Clock::now();
    for (ColliderId id : ours.markers) ours.detector.SetEnabled(id, true);
    benchmark::DoNotOptimize(ours.detector.Step().size());
    const auto t1 = Clock::now();

    for (b2Body* b : box.markers) b->SetEnabled(false);
    box.world.Step(1.0f / 60, 8, 3);
    const auto t2 = Clock::now();
    for (b2Body* b : box.markers) b->SetEnabled(true);
    const auto t3 = Clock::now();
    box.world.Step(1.0f / 60, 8, 3);
    oursTime += Seconds(t0, t1);
    boxTime += Seconds(t2, t3);
    rounds += 1;
  }
  SetCounters(state, oursTime, boxTime, rounds);
}

void Register() {
  for (int n : kCounts) {
    for (int step : kStepsTenths)
      benchmark::RegisterBenchmark("BM_Frame", BM_Frame)->Args({n, step});
  }
  for (int n : kCounts) benchmark::RegisterBenchmark("BM_Reenable", BM_Reenable)->Arg(n);
}

// Keeps the median counters of each case for the summary.
class SummaryReporter : public benchmark::ConsoleReporter {
 public:
  struct Figures {
    double ours = NAN, box2d = NAN, ratio = NAN;
  };
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Iteration && run.repetitions > 1) continue;
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median") continue;
      auto value = [&](const char* key) {
        auto it = run.counters.find(key);
        return it == run.counters.end() ? NAN : double(it->second.value);
      };
      figures[run.run_name.function_name + "/" + run.run_name.args] =
          Figures{value("ours_ns"), value("box2d_ns"), value("ratio")};
    }
    ConsoleReporter::ReportRuns(runs);
  }
  Figures Get(const std::string& name, const std::string& args) const {
    auto it = figures.find(name + "/" + args);
    return it == figures.end() ? Figures{} : it->second;
  }
  std::map<std::string, Figures> figures;
};

// ---- detection and allocations --------------------------------------------------------------

double SegmentDistance(Point a, Point b, Point c) {
  const double dx = double(b.x) - a.x, dy = double(b.y) - a.y, dd = dx * dx + dy * dy;
  double t = dd > 0 ? ((double(c.x) - a.x) * dx + (double(c.y) - a.y) * dy) / dd : 0;
  t = std::clamp(t, 0.0, 1.0);
  return std::hypot(a.x + t * dx - c.x, a.y + t * dy - c.y);
}

struct Found {
  int truth = 0, ours = 0, box2d = 0;
};

// One pass over fresh worlds: markers the swept path really touches, and what each side found.
Found Detect(int n, const std::vector<Point>& pass) {
  const std::vector<Point> markers = Markers(n);
  Found f;
  for (const Point& m : markers) {
    for (size_t i = 0; i + 1 < pass.size(); ++i) {
      if (SegmentDistance(pass[i], pass[i + 1], m) <= double(kMarkerRadius) + kCursorRadius) {
        ++f.truth;
        break;
      }
    }
  }
  OurWorld ours(n, pass[0]);
  std::set<const void*> touched;
  for (const Point& p : pass) {
    ours.detector.SetPosition(ours.cursor, p.x, p.y);
    for (const ContactBegin& c : ours.detector.Step()) touched.insert(c.ownerB);
  }
  f.ours = static_cast<int>(touched.size());

  Box2DWorld box(n, pass[0], /*record=*/true);
  for (const Point& p : pass) box.Frame(p);
  f.box2d = static_cast<int>(box.listener.touched.size());
  return f;
}

// Steps whose per-frame length is drawn at random up to `maxStep`.
std::vector<Point> RandomPass(int n, double maxStep, unsigned seed) {
  std::vector<Point> p;
  const double length = PathLength(n);
  for (double s = 0;;) {
    p.push_back(PathAt(std::min(s, length)));
    if (s >= length) break;
    seed = seed * 1664525u + 1013904223u;
    s += maxStep * (1 + (seed >> 8) % 1000) / 1000.0;
  }
  return p;
}

long AllocationsPerStep(int n, double step) {
  const std::vector<Point> cycle = Cycle(n, step);
  OurWorld w(n, cycle[0]);
  for (int round = 0; round < 2; ++round) {
    for (const Point& p : cycle) w.Frame(p);
  }
  const long before = bench::Allocations();
  for (const Point& p : cycle) w.Frame(p);
  // Hiding and showing all markers, as every stroke's end does, must not allocate either.
  for (ColliderId id : w.markers) w.detector.SetEnabled(id, false);
  w.detector.Step();
  for (ColliderId id : w.markers) w.detector.SetEnabled(id, true);
  w.detector.Step();
  return bench::Allocations() - before;
}

std::string StepText(int tenths) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%.1f", tenths / 10.0);
  return buf;
}

void PrintSummary(const SummaryReporter& r) {
  std::printf("\nTime per frame, median (ns); goal: ours <= Box2D/20 for N <= 200\n");
  std::printf("%6s %6s %12s %12s %12s\n", "N", "step", "ours", "Box2D", "ours/Box2D");
  for (int n : kCounts) {
    for (int step : kStepsTenths) {
      const auto f = r.Get("BM_Frame", std::to_string(n) + "/" + std::to_string(step));
      std::printf("%6d %6s %12.1f %12.1f %12.4f\n", n, StepText(step).c_str(), f.ours, f.box2d,
                  f.ratio);
    }
  }

  std::printf("\nMarkers found in one pass (share of the N markers on the path)\n");
  std::printf("%6s %8s %14s %8s %8s\n", "N", "step", "swept touches", "ours", "Box2D");
  for (int n : kCounts) {
    for (int step : {10, 15, 20}) {
      const Found f = Detect(n, Pass(n, step / 10.0));
      std::printf("%6d %8s %13.1f%% %7.1f%% %7.1f%%\n", n, StepText(step).c_str(),
                  100.0 * f.truth / n, 100.0 * f.ours / n, 100.0 * f.box2d / n);
    }
    const Found f = Detect(n, RandomPass(n, 2.0, 7u + n));
    std::printf("%6d %8s %13.1f%% %7.1f%% %7.1f%%\n", n, "rnd<=2", 100.0 * f.truth / n,
                100.0 * f.ours / n, 100.0 * f.box2d / n);
  }

  const double box1000 = r.Get("BM_Reenable", "1000").box2d;
  std::printf("\nShowing all N markers again (ns); goal: ours <= Box2D reset of 1000 / 100\n");
  std::printf("%6s %12s %12s %12s %18s\n", "N", "ours", "Box2D", "ours/Box2D", "ours/Box2D(1000)");
  for (int n : kCounts) {
    const auto f = r.Get("BM_Reenable", std::to_string(n));
    std::printf("%6d %12.1f %12.1f %12.4f %18.5f\n", n, f.ours, f.box2d, f.ratio, f.ours / box1000);
  }

  std::printf("\nHeap allocations in steady steps (ours, one cycle + hide/show all; goal 0)\n");
  for (int n : kCounts) {
    for (int step : kStepsTenths) {
      std::printf("  N=%-5d step %s: %ld\n", n, StepText(step).c_str(),
                  AllocationsPerStep(n, step / 10.0));
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  // Medians of a few repetitions unless the caller says otherwise.
  std::vector<char*> args(argv, argv + argc);
  bool repetitions = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--benchmark_repetitions", 23) == 0) repetitions = true;
  }
  static char reps[] = "--benchmark_repetitions=5";
  static char aggregates[] = "--benchmark_report_aggregates_only=true";
  if (!repetitions) {
    args.push_back(reps);
    args.push_back(aggregates);
  }
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  Register();
  if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;
  SummaryReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  PrintSummary(reporter);
  benchmark::Shutdown();
  return 0;
}
