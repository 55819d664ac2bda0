/*
 * Checks number printing and parsing in both directions. Printing is held to a fixed table, then,
 * where the library has floating-point to_chars, to its output for random bit patterns. Zeros,
 * infinities and NaN are pinned separately, and parsing must refuse text that is not a plain
 * number from end to end.
 */
#include "engine/number_text.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <utility>

namespace {

// What the standard library's shortest form prints for these, checked against it below where
// the library has floating-point to_chars.
TEST(NumberText, PrintsTheShortestFormOfTheStandardLibrary) {
  // The shorter of plain and exponent notation wins, and plain wins a tie: 1200000 and 1.2e+06
  // both take 7 characters, so it stays plain, while 1e-07 (5) beats 0.0000001 (9).
  const std::pair<double, const char*> doubles[] = {
      {0.1, "0.1"},       {1200000, "1200000"},     {1e22, "1e+22"},     {1e21, "1e+21"},
      {5e-324, "5e-324"}, {1e-7, "1e-07"},          {0.000123, "0.000123"}, {-2.5, "-2.5"},
      {100, "100"},       {1.7976931348623157e308, "1.7976931348623157e+308"}, {0.3, "0.3"}};
  for (auto [v, text] : doubles) EXPECT_EQ(engine::ShortestText(v), text) << v;
  // Floats need their own digit search: 0.1f widened to double would print as 0.10000000149011612.
  const std::pair<float, const char*> floats[] = {
      {0.1f, "0.1"},           {1200000.f, "1200000"}, {3.4028235e38f, "3.4028235e+38"},
      {1e-45f, "1e-45"},       {16777216.f, "16777216"}, {29051834368.f, "29051834368"},
      {0.333333f, "0.333333"}, {-7.f, "-7"}};
  for (auto [v, text] : floats) EXPECT_EQ(engine::ShortestText(v), text) << v;
}

#if defined(__cpp_lib_to_chars)
template <class T>
std::string Reference(T value) {
  // The shortest form of a double takes at most 24 characters, so the call cannot run out of room.
  char buffer[64];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, end);
}

// Random bit patterns cover every exponent.
TEST(NumberText, AgreesWithTheStandardLibrarysToChars) {
  // A fixed seed makes a failing pattern come back on the next run.
  std::mt19937_64 random(7);
  for (int i = 0; i < 20000; ++i) {
    std::uint64_t bits = random();
    double d;
    std::memcpy(&d, &bits, sizeof d);
    std::uint32_t fbits = static_cast<std::uint32_t>(bits >> 17);
    float f;
    std::memcpy(&f, &fbits, sizeof f);
    if (std::isfinite(d)) {
      ASSERT_EQ(engine::ShortestText(d), Reference(d)) << d;
    }
    if (std::isfinite(f)) {
      ASSERT_EQ(engine::ShortestText(f), Reference(f)) << f;
    }
  }
}
#endif

TEST(NumberText, SpecialValues) {
  EXPECT_EQ(engine::ShortestText(0.0), "0");
  EXPECT_EQ(engine::ShortestText(-0.0), "-0");
  EXPECT_EQ(engine::ShortestText(std::numeric_limits<double>::infinity()), "inf");
  EXPECT_EQ(engine::ShortestText(-std::numeric_limits<float>::infinity()), "-inf");
  EXPECT_EQ(engine::ShortestText(std::numeric_limits<double>::quiet_NaN()), "nan");
}

TEST(NumberText, ParsesOnlyAWholeDecimalNumber) {
  struct Case {
    const char* text;
    bool ok;
    double value;
  };
  const Case cases[] = {{"2.5", true, 2.5},  {"-1e3", true, -1000}, {"0", true, 0},
                        {"", false, 0},      {" 1", false, 0},      {"1 ", false, 0},
                        {"+1", false, 0},    {"0x10", false, 0},    {"inf", false, 0},
                        {"1e999", false, 0}, {"1.2.3", false, 0},   {"abc", false, 0}};
  for (const Case& c : cases) {
    // No case expects -42, so a parse that reports success without storing a value fails, even for
    // "0".
    double out = -42;
    EXPECT_EQ(engine::ParseDouble(c.text, out), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(out, c.value) << c.text;
    }
  }
}

}  // namespace
