// Decimal text of the game's own numbers, the same digits on every target: the shortest text
// that reads back to the same value, fixed or exponent form, whichever is shorter ("0.1",
// "1200000", "1e+22", "-0", "inf", "nan"). Reading takes a whole decimal number in the C
// locale.
#pragma once

#include <string>
#include <string_view>

namespace engine {

std::string ShortestText(double value);
std::string ShortestText(float value);

// True when the whole of `text` is one decimal number in range (no sign "+", spaces or hex);
// `out` then holds it.
bool ParseDouble(std::string_view text, double& out);

}  // namespace engine
