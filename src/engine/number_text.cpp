#include "engine/number_text.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace engine {

namespace {

// The shortest digit string that reads back to `value` and its decimal exponent, found by
// rising precision: the correctly rounded P digits are the closest of all P-digit strings, so
// when any of them reads back, this one does.
template <class T>
void ShortestDigits(T value, std::string& digits, int& exponent) {
  char buffer[64];
  for (int precision = 1; precision <= std::numeric_limits<T>::max_digits10; ++precision) {
    std::snprintf(buffer, sizeof buffer, "%.*e", precision - 1, static_cast<double>(value));
    const T back = sizeof(T) == sizeof(float) ? static_cast<T>(std::strtof(buffer, nullptr))
                                              : static_cast<T>(std::strtod(buffer, nullptr));
    if (back == value) break;
  }
  // buffer: [-]d[.ddd]e(+|-)xx
  const char* p = buffer;
  if (*p == '-') ++p;
  digits.clear();
  for (; *p != 'e'; ++p)
    if (*p != '.') digits += *p;
  exponent = std::atoi(p + 1);
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
}

template <class T>
std::string Shortest(T value) {
  if (std::isnan(value)) return std::signbit(value) ? "-nan" : "nan";
  const std::string sign = std::signbit(value) ? "-" : "";
  if (std::isinf(value)) return sign + "inf";
  if (value == 0) return sign + "0";

  std::string digits;
  int e = 0;
  ShortestDigits(std::fabs(value), digits, e);
  const int n = static_cast<int>(digits.size());

  std::string scientific = sign + digits.substr(0, 1);
  if (n > 1) scientific += "." + digits.substr(1);
  const int magnitude = std::abs(e);
  scientific += e < 0 ? "e-" : "e+";
  if (magnitude < 10) scientific += '0';
  scientific += std::to_string(magnitude);

  std::string fixed = sign;
  if (e >= n - 1) {
    // A whole number prints its exact digits, as printf's %f does, not the shortest ones
    // padded with zeros; the length is the same.
    char whole[400];
    std::snprintf(whole, sizeof whole, "%.0f", std::fabs(static_cast<double>(value)));
    fixed += whole;
  } else if (e < 0) {
    fixed += "0." + std::string(static_cast<std::size_t>(-e - 1), '0') + digits;
  } else {
    fixed += digits.substr(0, static_cast<std::size_t>(e + 1)) + "." +
             digits.substr(static_cast<std::size_t>(e + 1));
  }
  return fixed.size() <= scientific.size() ? fixed : scientific;
}

}  // namespace

std::string ShortestText(double value) { return Shortest(value); }
std::string ShortestText(float value) { return Shortest(value); }

bool ParseDouble(std::string_view text, double& out) {
  if (text.empty() || text.size() > 400 || text.front() == '+') return false;
  // Only what a decimal number is made of: strtod alone would also take spaces, hex and "inf".
  for (char c : text) {
    const bool ok =
        (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E';
    if (!ok) return false;
  }
  const std::string copy(text);
  char* end = nullptr;
  errno = 0;
  const double value = std::strtod(copy.c_str(), &end);
  if (end != copy.c_str() + copy.size() || errno == ERANGE) return false;
  out = value;
  return true;
}

}  // namespace engine
