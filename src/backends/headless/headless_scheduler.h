// Headless time for the scripted services. Nothing a headless service answers arrives
// within the call that asked for it: completions are steps queued on the real clock and
// run on the main thread by Advance, the same way every run, so code that wrongly counts
// on an immediate answer fails here as it would on a device.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <mutex>
#include <string>
#include <vector>

namespace backends::headless {

class HeadlessScheduler {
 public:
  using Step = std::function<void()>;
  static constexpr double kNever = std::numeric_limits<double>::infinity();

  // Thread-safe. Runs `step` in the first Advance that begins after this call and whose real
  // time reaches now + `delaySeconds`; a delay of kNever drops the step.
  void After(double delaySeconds, Step step);
  // Main thread: moves real time on and runs the due steps in order of due time, then of
  // queuing. Steps queued meanwhile wait for the next Advance. A step that throws is logged.
  void Advance(double realDelta);
  double Now() const;
  std::size_t PendingCount() const;

 private:
  struct Entry {
    double due;
    std::uint64_t seq;
    Step step;
  };
  mutable std::mutex mutex_;
  double now_ = 0;
  std::uint64_t nextSeq_ = 0;
  std::vector<Entry> pending_;
};

// The calls a headless service received, in order; readable from any thread.
struct ServiceCall {
  std::string op;
  std::string detail;
  friend bool operator==(const ServiceCall&, const ServiceCall&) = default;
};

class CallLog {
 public:
  void Add(std::string op, std::string detail = {});
  std::vector<ServiceCall> Calls() const;
  std::size_t Count(const std::string& op) const;
  void Clear();

 private:
  mutable std::mutex mutex_;
  std::vector<ServiceCall> calls_;
};

}  // namespace backends::headless
