#include "util/shuffle_list.h"

#include <memory>
#include <random>
#include <string>

namespace {

struct State {
  std::unique_ptr<std::mt19937_64> rng;  // made on first use
  ShuffleList::Generator injected;
};

State& state() {
  static State s;
  return s;
}

std::mt19937_64& Rng() {
  auto& s = state();
  if (!s.rng) {
    std::random_device device;
    std::seed_seq seq{device(), device(), device(), device()};
    s.rng = std::make_unique<std::mt19937_64>(seq);
  }
  return *s.rng;
}

// Unbiased: draws that fall in the incomplete last block are drawn again. Written out rather
// than std::uniform_int_distribution, whose results differ between standard libraries, so a
// seeded run repeats everywhere.
std::uint32_t Bounded(std::mt19937_64& rng, std::uint32_t bound) {
  const std::uint64_t range = bound;
  const std::uint64_t limit = UINT64_MAX - (UINT64_MAX % range + 1) % range;
  std::uint64_t x;
  do {
    x = rng();
  } while (x > limit);
  return static_cast<std::uint32_t>(x % range);
}

}  // namespace

std::uint32_t ShuffleList::Next(std::uint32_t bound) {
  if (bound == 0) throw std::invalid_argument("ShuffleList: a draw needs a bound of 1 or more");
  auto& s = state();
  if (s.injected) {
    const std::uint32_t k = s.injected(bound);
    if (k >= bound)
      throw std::out_of_range("ShuffleList: injected draw " + std::to_string(k) + " outside [0, " +
                              std::to_string(bound) + ")");
    return k;
  }
  return Bounded(Rng(), bound);
}

void ShuffleList::Seed(std::uint64_t seed) {
  state().rng = std::make_unique<std::mt19937_64>(seed);
}

void ShuffleList::SetGenerator(Generator generator) { state().injected = std::move(generator); }
