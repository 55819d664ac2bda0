// List shuffling: the draws a shuffle makes (count, bounds, order), how each draw swaps,
// and a seeded generator that repeats.
#include "util/shuffle_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <string>
#include <vector>

namespace {

struct ShuffleListTest : ::testing::Test {
  // Answers each draw from `answers` in turn (0 once they run out) and records its bound.
  void Inject(std::vector<std::uint32_t> answers = {}) {
    ShuffleList::SetGenerator([this, answers, next = std::size_t{0}](std::uint32_t bound) mutable {
      bounds.push_back(bound);
      return next < answers.size() ? answers[next++] : 0u;
    });
  }
  ~ShuffleListTest() override { ShuffleList::SetGenerator({}); }
  std::vector<std::uint32_t> bounds;
};

TEST_F(ShuffleListTest, NElementsDrawNMinusOneNumbersWithBoundsNDownToTwo) {
  for (std::size_t n : {0u, 1u, 2u, 3u, 7u}) {
    SCOPED_TRACE(n);
    bounds.clear();
    Inject();
    std::vector<int> list(n);
    std::iota(list.begin(), list.end(), 0);
    ShuffleList::Shuffle(list);
    std::vector<std::uint32_t> expected;
    for (std::size_t b = n; b >= 2; --b) expected.push_back(static_cast<std::uint32_t>(b));
    EXPECT_EQ(bounds, expected);
  }
}

TEST_F(ShuffleListTest, EachDrawSwapsThatIndexWithTheLastUnshuffledOne) {
  struct Case {
    std::vector<std::uint32_t> draws;
    std::vector<std::string> result;
  } cases[] = {
      {{0}, {"b", "a"}},  // two elements: 0 swaps them
      {{1}, {"a", "b"}},  // 1 leaves them
  };
  for (const auto& c : cases) {
    Inject(c.draws);
    std::vector<std::string> list{"a", "b"};
    ShuffleList::Shuffle(list);
    EXPECT_EQ(list, c.result);
  }
  // Three: k=0 swaps [0] and [2] (c b a), then k=1 leaves [1] in place.
  Inject({0, 1});
  std::vector<char> three{'a', 'b', 'c'};
  ShuffleList::Shuffle(three);
  EXPECT_EQ(three, (std::vector<char>{'c', 'b', 'a'}));
}

TEST_F(ShuffleListTest, AnInjectedDrawOutOfBoundsIsAnError) {
  Inject({2});
  std::vector<int> list{1, 2};
  EXPECT_THROW(ShuffleList::Shuffle(list), std::out_of_range);
}

TEST_F(ShuffleListTest, TheSeededGeneratorRepeatsAndKeepsEveryElement) {
  auto run = [] {
    std::vector<int> list(50);
    std::iota(list.begin(), list.end(), 0);
    ShuffleList::Shuffle(list);
    return list;
  };
  ShuffleList::Seed(42);
  const auto first = run();
  ShuffleList::Seed(42);
  EXPECT_EQ(run(), first);
  auto sorted = first;
  std::sort(sorted.begin(), sorted.end());
  std::vector<int> all(50);
  std::iota(all.begin(), all.end(), 0);
  EXPECT_EQ(sorted, all);
  EXPECT_NE(first, all);  // 50! orders; this seed does not give back the identity
}

TEST_F(ShuffleListTest, BuiltInDrawsStayInBoundsAndCoverThem) {
  ShuffleList::Seed(7);
  std::vector<int> seen(5, 0);
  for (int i = 0; i < 5000; ++i) ++seen.at(ShuffleList::Next(5));
  for (int count : seen) EXPECT_GT(count, 800);  // about 1000 each
}

}  // namespace
