// ShuffleList: shuffles any indexable list in place with one app-wide generator.
//
// Fisher–Yates from the back: for n = size down to 2, draw k in [0, n) and swap the
// elements at k and n − 1, so a list of n draws exactly n − 1 numbers with bounds n, n − 1,
// ..., 2. The generator is made on first use, seeded from the platform's entropy source, so
// the order differs from run to run; the app seeds it with --seed for a repeatable run, and
// tests inject their own draws. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <utility>

class ShuffleList {
 public:
  // A generator answers "the next integer in [0, bound)".
  using Generator = std::function<std::uint32_t(std::uint32_t bound)>;

  template <class List>
  static void Shuffle(List& list) {
    auto n = static_cast<std::uint32_t>(list.size());
    while (n > 1) {
      const std::uint32_t k = Next(n);
      --n;
      using std::swap;
      swap(list[k], list[n]);
    }
  }

  // The next integer in [0, bound) for bound >= 1.
  static std::uint32_t Next(std::uint32_t bound);

  // Restarts the built-in generator from a fixed seed (a repeatable run).
  static void Seed(std::uint64_t seed);
  // Replaces the draws (tests); an empty generator brings the built-in one back. An
  // injected draw outside [0, bound) throws std::out_of_range.
  static void SetGenerator(Generator generator);
};
