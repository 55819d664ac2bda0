// Shared by the benchmarks' main functions: keeps each benchmark's real time per iteration
// (the median when it is repeated) so that a main can print our figure beside the peer's.
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace bench {

class TimesReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const auto& r : runs) {
      const std::string name = r.run_name.str();
      if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median") {
        ns_[name] = r.GetAdjustedRealTime();
        medians_.insert(name);
      } else if (r.run_type == Run::RT_Iteration && !medians_.count(name)) {
        ns_[name] = r.GetAdjustedRealTime();
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }

  // Nanoseconds per iteration of the first benchmark whose name starts with `prefix`; 0 if
  // none ran.
  double Find(const std::string& prefix) const {
    for (const auto& [name, ns] : ns_)
      if (name.rfind(prefix, 0) == 0) return ns;
    return 0;
  }

 private:
  std::map<std::string, double> ns_;
  std::set<std::string> medians_;
};

}  // namespace bench
